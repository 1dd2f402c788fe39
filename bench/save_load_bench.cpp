// Saves at the data limits: the writer's time, and the bare interpreter's run of the text against its deadline.
#include "gameapp/LuaSandbox.h"
#include "lua/BareInterpreter.h"
#include "lua/LuaDataLimits.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

#include "io/ByteArrayOutputStream.h"

#include "../tests/support/ChainedKeys.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

/** One shape of save: Lua that builds the table t in the game's interpreter. */
struct Shape
{
	const char* name;
	const char* lua;
	/** Whether a string is added that makes the text as long as the limit. */
	bool fillText;
	/** When given, adds to t what Lua text cannot easily make. */
	void (*addToTable)(lua_State* lua);
	/** When given, the text a load reads, which no writer makes (as hostile data would be); no table. */
	std::string (*text)();
};

/** Nodes of the hash part of a table of 65,537 to 131,072 keys, less one: what Lua 5.1 takes a number's bits modulo. */
const unsigned int NODE_MODULUS = 131071;

/**
 * t.n: every finite float whose bits leave one remainder modulo
 * NODE_MODULUS (32,768 of them), so all share one chain once the table has
 * grown past 65,536 keys, and string keys that make it grow there.
 */
void addCollidingNumberKeys(lua_State* lua)
{
	lua_getglobal(lua, "t");
	lua_newtable(lua);
	int keys = 0;
	for (unsigned long long bits = 1; bits < 0x100000000ULL; bits += NODE_MODULUS)
	{
		const unsigned int word = static_cast<unsigned int>(bits);
		float key = 0;
		std::memcpy(&key, &word, sizeof key);
		if (!std::isfinite(key) || key == 0)
			continue;
		lua_pushnumber(lua, key);
		lua_pushboolean(lua, 1);
		lua_rawset(lua, -3);
		++keys;
	}
	for (int i = keys; i < lua::MAX_DATA_VALUES - 1; ++i)
	{
		const std::string key = "s" + std::to_string(i);
		lua_pushlstring(lua, key.data(), key.size());
		lua_pushboolean(lua, 1);
		lua_rawset(lua, -3);
	}
	lua_setfield(lua, -2, "n");
	lua_pop(lua, 1);
}

/** Keys of the chosen-key shapes, and of the plain shapes of the same size beside them. */
const int CHAINED_KEYS = 16000;

/** t.n: CHAINED_KEYS numbers whose mixed bits share one chain of the table they fill. */
void addChainedNumberKeys(lua_State* lua)
{
	lua_getglobal(lua, "t");
	lua_newtable(lua);
	for (const float key : testsupport::chainedNumberKeys(CHAINED_KEYS))
	{
		lua_pushnumber(lua, key);
		lua_pushboolean(lua, 1);
		lua_rawset(lua, -3);
	}
	lua_setfield(lua, -2, "n");
	lua_pop(lua, 1);
}

/** t.n: CHAINED_KEYS strings of one hash (of 56 bytes: every byte hashed, as under 32 bytes). */
void addChainedStringKeys(lua_State* lua)
{
	lua_getglobal(lua, "t");
	lua_newtable(lua);
	const std::vector<std::string> keys = testsupport::chainedStringKeys(14);
	for (int i = 0; i < CHAINED_KEYS; ++i)
	{
		lua_pushlstring(lua, keys[i].data(), keys[i].size());
		lua_pushboolean(lua, 1);
		lua_rawset(lua, -3);
	}
	lua_setfield(lua, -2, "n");
	lua_pop(lua, 1);
}

const Shape SHAPES[] = {
	{"short_strings_100k", "t = {} for i = 1, 99999 do t['k' .. i] = 'v' .. i end t.last = 'v'", false},
	{"strings25_100k", "t = {l = {}} for i = 1, 99999 do t.l[i] = ('%025d'):format(i) end", false},
	// Strings a hash that samples long strings saw as one: 33 bytes that differ only in odd places,
	// 64 bytes that differ only in places off every third.
	{"colliding33_100k",
		"t = {l = {}} for i = 1, 99999 do t.l[i] = (('%016d'):format(i):gsub('.', 'x%0')) .. 'x' end", false},
	{"colliding64_50k",
		"t = {l = {}} for i = 1, 49999 do local d = ('%06d'):format(i) "
		"t.l[i] = 'y' .. d:sub(1, 2) .. 'y' .. d:sub(3, 4) .. 'y' .. d:sub(5, 6) .. ('y'):rep(55) end",
		false},
	{"number_keys_100k", "t = {n = {}} for i = 1, 99999 do t.n[i + 0.5] = i end", false},
	{"records_25k", "t = {r = {}} for i = 1, 24999 do t.r[i] = {x = i, y = 'y' .. i, z = true} end", false},
	{"nested_lists_64",
		"local function list(d) local l = {} for i = 1, 49 do l[i] = i end "
		"if d > 1 then l[50] = list(d - 1) end return l end t = {l = list(64)}",
		false},
	{"one_string_4mib", "t = {}", true},
	{"short_strings_and_longest_text", "t = {} for i = 1, 99998 do t['k' .. i] = 'v' .. i end", true},
	{"colliding_number_keys", "t = {}", false, addCollidingNumberKeys},
	// Keys chosen against the hashes themselves, and plain keys as many.
	{"chained_number_keys_16k", "t = {}", false, addChainedNumberKeys},
	{"plain_number_keys_16k", "t = {n = {}} for i = 1, 16000 do t.n[i + 0.5] = true end", false},
	{"chained_string_keys_16k", "t = {}", false, addChainedStringKeys},
	{"plain_string_keys_16k", "t = {n = {}} for i = 1, 16000 do t.n[('%056d'):format(i)] = true end", false},
	// Only the copy meets the chain of these: 32,768 keys.
	{"spaced_chained_number_keys_32k", "", false, nullptr,
		[] { return testsupport::spacedChainedNumbersSave(testsupport::chainedNumberKeys(32768)); }},
};

