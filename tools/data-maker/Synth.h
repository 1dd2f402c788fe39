// Sound effects and a little tune of our own, synthesised as 16-bit PCM and written as RIFF WAVE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datamaker
{

const int SAMPLE_RATE = 22050;

/** Mono samples in -1..1. */
typedef std::vector<float> Samples;

/** A struck body: a decaying tone at frequency with a share of noise; short and percussive. */
Samples strike(float frequency, float seconds, float noiseShare, int seed);

/** A noise burst that falls from a bright to a dull colour: cracks and breaks. */
Samples crack(float seconds, float brightness, int seed);

/** A rising filtered-noise sweep: a launch. */
Samples whoosh(float seconds, int seed);

/** A short clean tone: interface clicks and star chimes. */
Samples chime(const std::vector<float>& frequencies, float noteSeconds);

/** A steady low rumble that loops without a click: rolling bodies. */
Samples rumble(float seconds, float frequency, int seed);

/** A short looping tune: melody over a bass line, about the given length. */
Samples tune(float seconds);

/** Writes 16-bit mono PCM at SAMPLE_RATE; throws std::runtime_error on failure. */
void writeWave(const std::string& path, const Samples& samples);

} // datamaker
