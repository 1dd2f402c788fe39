// Mixing one second of 44.1 kHz 16-bit stereo output from 32 playing channels, reported as a fraction of real time.
#include "audio/AudioClip.h"
#include "audio/AudioFormat.h"
#include "audio/AudioMixer.h"
#include "audio/AudioOutputImpl.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int CHANNELS = 32;
constexpr int RATE = 44100;
constexpr int CLIP_SECONDS = 2;
constexpr int PEAK = 2000;  // 32 channels of this stay clear of saturation
const audio::AudioFormat STEREO16 = {2, 16, RATE};

/** Two seconds of a stereo tone whose pitch depends on index, as little-endian 16-bit samples. */
std::string toneBytes(int index)
{
	const int frames = RATE * CLIP_SECONDS;
	const double frequency = 220.0 + 37.0 * index;
	std::string out;
	out.reserve(static_cast<size_t>(frames) * 4);
	for (int i = 0; i < frames; ++i)
	{
		const int v = static_cast<int>(std::lround(PEAK * std::sin(2.0 * M_PI * frequency * i / RATE)));
		for (int side = 0; side < 2; ++side)
		{
			out.push_back(static_cast<char>(v & 0xff));
			out.push_back(static_cast<char>((v >> 8) & 0xff));
		}
	}
	return out;
}

std::string waveFile(const std::string& data)
{
	std::string out = "RIFF";
	auto put = [&out](unsigned value, int bytes) {
		for (int i = 0; i < bytes; ++i)
			out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
	};
	put(static_cast<unsigned>(36 + data.size()), 4);
	out += "WAVEfmt ";
	put(16, 4);
	put(1, 2);
	put(2, 2);
	put(RATE, 4);
	put(RATE * 4, 4);
	put(4, 2);
	put(16, 2);
	out += "data";
	put(static_cast<unsigned>(data.size()), 4);
	return out + data;
}

/** Mixes exactly one second of output in the output's own buffer size, as its streaming thread would. */
void mixOneSecond(audio::AudioMixer& mixer, std::vector<char>& buffer)
{
	const int secondBytes = RATE * 4;
	const int bufferBytes = static_cast<int>(buffer.size());
	for (int done = 0; done < secondBytes; done += bufferBytes)
	{
		const int bytes = secondBytes - done < bufferBytes ? secondBytes - done : bufferBytes;
		mixer.mix16(STEREO16, buffer.data(), bytes);
	}
	benchmark::DoNotOptimize(buffer.data());
	benchmark::ClobberMemory();
}

void reportFractionOfRealTime(benchmark::State& state)
{
	// Seconds spent per iteration, and every iteration is one second of sound.
	state.counters["fraction_of_real_time"] =
		benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void runMix(benchmark::State& state, const std::vector<lang::Ptr<audio::AudioClip>>& clips)
{
	audio::AudioMixer mixer;
	mixer.activate();
	for (int i = 0; i < CHANNELS; ++i)
	{
		if (mixer.play(clips[i], 0.8f, true, i % audio::AudioMixer::TRACK_COUNT) < 0)
		{
			state.SkipWithError("a channel did not start");
			return;
		}
	}
	std::vector<char> buffer(audio::AudioOutputImpl::bufferBytesFor(STEREO16));
	for (auto _ : state)
		mixOneSecond(mixer, buffer);
	reportFractionOfRealTime(state);
}

void BM_Mix32ChannelsFromMemory(benchmark::State& state)
{
	std::vector<lang::Ptr<audio::AudioClip>> clips;
	for (int i = 0; i < CHANNELS; ++i)
	{
		const std::string data = toneBytes(i);
		clips.push_back(new audio::AudioClip(nullptr, data.data(), static_cast<int>(data.size()), STEREO16));
	}
	runMix(state, clips);
}
BENCHMARK(BM_Mix32ChannelsFromMemory)->Unit(benchmark::kMillisecond);

/** The game's road: WAVE files streamed from storage, read at each pass. */
void BM_Mix32ChannelsFromWaveFiles(benchmark::State& state)
{
	char folder[] = "/tmp/audio-bench-XXXXXX";
	if (!mkdtemp(folder))
	{
		state.SkipWithError("no scratch folder");
		return;
	}
	std::vector<std::string> names;
	std::vector<lang::Ptr<audio::AudioClip>> clips;
	for (int i = 0; i < CHANNELS; ++i)
	{
		names.push_back(std::string(folder) + "/tone" + std::to_string(i) + ".wav");
		const std::string bytes = waveFile(toneBytes(i));
		FILE* f = fopen(names.back().c_str(), "wb");
		if (f)
		{
			fwrite(bytes.data(), 1, bytes.size(), f);
			fclose(f);
		}
		clips.push_back(new audio::AudioClip(nullptr, names.back().c_str()));
	}
	runMix(state, clips);
	clips.clear();
	for (const std::string& name : names)
		unlink(name.c_str());
	rmdir(folder);
}
BENCHMARK(BM_Mix32ChannelsFromWaveFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
