// Shared helpers of the Lua bridge tests: script running, message texts and small streams.
#pragma once

#include "io/IOException.h"
#include "io/InputStream.h"
#include "io/OutputStream.h"
#include "lang/Format.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/Messages.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace luatest
{

using testsupport::messageOf;

/** Runs source text as a chunk named chunkName, in env when given. */
inline void run(lua::LuaState& state, const std::string& source, lua::LuaTable* env = nullptr,
	const char* chunkName = "test")
{
	state.compileAndRun(source.data(), static_cast<int>(source.size()), lang::String(chunkName), env);
}

/** Collects written bytes and counts the write calls. */
class StringOutput : public io::OutputStream
{
public:
	std::string text;
	int writes = 0;

	void write(const void* src, int n) override
	{
		text.append(static_cast<const char*>(src), n);
		++writes;
	}

	lang::String toString() const override { return lang::String("StringOutput"); }
};

/** An output stream that fails after a number of bytes. */
class FailingOutput : public StringOutput
{
public:
	explicit FailingOutput(size_t limit) : m_limit(limit) {}

	void write(const void* src, int n) override
	{
		if (text.size() + n > m_limit)
			throw io::IOException(lang::Format("Failed to write {1} bytes to {0}", "FailingOutput", n));
		StringOutput::write(src, n);
	}

private:
	size_t m_limit;
};

/** Reads from a text, counting the read requests; it can fail at a chosen request. */
class TextInput : public io::InputStream
{
public:
	explicit TextInput(std::string text, const char* name = "TextInput", int failAtRead = -1) :
		m_text(std::move(text)), m_name(name), m_failAtRead(failAtRead)
	{
	}

	int reads = 0;

	int read(void* dst, int n) override
	{
		if (reads++ == m_failAtRead)
			throw io::IOException(lang::Format("Failed to read {1} bytes from {0}", m_name, n));
		const int count = std::min(n, static_cast<int>(m_text.size() - m_pos));
		std::memcpy(dst, m_text.data() + m_pos, count);
		m_pos += count;
		return count;
	}

	bool seek(int, int) override { return false; }
	int available() override { return static_cast<int>(m_text.size() - m_pos); }
	lang::String toString() const override { return lang::String(m_name); }

private:
	std::string m_text;
	const char* m_name;
	int m_failAtRead;
	size_t m_pos = 0;
};

} // luatest
