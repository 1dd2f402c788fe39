// Runs Lua text from outside the data set (save files, saved and downloaded levels, editor files) bounded and apart.
#include "gameapp/LuaSandbox.h"

#include "gameapp/DeadlineSetting.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "pf/PlatformInfo.h"

#include <exception>

namespace
{

/** The longest deadline the setting can ask for: an hour. */
const float MAX_SANDBOX_DEADLINE_SECONDS = 3600.f;

} // namespace

SandboxLimits sandboxLimits()
{
	// A count that is no number from 0 to what the data may hold at all leaves the default.
	float objects = pf::PlatformInfo::get().settingFloat(LEVEL_MAX_OBJECTS_SETTING,
		static_cast<float>(DEFAULT_LEVEL_MAX_OBJECTS));
	if (!(objects >= 0.f && objects <= static_cast<float>(lua::MAX_DATA_VALUES)))
		objects = static_cast<float>(DEFAULT_LEVEL_MAX_OBJECTS);

	SandboxLimits limits;
	limits.run.instructions = SANDBOX_INSTRUCTIONS;
	// What every text within the data limits needs, so a save the game wrote always loads back.
	limits.run.memoryBytes = lua::MAX_DATA_MEMORY_BYTES;
	limits.run.deadlineMillis =
		deadlineSettingMillis(SANDBOX_DEADLINE_SETTING, DEFAULT_SANDBOX_DEADLINE_SECONDS, MAX_SANDBOX_DEADLINE_SECONDS);
	limits.maxLevelObjects = static_cast<int>(objects);
	return limits;
}

void runSandboxedText(lua::LuaState* state, const void* text, int size, const lang::String& fileName,
	lua::LuaTable* env)
{
	lua::BareInterpreter bare(fileName, sandboxLimits().run);
	// What the text assigned before it failed is kept, as a broken save keeps its first entries.
	std::exception_ptr failure;
	try
	{
		bare.run(text, size);
	}
	catch (const lua::LuaException&)
	{
		failure = std::current_exception();
	}
	try
	{
		bare.copyData(state, env);
	}
	catch (const lua::LuaException&)
	{
		if (!failure)
			throw;
	}
	if (failure)
		std::rethrow_exception(failure);
}

void checkLevelObjects(int objects, const lang::String& fileName, const SandboxLimits& limits)
{
	if (objects > limits.maxLevelObjects)
		lang::throwError(lua::LuaException(lang::Format("Level {0} has {1,d} objects, more than the {2,d} of {3}",
			fileName, objects, limits.maxLevelObjects, LEVEL_MAX_OBJECTS_SETTING)));
}

std::unique_ptr<lua::BareInterpreter> runSandboxedLevel(const void* text, int size, const lang::String& fileName,
	const SandboxLimits& limits)
{
	std::unique_ptr<lua::BareInterpreter> bare(new lua::BareInterpreter(fileName, limits.run));
	bare->run(text, size);
	checkLevelObjects(bare->countTables("world"), fileName, limits);
	// Checked now, so that data that cannot be copied refuses the level where it is run.
	bare->checkData();
	return bare;
}
