// Helpers shared by the audio tests: WAVE and PCM builders, tones, MP3 encoding and the OpenAL backend.
#pragma once

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Thread.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"
#include "support/WaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace audiotest
{

using testsupport::messageOf;
using testsupport::readFile;
using testsupport::removeTree;
using testsupport::ScratchDir;
using testsupport::writeFile;

using testsupport::chunk;
using testsupport::encodeMp3;
using testsupport::fmtBody;
using testsupport::pcm16;
using testsupport::pcmWave;
using testsupport::putLE;
using testsupport::riffWave;

/** The signed 16-bit little-endian samples of bytes. */
inline std::vector<int> samples16(const void* data, int bytes)
{
	const unsigned char* p = static_cast<const unsigned char*>(data);
	std::vector<int> out;
	for (int i = 0; i + 1 < bytes; i += 2)
		out.push_back(static_cast<int16_t>(static_cast<uint16_t>(p[i] | (p[i + 1] << 8))));
	return out;
}

/** frames frames of a sine tone of the given frequency and peak, the same on every channel. */
inline std::vector<int> tone(double frequency, int peak, int frames, int rate, int channels)
{
	std::vector<int> out;
	out.reserve(static_cast<size_t>(frames) * channels);
	for (int i = 0; i < frames; ++i)
	{
		const int v = static_cast<int>(std::lround(peak * std::sin(2.0 * M_PI * frequency * i / rate)));
		for (int c = 0; c < channels; ++c)
			out.push_back(v);
	}
	return out;
}

/** The tone's pitch: frames per second over the median distance between rising zero crossings. */
inline double pitchOf(const std::vector<int>& mono, int rate)
{
	std::vector<int> periods;
	int last = -1;
	for (size_t i = 1; i < mono.size(); ++i)
	{
		if (mono[i - 1] < 0 && mono[i] >= 0)
		{
			if (last >= 0)
				periods.push_back(static_cast<int>(i) - last);
			last = static_cast<int>(i);
		}
	}
	if (periods.empty())
		return 0.0;
	std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
	return static_cast<double>(rate) / periods[periods.size() / 2];
}

/** Polls condition every few milliseconds for at most limitMillis; true as soon as it holds. */
inline bool waitFor(const std::function<bool()>& condition, int limitMillis)
{
	const int pollMillis = 5;
	for (int waited = 0; waited <= limitMillis; waited += pollMillis)
	{
		if (condition())
			return true;
		lang::Thread::sleep(pollMillis);
	}
	return condition();
}

/**
 * OpenAL Soft reads its configuration once per process, so every test that
 * opens a device calls this first: it selects the wave-file backend (real-time
 * pace, 44.1 kHz 16-bit stereo, no dither or limiter) writing to a file of
 * this process's own, and returns that file's path.
 */
inline std::string useWaveBackend()
{
	static ScratchDir folder{"audio"};
	static std::string capture;
	if (capture.empty())
	{
		capture = folder.file("capture.wav");
		const std::string config = folder.file("alsoft.conf");
		writeFile(config,
			"drivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
			"dither=false\noutput-limiter=false\nhrtf=false\n[wave]\nfile=" + capture + "\n");
		setenv("ALSOFT_CONF", config.c_str(), 1);
		setenv("ALSOFT_DRIVERS", "wave", 1);
	}
	return capture;
}

} // audiotest
