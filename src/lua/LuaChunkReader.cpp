// The two chunk readers that feed Lua's compiler: from an engine stream and from a memory block.
#include "lua/LuaChunkReader.h"

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"

namespace lua
{

StreamReaderState::StreamReaderState(io::InputStream* stream, int size) :
	in(stream),
	expected(size),
	buffered(0),
	failure()
{
}

void StreamReaderState::readAhead()
{
	buffered = fill();
}

int StreamReaderState::fill()
{
	if (expected <= 0)
		return 0;
	// Always a whole block, whatever is still expected.
	const int count = in->read(buffer, BUFFER_SIZE);
	if (count <= 0)
	{
		expected = 0;
		return 0;
	}
	expected -= count;
	return count;
}

const char* streamReader(lua_State*, void* state, size_t* size)
{
	StreamReaderState* reader = static_cast<StreamReaderState*>(state);
	int count = reader->buffered;
	reader->buffered = 0;
	if (count == 0 && !reader->failure)
	{
		// Lua's compiler would swallow a stream exception; keep it for the caller instead.
		try
		{
			count = reader->fill();
		}
		catch (...)
		{
			reader->failure = std::current_exception();
			count = 0;
		}
	}
	*size = static_cast<size_t>(count);
	return count > 0 ? reader->buffer : nullptr;
}

const char* bufferReader(lua_State*, void* state, size_t* size)
{
	BufferReaderState* reader = static_cast<BufferReaderState*>(state);
	*size = static_cast<size_t>(reader->size);
	reader->size = 0;
	return *size > 0 ? static_cast<const char*>(reader->data) : nullptr;
}

void throwPrecompiledRefused(const lang::String& chunkName)
{
	lang::throwError(LuaException(lang::Format("Precompiled Lua chunk refused: {0}", chunkName)));
}

} // lua
