// An interpreter of its own for Lua text from outside the data set: no libraries, bounded time and memory.
#include "lua/BareInterpreter.h"

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaChunkReader.h"
#include "lua/LuaException.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"

#include "lauxlib.h"

#include <atomic>
#include <cstdlib>

namespace lua
{

namespace
{

/** Stack slots one level of the data walk needs on either side: key, value and the nested copy. */
const int SLOTS_PER_LEVEL = 3;

/** The clock that interpreters made now read; atomic, as each thread may make its own. */
std::atomic<BareInterpreter::Clock> s_clock(std::chrono::steady_clock::now);

// Keys must be one of these types; values may be one of these or a table, and transfer passes over
// every other pair.
bool isPlain(int type)
{
	return type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TBOOLEAN;
}

/** Pushes onto to the number, string or boolean at index of from. */
void pushPlain(lua_State* to, lua_State* from, int index)
{
	switch (lua_type(from, index))
	{
	// Numbers are read with lua_tonumber because lua_tolstring would turn a number key into a
	// string in place and upset lua_next.
	case LUA_TNUMBER:
		lua_pushnumber(to, lua_tonumber(from, index));
		break;
	case LUA_TBOOLEAN:
		lua_pushboolean(to, lua_toboolean(from, index));
		break;
	default:
	{
		size_t length = 0;
		const char* text = lua_tolstring(from, index, &length);
		lua_pushlstring(to, text, length);
	}
	}
}

} // namespace

// allocate reads and updates m_budget during lua_newstate, so the budget is set up first; the
// clock is read from s_clock once here, so setClock only affects interpreters made later.
BareInterpreter::BareInterpreter(const lang::String& fileName, const BareLimits& limits) :
	m_fileName(fileName),
	m_budget{limits, false, 0, 0, s_clock.load(), TimePoint(), STOP_NONE},
	m_lua(lua_newstate(allocate, &m_budget)),
	m_path{}
{
	if (!m_lua)
		lang::throwError(LuaException(lang::Format("Failed to initialized Lua interpreter for {0}", fileName)));
	// From here on, an error raised outside a protected call reaches panic, which turns it into a
	// LuaException.
	lua_atpanic(m_lua, panic);
}

BareInterpreter::~BareInterpreter()
{
	lua_close(m_lua);
}

void BareInterpreter::setClock(Clock clock)
{
	s_clock.store(clock ? clock : std::chrono::steady_clock::now);
}

void* BareInterpreter::allocate(void* data, void* block, size_t oldSize, size_t newSize)
{
	Budget* budget = static_cast<Budget*>(data);
	// A null block holds nothing, whatever oldSize says.
	const long long held = block ? static_cast<long long>(oldSize) : 0;
	if (newSize == 0)
	{
		std::free(block);
		budget->memoryUsed -= held;
		return nullptr;
	}
	const long long growth = static_cast<long long>(newSize) - held;
	// Shrinking always passes, as Lua needs; growth is where the text's C work shows, so the clock is read here too.
	if (growth > 0 && budget->running)
	{
		// Limits apply only while run has set running, so creating and closing the state and the
		// data walks are never refused; a null return makes Lua raise a memory error, and stop
		// records the cause for throwRunError.
		if (budget->memoryUsed + growth > budget->limits.memoryBytes)
		{
			budget->stop = STOP_MEMORY;
			return nullptr;
		}
		if (budget->clock() > budget->deadline)
		{
			budget->stop = STOP_DEADLINE;
			return nullptr;
		}
	}
	void* result = std::realloc(block, newSize);
	// A failed realloc leaves the count as it was.
	if (result)
		budget->memoryUsed += growth;
	return result;
}

// run installs this hook to fire every HOOK_INTERVAL instructions; the budget is the allocator's
// userdata, and past either limit the hook records the cause and raises an error that the pcall in
// run catches.
void BareInterpreter::countInstructions(lua_State* lua, lua_Debug*)
{
	void* data = nullptr;
	lua_getallocf(lua, &data);
	Budget* budget = static_cast<Budget*>(data);
	budget->instructionsUsed += HOOK_INTERVAL;
	if (budget->instructionsUsed > budget->limits.instructions)
		budget->stop = STOP_INSTRUCTIONS;
	else if (budget->clock() > budget->deadline)
		budget->stop = STOP_DEADLINE;
	else
		return;
	luaL_error(lua, "stopped");
}

int BareInterpreter::panic(lua_State* lua)
{
	// Only the engine's own calls run unprotected here; an error in one means the machine's memory ran out.
	const char* message = lua_tolstring(lua, -1, nullptr);
	lang::throwError(LuaException(lang::Format("Lua interpreter failed: {0}", message ? message : "")));
}

void BareInterpreter::run(const void* text, int size)
{
	const lang::String chunkName = lang::String("@") + m_fileName;
	// Precompiled chunks are refused before the state is touched.
	if (startsPrecompiled(text, size))
		throwPrecompiledRefused(chunkName);

	LuaStackGuard guard(m_lua);
	// Counts and the deadline start afresh for each run, and setting running before lua_load makes
	// allocate enforce memory and deadline while compiling too.
	m_budget.running = true;
	m_budget.instructionsUsed = 0;
	m_budget.stop = STOP_NONE;
	m_budget.deadline = m_budget.clock() + std::chrono::milliseconds(m_budget.limits.deadlineMillis);
	lua_sethook(m_lua, countInstructions, LUA_MASKCOUNT, HOOK_INTERVAL);
	BufferReaderState reader = {text, size > 0 ? size : 0};
	int status = lua_load(m_lua, bufferReader, &reader, chunkName.c_str());
	if (status == 0)
		status = lua_pcall(m_lua, 0, 0, 0);
	// The hook and the limits are switched off before any error is thrown, so later engine calls
	// on this state run unlimited.
	lua_sethook(m_lua, nullptr, 0, 0);
	m_budget.running = false;
	if (status != 0)
		throwRunError(status);
}

void BareInterpreter::throwRunError(int status)
{
	const lang::String file = m_fileName;
	// A recorded stop is reported first, since Lua's own message for it is only the hook's
	// "stopped" or a memory error; a deadline gets its own exception class.
	switch (m_budget.stop)
	{
	case STOP_INSTRUCTIONS:
		lang::throwError(LuaException(lang::Format(
			"Lua text {0} ran past its instruction budget ({1,d} instructions)", file, m_budget.limits.instructions)));
	case STOP_MEMORY:
		lang::throwError(LuaException(lang::Format("Lua text {0} needs more than its {1,d} bytes of memory", file,
			m_budget.limits.memoryBytes)));
	case STOP_DEADLINE:
		lang::throwError(LuaDeadlineException(
			lang::Format("Lua text {0} ran past its deadline of {1,d} ms", file, m_budget.limits.deadlineMillis)));
	case STOP_NONE:
		break;
	}
	// Lua's own message names the file and the line; the text has no way to raise a value of its own.
	const char* message = lua_type(m_lua, -1) == LUA_TSTRING ? lua_tolstring(m_lua, -1, nullptr) : "";
	if (status == LUA_ERRSYNTAX)
		lang::throwError(LuaException(lang::Format("Error while compiling Lua: {0}", message)));
	lang::throwError(LuaException(lang::Format("Lua text {0} failed: {1}", file, message)));
}

// This walks the table on top of m_lua and, when to is given, copies into the table on top of to;
// with to null it only checks, and values counts every pair met in the whole walk, copied or not.
void BareInterpreter::transfer(lua_State* to, int depth, int& values)
{
	if (!lua_checkstack(m_lua, SLOTS_PER_LEVEL) || (to && !lua_checkstack(to, SLOTS_PER_LEVEL)))
		lang::throwError(LuaException(lang::Format("Lua data of {0} does not fit on the stack", m_fileName)));
	const int table = lua_gettop(m_lua);
	// m_path holds the tables from the root down to this one, so a nested table equal to any of
	// them is a cycle; a table reached again by another path is walked again.
	m_path[depth] = lua_topointer(m_lua, table);
	lua_pushnil(m_lua);
	while (lua_next(m_lua, table))
	{
		if (++values > MAX_DATA_VALUES)
			lang::throwError(LuaException(
				lang::Format("Lua data of {0} holds more than {1,d} values", m_fileName, MAX_DATA_VALUES)));
		if (values % WALK_CLOCK_INTERVAL == 0 && m_budget.clock() > m_budget.deadline)
		{
			lang::throwError(LuaDeadlineException(lang::Format("Lua data of {0} ran past its deadline of {1,d} ms",
				m_fileName, m_budget.limits.deadlineMillis)));
		}
		const int valueType = lua_type(m_lua, -1);
		if (isPlain(lua_type(m_lua, -2)) && (isPlain(valueType) || valueType == LUA_TTABLE))
		{
			// The key goes first, so once the value or new table is pushed, lua_rawset(to, -3)
			// stores the pair into the table below them.
			if (to)
				pushPlain(to, m_lua, -2);
			if (valueType == LUA_TTABLE)
			{
				if (depth + 1 > MAX_DATA_DEPTH)
					lang::throwError(LuaException(
						lang::Format("Lua data of {0} nests tables deeper than {1,d}", m_fileName, MAX_DATA_DEPTH)));
				const void* nested = lua_topointer(m_lua, -1);
				for (int level = 0; level <= depth; ++level)
				{
					if (m_path[level] == nested)
						lang::throwError(LuaException(
							lang::Format("Lua data of {0} holds a table that contains itself", m_fileName)));
				}
				if (to)
					lua_newtable(to);
				// The recursive walk leaves the new table on top of to and the nested source on
				// top of m_lua.
				transfer(to, depth + 1, values);
			}
			else if (to)
			{
				pushPlain(to, m_lua, -1);
			}
			if (to)
				lua_rawset(to, -3);
		}
		// This pops the value, or after a nested walk the nested table, and keeps the key for
		// lua_next.
		lua_pop(m_lua, 1);
	}
}

void BareInterpreter::checkData()
{
	LuaStackGuard guard(m_lua);
	int values = 0;
	// The walk starts at the globals table, so everything the text left in globals is checked.
	lua_pushvalue(m_lua, LUA_GLOBALSINDEX);
	transfer(nullptr, 0, values);
}

// rawget skips any metatable; the result counts the entries of the named global that hold tables,
// and is 0 when that global is not a table.
int BareInterpreter::countTables(const char* name)
{
	LuaStackGuard guard(m_lua);
	lua_pushstring(m_lua, name);
	lua_rawget(m_lua, LUA_GLOBALSINDEX);
	if (!lua_istable(m_lua, -1))
		return 0;
	const int table = lua_gettop(m_lua);
	int count = 0;
	lua_pushnil(m_lua);
	while (lua_next(m_lua, table))
	{
		if (lua_istable(m_lua, -1))
			++count;
		lua_pop(m_lua, 1);
	}
	return count;
}

void BareInterpreter::copyData(LuaState* state, LuaTable* target)
{
	// The walks get a deadline of their own, fresh from the clock, since the one from run may have
	// passed.
	m_budget.deadline = m_budget.clock() + std::chrono::milliseconds(m_budget.limits.deadlineMillis);
	// Checked whole first: refused data leaves the target as it was.
	checkData();
	LuaStackGuard guard(m_lua);
	lua_State* to = state->getLua();
	// Both guards restore their stacks, popping the target and the globals copy however the copy
	// ends.
	LuaStackGuard targetGuard(to);
	pushTable(to, target);
	state->checkType(-1, LUA_TTABLE);
	int values = 0;
	lua_pushvalue(m_lua, LUA_GLOBALSINDEX);
	transfer(to, 0, values);
}

} // lua