std::string writtenText(lua::LuaState& state)
{
	io::ByteArrayOutputStream out;
	state.getGlobals().getTable("t").write(&out, 0, false);
	return std::string(out.data(), out.size());
}

void runLua(lua::LuaState& state, const std::string& text)
{
	state.compileAndRun(text.data(), static_cast<int>(text.size()), lang::String("shape"), nullptr);
}

void buildShape(lua::LuaState& state, const Shape& shape)
{
	runLua(state, shape.lua);
	if (shape.addToTable)
		shape.addToTable(state.getLua());
	if (shape.fillText)
	{
		// "s = \"" and "\"\n" around the string.
		const size_t framing = 7;
		const size_t fill = lua::MAX_DATA_TEXT_BYTES - writtenText(state).size() - framing;
		runLua(state, "t.s = ('x'):rep(" + std::to_string(fill) + ")");
	}
}

/** The text a load of the shape reads: its own, or the writer's of the table built in state. */
std::string loadText(lua::LuaState& state, const Shape& shape)
{
	if (shape.text)
		return shape.text();
	buildShape(state, shape);
	return writtenText(state);
}

/** The writer's whole text of the shape: its count and layout first, then every byte. */
void BM_Write(benchmark::State& st, const Shape* shape)
{
	lua::LuaState state;
	buildShape(state, *shape);
	size_t bytes = 0;
	for (auto _ : st)
		bytes = writtenText(state).size();
	st.counters["text_bytes"] = static_cast<double>(bytes);
}

/**
 * The limits a save loads under, with the deadline set far off: the benchmarks measure the time, the
 * sandbox's 2 s judges it.
 */
const lua::BareLimits LOAD_LIMITS = {SANDBOX_INSTRUCTIONS, lua::MAX_DATA_MEMORY_BYTES, 3600 * 1000};

/** What the sandbox's deadline bounds: compiling and running the text, within the limits a save loads under. */
void BM_LoadRun(benchmark::State& st, const Shape* shape)
{
	std::string text;
	{
		lua::LuaState state;
		text = loadText(state, *shape);
	}
	for (auto _ : st)
	{
		lua::BareInterpreter bare("save.lua", LOAD_LIMITS);
		bare.run(text.data(), static_cast<int>(text.size()));
	}
	st.counters["text_bytes"] = static_cast<double>(text.size());
}

/** Copying the data into the game's interpreter, after the run. */
void BM_LoadCopy(benchmark::State& st, const Shape* shape)
{
	lua::LuaState state;
	const std::string text = loadText(state, *shape);
	lua::BareInterpreter bare("save.lua", LOAD_LIMITS);
	bare.run(text.data(), static_cast<int>(text.size()));
	for (auto _ : st)
	{
		lua::LuaTable target(&state);
		bare.copyData(&state, &target);
	}
}

const int REGISTERED = [] {
	for (const Shape& shape : SHAPES)
	{
		if (!shape.text)
		{
			benchmark::RegisterBenchmark((std::string("BM_Write/") + shape.name).c_str(), BM_Write, &shape)
				->Unit(benchmark::kMillisecond)
				->Iterations(5);
		}
		benchmark::RegisterBenchmark((std::string("BM_LoadRun/") + shape.name).c_str(), BM_LoadRun, &shape)
			->Unit(benchmark::kMillisecond)
			->Iterations(5);
		benchmark::RegisterBenchmark((std::string("BM_LoadCopy/") + shape.name).c_str(), BM_LoadCopy, &shape)
			->Unit(benchmark::kMillisecond)
			->Iterations(5);
	}
	return 0;
}();

} // namespace

BENCHMARK_MAIN();
