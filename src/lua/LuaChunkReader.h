// The two chunk readers that feed Lua's compiler: from an engine stream and from a memory block.
#pragma once

#include "lua.h"

#include <cstddef>
#include <exception>

namespace lang
{
class String;
}

namespace io
{
class InputStream;
}

namespace lua
{

/** State of one compile from a stream; lives on the native stack for that compile. */
struct StreamReaderState
{
	/** Size of every read request. */
	static const int BUFFER_SIZE = 2048;

	io::InputStream* in;
	/** Bytes still expected from the stream. */
	int expected;
	/** Bytes read ahead into buffer and not yet handed to Lua. */
	int buffered;
	/** The stream's exception, kept while Lua finishes compiling; the caller rethrows it. */
	std::exception_ptr failure;
	char buffer[BUFFER_SIZE];

	StreamReaderState(io::InputStream* stream, int size);

	/** Reads the first block before compiling, so the chunk's first byte can be looked at. */
	void readAhead();

	/** True when the first block read ahead starts with c. */
	bool startsWith(char c) const { return buffered > 0 && buffer[0] == c; }

	/** Asks the stream for one block; returns the bytes delivered, 0 at the end. */
	int fill();
};

/** State of one compile from memory. */
struct BufferReaderState
{
	const void* data;
	/** Size of the block; 0 once it has been handed over. */
	int size;
};

/** Hands Lua the stream's bytes in blocks of up to 2048; a stream failure ends the chunk and is kept. */
const char* streamReader(lua_State* lua, void* state, size_t* size);

/** Hands Lua the whole block at once, then reports the end. */
const char* bufferReader(lua_State* lua, void* state, size_t* size);

/** True when the block starts as a precompiled chunk does (with Lua's signature byte). */
inline bool startsPrecompiled(const void* data, int size)
{
	return size > 0 && static_cast<const char*>(data)[0] == LUA_SIGNATURE[0];
}

/** Throws the LuaException that refuses a precompiled chunk named chunkName. */
[[noreturn]] void throwPrecompiledRefused(const lang::String& chunkName);

} // lua
