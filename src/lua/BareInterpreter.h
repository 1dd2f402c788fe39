// An interpreter of its own for Lua text from outside the data set: no libraries, bounded time and memory.
#pragma once

#include "lang/String.h"
#include "lua/LuaDataLimits.h"

#include "lua.h"

#include <chrono>

namespace lua
{

class LuaState;
class LuaTable;

/** What one run in a BareInterpreter may spend. */
struct BareLimits
{
	/** VM instructions the text may execute. */
	long long instructions;
	/** Bytes the interpreter may hold while the text compiles and runs, its own few kilobytes included. */
	long long memoryBytes;
	/** Milliseconds of the interpreter's clock from the start of the run to its end. */
	int deadlineMillis;
};

/**
 * A lua_State apart from the engine's interpreter, with no library opened:
 * the text reaches no C function, no string method, no metatable and
 * nothing of the game, so all it can do is compute and build tables. Its
 * only C work is the virtual machine's own (concatenation, comparison,
 * table growth), bounded by the memory cap and checked against the deadline
 * at every allocation and every HOOK_INTERVAL instructions. The deadline
 * counts on the steady clock, or on the clock a test sets.
 *
 * Afterwards only data leaves it: numbers, strings, booleans and tables of
 * them, copied into a table of the engine's interpreter. Functions and
 * entries under other keys are dropped; a table that contains itself,
 * nesting deeper than MAX_DATA_DEPTH or more than MAX_DATA_VALUES entries
 * refuse the whole data (LuaDataLimits.h: the table writer keeps within the
 * same limits). Keys chosen to share one hash chain make every walk of the
 * data and every entry of the copy slow, so the walks keep a deadline too.
 * The interpreter closes with the object, so nothing the text defined
 * outlives it. Any thread may use an instance of its own.
 */
class BareInterpreter
{
public:
	/** Instructions between two looks at the budget and the clock. */
	static const int HOOK_INTERVAL = 100;
	/** Entries of the data walked between two looks at the clock: one may walk a chain of all the keys. */
	static const int WALK_CLOCK_INTERVAL = 64;

	typedef std::chrono::steady_clock::time_point TimePoint;
	/** Reads the time that deadlines count in. */
	typedef TimePoint (*Clock)();

	/**
	 * The clock of the interpreters made from now on: a test's, so that its
	 * deadlines fall after the same work on any machine; null restores the
	 * steady clock. Set it before making the interpreters it is for.
	 */
	static void setClock(Clock clock);

	/** fileName names the text in every message. Throws LuaException when no interpreter can be made. */
	BareInterpreter(const lang::String& fileName, const BareLimits& limits);
	~BareInterpreter();

	BareInterpreter(const BareInterpreter&) = delete;
	BareInterpreter& operator=(const BareInterpreter&) = delete;

	/**
	 * Compiles and runs size bytes of source text (a precompiled chunk is
	 * refused). Throws LuaException naming the file, and the limit when one
	 * ended the run (LuaDeadlineException for the deadline); the globals
	 * assigned before a run-time error stay.
	 */
	void run(const void* text, int size);

	/**
	 * Throws LuaException when the data cannot be copied (a cycle, too deep,
	 * too many values), or LuaDeadlineException when the walk runs past the
	 * deadline of the last run: it belongs to that run.
	 */
	void checkData();

	/** The entries of the global table name whose values are tables; 0 when name holds no table. */
	int countTables(const char* name);

	/**
	 * Checks the data, then sets each global that holds data as a field of
	 * target, in state's interpreter; both within a deadline of the run's
	 * length from the start of the copy, as a level's run may be copied long
	 * after it was made. Past it, throws LuaDeadlineException with the
	 * entries copied so far set.
	 */
	void copyData(LuaState* state, LuaTable* target);

private:
	/** What stopped a run from the inside. */
	enum Stop
	{
		STOP_NONE,
		STOP_INSTRUCTIONS,
		STOP_MEMORY,
		STOP_DEADLINE,
	};

	/** The allocator's and the hook's view of the run; the interpreter holds a pointer to it. */
	struct Budget
	{
		BareLimits limits;
		/** Limits apply only while the text compiles and runs. */
		bool running;
		long long memoryUsed;
		long long instructionsUsed;
		Clock clock;
		TimePoint deadline;
		Stop stop;
	};

	lang::String m_fileName;
	Budget m_budget;
	lua_State* m_lua;
	/** The tables being walked, outermost first: a table found among them contains itself. */
	const void* m_path[MAX_DATA_DEPTH + 1];

	static void* allocate(void* data, void* block, size_t oldSize, size_t newSize);
	static void countInstructions(lua_State* lua, lua_Debug* info);
	static int panic(lua_State* lua);

	[[noreturn]] void throwRunError(int status);

	/**
	 * Walks the table on top of the bare stack, depth tables deep, counting
	 * into values, until the budget's deadline. With a destination
	 * interpreter it builds the copy there and leaves it on top; without one
	 * it only checks.
	 */
	void transfer(lua_State* to, int depth, int& values);
};

} // lua
