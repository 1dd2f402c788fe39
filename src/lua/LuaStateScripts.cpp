// Compiling script text from a stream or memory and running it, in the globals or in a table of the engine.
#include "lua/LuaState.h"

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaChunkReader.h"
#include "lua/LuaException.h"
#include "lua/LuaStackGuard.h"

namespace lua
{

// Reads the start of the stream before lua_load, so a precompiled chunk is refused before any of
// it is compiled.
void LuaState::compileAndRun(io::InputStream* in, int size, const lang::String& chunkName, LuaTable* env,
	bool acceptPrecompiled)
{
	LuaStackGuard guard(m_lua);
	StreamReaderState reader(in, size);
	reader.readAhead();
	if (!acceptPrecompiled && reader.startsWith(LUA_SIGNATURE[0]))
		throwPrecompiledRefused(chunkName);
	const int status = lua_load(m_lua, streamReader, &reader, chunkName.c_str());
	// A stream failure that the reader recorded during lua_load is rethrown here, ahead of
	// runChunk, so it wins over whatever status the cut-short input produced.
	if (reader.failure)
		std::rethrow_exception(reader.failure);
	runChunk(status, env);
}

void LuaState::compileAndRun(const void* data, int size, const lang::String& chunkName, LuaTable* env,
	bool acceptPrecompiled)
{
	LuaStackGuard guard(m_lua);
	if (!acceptPrecompiled && startsPrecompiled(data, size))
		throwPrecompiledRefused(chunkName);
	// A negative size is read as an empty block.
	BufferReaderState reader = {data, size > 0 ? size : 0};
	const int status = lua_load(m_lua, bufferReader, &reader, chunkName.c_str());
	runChunk(status, env);
}

void LuaState::runChunk(int loadStatus, LuaTable* env)
{
	if (loadStatus != 0)
	{
		// A failed load leaves its message on top; any other value there throws the type-check
		// error instead.
		checkType(-1, LUA_TSTRING);
		const char* message = lua_tolstring(m_lua, -1, nullptr);
		lang::throwError(LuaException(lang::Format("Error while compiling Lua: {0}", message ? message : "")));
	}
	if (env)
	{
		// pushTable pushes nil for an empty env handle, which the table check then refuses;
		// lua_setfenv pops the table and makes it the chunk's environment.
		pushTable(m_lua, env);
		checkType(-2, LUA_TFUNCTION);
		checkType(-1, LUA_TTABLE);
		lua_setfenv(m_lua, -2);
	}
	call(0, 0);
}

} // lua
