// Lookups and insertions of 10,000 string keys: the engine's hash table beside the standard unordered map.
#include "lang/Hashtable.h"
#include "lang/String.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

// Ten thousand distinct keys, put into and looked up in each table.
constexpr int KEY_COUNT = 10000;

/** Names shaped like the engine's resource keys: a folder, a file name and an extension. */
std::vector<std::string> makeKeys()
{
	std::vector<std::string> keys;
	keys.reserve(KEY_COUNT);
	char text[64];
	for (int i = 0; i < KEY_COUNT; ++i)
	{
		// Keys fall into 37 folders but stay unique through the block number; for example, i = 40
		// gives "sprites/level_3/block40.png".
		snprintf(text, sizeof(text), "sprites/level_%d/block%d.png", i % 37, i);
		keys.push_back(text);
	}
	return keys;
}

const std::vector<std::string>& stdKeys()
{
	static const std::vector<std::string> keys = makeKeys();
	return keys;
}

const std::vector<lang::String>& engineKeys()
{
	// Built once, outside any timed loop, from the standard keys, so both tables hash the same
	// text.
	static const std::vector<lang::String> keys = [] {
		std::vector<lang::String> out;
		for (const std::string& k : stdKeys())
			out.push_back(lang::String(k.c_str(), static_cast<int>(k.size())));
		return out;
	}();
	return keys;
}

void BM_EnginePut(benchmark::State& state)
{
	const std::vector<lang::String>& keys = engineKeys();
	for (auto _ : state)
	{
		// A new table each iteration, so the timing covers filling an empty table, growth
		// included.
		lang::Hashtable<lang::String, int> table;
		for (int i = 0; i < KEY_COUNT; ++i)
			table.put(keys[i], i);
		// Using the size keeps the insertions from being optimised away.
		benchmark::DoNotOptimize(table.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void BM_StdPut(benchmark::State& state)
{
	const std::vector<std::string>& keys = stdKeys();
	for (auto _ : state)
	{
		std::unordered_map<std::string, int> table;
		for (int i = 0; i < KEY_COUNT; ++i)
			table[keys[i]] = i;
		benchmark::DoNotOptimize(table.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void BM_EngineGet(benchmark::State& state)
{
	const std::vector<lang::String>& keys = engineKeys();
	// Filled before timing, so only lookups are measured; every key is present.
	lang::Hashtable<lang::String, int> table;
	for (int i = 0; i < KEY_COUNT; ++i)
		table.put(keys[i], i);
	for (auto _ : state)
	{
		long sum = 0;
		// The values 0 to 9999 add up to 49,995,000, well within a long.
		for (int i = 0; i < KEY_COUNT; ++i)
			sum += table.get(keys[i]);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void BM_StdGet(benchmark::State& state)
{
	const std::vector<std::string>& keys = stdKeys();
	std::unordered_map<std::string, int> table;
	for (int i = 0; i < KEY_COUNT; ++i)
		table[keys[i]] = i;
	for (auto _ : state)
	{
		long sum = 0;
		for (int i = 0; i < KEY_COUNT; ++i)
			sum += table.find(keys[i])->second;
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

} // namespace

BENCHMARK(BM_EnginePut);
BENCHMARK(BM_StdPut);
BENCHMARK(BM_EngineGet);
BENCHMARK(BM_StdGet);

BENCHMARK_MAIN();
