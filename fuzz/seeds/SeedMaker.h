// Registry of seed-corpus makers: each fuzz target's starting inputs, made by our own code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz
{

typedef std::vector<uint8_t> Bytes;

/** Adds one named seed to the corpus being written. */
class SeedSink
{
public:
	virtual ~SeedSink() {}
	virtual void add(const std::string& name, const Bytes& bytes) = 0;
	void add(const std::string& name, const std::string& text) { add(name, Bytes(text.begin(), text.end())); }
};

typedef void (*SeedFunction)(SeedSink& sink);

/** Registers the maker of a target's seeds; used through FUZZ_SEEDS at namespace scope. */
struct SeedRegistration
{
	SeedRegistration(const char* target, SeedFunction make);
};

void putU16LE(Bytes& out, int value);
void putU32LE(Bytes& out, uint32_t value);
void putU16BE(Bytes& out, int value);
void putU32BE(Bytes& out, uint32_t value);

} // fuzz

#define FUZZ_SEEDS(target) \
	static void makeSeeds_##target(fuzz::SeedSink& sink); \
	static const fuzz::SeedRegistration registration_##target(#target, makeSeeds_##target); \
	static void makeSeeds_##target(fuzz::SeedSink& sink)
