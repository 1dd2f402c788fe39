// Archive fixtures made with the command-line tools, and a probe stream that counts and fails on demand.
#pragma once

#include "support/Messages.h"
#include "support/ScratchDir.h"

#include "io/InputStream.h"
#include "io/IOException.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFile.h"
#include "io/ZipFileInputStream.h"
#include "lang/Format.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ziptest
{

using testsupport::messageOf;

/** Text files to pack: name (may hold a folder) and content. */
using Files = std::vector<std::pair<std::string, std::string>>;

/** Lines that tell every position of a long text from its neighbours, as script text does. */
inline std::string scriptText(int bytes, int seed)
{
	std::string text;
	for (int line = 0; static_cast<int>(text.size()) < bytes; ++line)
		text += "local v" + std::to_string(line) + " = " + std::to_string(line * 7919 + seed) + "\n";
	text.resize(bytes);
	return text;
}

/** Bytes that do not compress, so the packed data is about as long as the file. */
inline std::string noiseBytes(int bytes, unsigned seed)
{
	std::string out(bytes, '\0');
	for (char& c : out)
	{
		seed = seed * 1103515245u + 12345u;
		c = static_cast<char>(seed >> 16);
	}
	return out;
}

/**
 * Writes the files into a scratch folder and runs command there (for
 * instance "7zz a -t7z out.7z a.lua"); returns the bytes of out, or fails
 * the test when the tool fails.
 */
inline std::string makeArchive(const Files& files, const std::string& command, const std::string& out)
{
	testsupport::ScratchDir dir;
	for (const auto& file : files)
	{
		const std::string::size_type slash = file.first.rfind('/');
		if (slash != std::string::npos)
			testsupport::runIn(dir.path(), "mkdir -p '" + file.first.substr(0, slash) + "'");
		testsupport::writeFile(dir.file(file.first), file.second);
	}
	// A UTF-8 locale, so the tools store names beyond ASCII as they are.
	const int status = testsupport::runIn(dir.path(), "LC_ALL=C.UTF-8 " + command);
	EXPECT_EQ(status, 0) << command;
	return testsupport::readFile(dir.file(out));
}

inline std::string make7z(const Files& files, const std::string& options = "")
{
	std::string command = "7zz a -t7z " + options + " out.7z";
	for (const auto& file : files)
		command += " '" + file.first + "'";
	return makeArchive(files, command, "out.7z");
}

inline std::string makeZip(const Files& files, const std::string& options = "")
{
	std::string command = "zip -X " + options + " out.zip";
	for (const auto& file : files)
		command += " '" + file.first + "'";
	return makeArchive(files, command, "out.zip");
}

/**
 * An engine stream over archive bytes that counts its reads and can be made
 * to fail: by throwing io::IOException, or by delivering nothing (as a file
 * cut short would).
 */
class ProbeStream : public io::InputStream
{
public:
	enum Mode
	{
		WORKING,
		THROWING,
		SHORT,
	};

	explicit ProbeStream(const std::string& bytes) : m_bytes(bytes), m_pos(0), m_reads(0), m_mode(WORKING) {}

	int read(void* dst, int n) override
	{
		++m_reads;
		if (m_mode == THROWING)
			throw io::IOException(lang::Format("Probe read failed"));
		if (m_mode == SHORT || m_pos < 0 || m_pos >= static_cast<long long>(m_bytes.size()) || n <= 0)
			return 0;
		const long long left = static_cast<long long>(m_bytes.size()) - m_pos;
		const int count = n < left ? n : static_cast<int>(left);
		memcpy(dst, m_bytes.data() + m_pos, count);
		m_pos += count;
		return count;
	}

	bool seek(int offset, int whence) override
	{
		const long long base = whence == SEEK_FROM_CURRENT ? m_pos
			: whence == SEEK_FROM_END ? static_cast<long long>(m_bytes.size()) : 0;
		m_pos = base + offset;
		return true;
	}

	int available() override
	{
		const long long left = static_cast<long long>(m_bytes.size()) - m_pos;
		return left > 0 ? static_cast<int>(left) : 0;
	}

	lang::String toString() const override { return "ProbeStream"; }

	int reads() const { return m_reads; }
	void setMode(Mode mode) { m_mode = mode; }

private:
	std::string m_bytes;
	long long m_pos;
	int m_reads;
	Mode m_mode;
};

/** Every byte of a stream from its position on. */
inline std::string readAll(io::InputStream& in)
{
	std::string bytes;
	char buf[1024];
	int got;
	while ((got = in.read(buf, sizeof(buf))) > 0)
		bytes.append(buf, got);
	return bytes;
}

/** The unpacked bytes of entry index. */
inline std::string entryBytes(io::ZipFileInputStream& archive, int index)
{
	lang::Ptr<io::ZipEntryInputStream> entry = archive.openEntry(index);
	return readAll(*entry);
}

/** Every listed name, found by asking until the index runs out. */
inline std::vector<std::string> listedNames(const io::ZipFileInputStream& archive)
{
	std::vector<std::string> names;
	for (;;)
	{
		try
		{
			names.push_back(archive.getEntryName(static_cast<int>(names.size())).c_str());
		}
		catch (const lang::Exception&)
		{
			return names;
		}
	}
}

/** The message of the lang::Exception that body throws, or "<no exception>". */
template <class F>
std::string failureOf(F body)
{
	try
	{
		body();
	}
	catch (const lang::Exception& e)
	{
		return messageOf(e);
	}
	return "<no exception>";
}

/** Sets the unpacked-size limit for one test and puts the default back afterwards. */
class UnpackLimit
{
public:
	explicit UnpackLimit(int bytes) { io::ZipFile::setMaxUnpackedSize(bytes); }
	~UnpackLimit() { io::ZipFile::setMaxUnpackedSize(io::ZipFile::DEFAULT_MAX_UNPACKED_SIZE); }
};

} // ziptest
