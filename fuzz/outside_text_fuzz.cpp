// Fuzz target: Lua text from outside the data set (levels, their copies, editor files, save files) run
// in the bare interpreter within the game's limits, its data copied into an engine interpreter.
// The run's own deadline must end every input long before libFuzzer's -timeout calls it a hang.
// fuzz-libs: lua io lang third_lua
#include "lang/Throwable.h"
#include "lua/BareInterpreter.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

#include <cstdint>

namespace
{

/** The game's memory cap; a tenth of its instruction budget and a deadline of a second keep the fuzzer quick. */
const lua::BareLimits LIMITS = {1000000, lua::MAX_DATA_MEMORY_BYTES, 1000};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	try
	{
		// An interpreter of the engine's per input, so libFuzzer's leak check sees every block freed.
		lua::LuaState state;
		lua::BareInterpreter bare("outside.lua", LIMITS);
		try
		{
			bare.run(data, static_cast<int>(size));
		}
		catch (const lua::LuaException&)
		{
			// A failed run keeps the globals it assigned: they are copied as well.
		}
		bare.countTables("world");
		lua::LuaTable target(&state);
		bare.copyData(&state, &target);
	}
	catch (const lang::Throwable&)
	{
	}
	return 0;
}
