// Sound effects and a little tune of our own, synthesised as 16-bit PCM and written as RIFF WAVE.
#include "Synth.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace datamaker
{

namespace
{
const float TWO_PI = 6.2831853f;

float noiseAt(int i, int seed)
{
	// Maps a hashNoise value v to 2v - 1, so v in 0..1 becomes -1..1.
	return hashNoise(i, 0, seed) * 2 - 1;
}

/** One-pole low-pass: coefficient near 0 is dull, near 1 bright. */
struct LowPass
{
	float state = 0;
	// Each call moves the state the fraction k of the way toward x; with k = 0.3 and a steady
	// input of 1, the state goes 0.3, then 0.51, then 0.657.
	float run(float x, float k) { return state += k * (x - state); }
};
} // namespace

Samples strike(float frequency, float seconds, float noiseShare, int seed)
{
	const int n = int(seconds * SAMPLE_RATE);
	Samples out(n);
	LowPass filter;
	for (int i = 0; i < n; ++i)
	{
		const float t = float(i) / SAMPLE_RATE;
		// The attack ramp reaches 1 after 0.5 ms, about 11 samples; the decay falls to exp(-9),
		// about 0.0001, at the last sample whatever the length.
		const float envelope = expf(-t * 9 / seconds) * std::min(1.f, t * 2000);
		// The second partial sits at 2.7 times the frequency, which is not a whole multiple; at
		// 180 Hz it lies at 486 Hz.
		const float tone = sinf(TWO_PI * frequency * t) + 0.4f * sinf(TWO_PI * frequency * 2.7f * t);
		const float noise = filter.run(noiseAt(i, seed), 0.3f);
		out[i] = 0.8f * envelope * ((1 - noiseShare) * tone * 0.7f + noiseShare * noise * 2);
	}
	return out;
}

Samples crack(float seconds, float brightness, int seed)
{
	const int n = int(seconds * SAMPLE_RATE);
	Samples out(n);
	LowPass filter;
	for (int i = 0; i < n; ++i)
	{
		const float progress = float(i) / n;
		// Falls as the cube of what is left of the sound, after a ramp over the first 40 samples.
		const float envelope = powf(1 - progress, 3) * std::min(1.f, i / 40.f);
		// The filter darkens as the sound goes on; with brightness 0.5, k runs from 0.52 at the
		// start to 0.12 at the end.
		const float k = brightness * (1 - 0.8f * progress) + 0.02f;
		out[i] = std::max(-1.f, std::min(1.f, 1.6f * envelope * filter.run(noiseAt(i, seed), k)));
	}
	return out;
}

Samples whoosh(float seconds, int seed)
{
	const int n = int(seconds * SAMPLE_RATE);
	Samples out(n);
	LowPass filter;
	for (int i = 0; i < n; ++i)
	{
		const float progress = float(i) / n;
		// Half a sine period over the whole sound: 0 at both ends and 1 in the middle.
		const float envelope = sinf(progress * 3.14159f);
		// k rises from 0.05 to 0.45, so the noise brightens as it swells.
		out[i] = 1.2f * envelope * filter.run(noiseAt(i, seed), 0.05f + 0.4f * progress);
	}
	return out;
}

Samples chime(const std::vector<float>& frequencies, float noteSeconds)
{
	const int perNote = int(noteSeconds * SAMPLE_RATE);
	// Each note gets perNote samples and t starts again at 0 for each one, so every note has its
	// own attack and decay.
	Samples out(perNote * frequencies.size());
	for (size_t note = 0; note < frequencies.size(); ++note)
		for (int i = 0; i < perNote; ++i)
		{
			const float t = float(i) / SAMPLE_RATE;
			const float envelope = expf(-t * 6 / noteSeconds) * std::min(1.f, t * 1000);
			out[note * perNote + i] = 0.5f * envelope * sinf(TWO_PI * frequencies[note] * t);
		}
	return out;
}

Samples rumble(float seconds, float frequency, int seed)
{
	// A whole number of periods of everything periodic, and noise that wraps, so the loop joins cleanly.
	const int n = int(seconds * SAMPLE_RATE);
	// Rounds to a whole number of cycles per loop; 70 Hz over 1 s stays 70 Hz, while 65 Hz over
	// 0.5 s gives round(32.5) = 33 cycles, that is 66 Hz.
	const float f = roundf(frequency * seconds) / seconds;
	Samples out(n);
	LowPass filter;
	for (int pass = 0; pass < 2; ++pass) // the first pass settles the filter at the loop's end state
		for (int i = 0; i < n; ++i)
		{
			const float t = float(i) / SAMPLE_RATE;
			// A rate of 4 / seconds Hz puts exactly four wobble cycles in each loop.
			const float wobble = 0.7f + 0.3f * sinf(TWO_PI * (4 / seconds) * t);
			out[i] = 0.5f * wobble * (0.6f * sinf(TWO_PI * f * t) + filter.run(noiseAt(i, seed), 0.08f) * 1.5f);
		}
	return out;
}

Samples tune(float seconds)
{
	// A pentatonic phrase over a walking bass, eight notes a bar at 120 beats a minute.
	static const float melody[] = {523.3f, 587.3f, 659.3f, 784.0f, 659.3f, 587.3f, 523.3f, 440.0f,
	                               392.0f, 440.0f, 523.3f, 587.3f, 659.3f, 587.3f, 523.3f, 523.3f};
	static const float bass[] = {130.8f, 130.8f, 110.0f, 110.0f, 98.0f, 98.0f, 130.8f, 130.8f};
	const float noteSeconds = 0.25f;
	const int n = int(seconds * SAMPLE_RATE);
	Samples out(n);
	for (int i = 0; i < n; ++i)
	{
		const float t = float(i) / SAMPLE_RATE;
		// At t = 1.3 s: note 5, 0.05 s into it, melody 587.3 Hz, bass[2] = 110 Hz; that bass note
		// began at 1.0 s, so its envelope is exp(-0.6).
		const int note = int(t / noteSeconds);
		const float inNote = t - note * noteSeconds;
		// The melody repeats every 16 notes, or 4 s; the bass changes every two notes and also
		// repeats every 4 s.
		const float m = melody[note % 16];
		const float b = bass[(note / 2) % 8];
		const float melodyEnvelope = expf(-inNote * 5) * std::min(1.f, inNote * 400);
		const float bassEnvelope = expf(-(t - (note / 2) * 2 * noteSeconds) * 2);
		const float square = sinf(TWO_PI * m * t) + 0.3f * sinf(TWO_PI * 3 * m * t);
		out[i] = 0.3f * melodyEnvelope * square + 0.35f * bassEnvelope * sinf(TWO_PI * b * t);
	}
	return out;
}

void writeWave(const std::string& path, const Samples& samples)
{
	FILE* f = fopen(path.c_str(), "wb");
	if (!f)
		throw std::runtime_error("cannot write " + path);
	auto u32 = [f](uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; fwrite(b, 1, 4, f); };
	auto u16 = [f](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; fwrite(b, 1, 2, f); };
	// Two bytes for each sample.
	const uint32_t dataBytes = uint32_t(samples.size() * 2);
	fwrite("RIFF", 1, 4, f);
	// The RIFF size counts everything after its own 8 bytes: the 36 bytes of header that follow,
	// plus the data.
	u32(36 + dataBytes);
	fwrite("WAVEfmt ", 1, 8, f);
	u32(16);
	u16(1);               // PCM
	u16(1);               // mono
	u32(SAMPLE_RATE);
	u32(SAMPLE_RATE * 2); // bytes a second
	u16(2);               // bytes a frame
	u16(16);
	fwrite("data", 1, 4, f);
	u32(dataBytes);
	for (float s : samples)
		u16(uint16_t(int16_t(lroundf(std::max(-1.f, std::min(1.f, s)) * 32767))));
	// One ferror check covers all the writes above, none of which is checked on its own.
	const bool ok = !ferror(f);
	if (fclose(f) != 0 || !ok)
		throw std::runtime_error("cannot write " + path);
}

} // datamaker
