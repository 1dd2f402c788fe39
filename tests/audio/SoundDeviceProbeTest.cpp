// The process's one look for a sound device: tried once, quiet without a device, no other line lost.
#include "audio/AudioOutput.h"
#include "audio/AudioOutputImpl.h"
#include "audio/SoundDeviceProbe.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

using audio::AudioOutput;
using audio::SoundDeviceProbe;
using namespace audiotest;

namespace
{

const audio::AudioFormat STEREO16 = {2, 16, 44100};
const char NO_SOUND_LINE[] = "No sound device: playing without sound\n";
const char OTHER_LINE[] = "a line of another thread\n";
/** Between two lines of the other thread: a probe takes milliseconds, so it meets many of them. */
const int WRITER_PAUSE_MICROS = 100;

/** Exit codes of the children below. */
enum Outcome
{
	AS_EXPECTED = 0,
	CANNOT_CAPTURE,
	FOUND_A_DEVICE,
	SAID_OTHER_THINGS,
	LOST_LINES,
};

/**
 * Has OpenAL Soft try ALSA alone, with an ALSA configuration that names no device: the open fails, and
 * both libraries print their lines about it, on any machine, with or without a sound card.
 */
void withoutAlsaDevice(ScratchDir& folder)
{
	const std::string config = folder.file("asound.conf");
	writeFile(config, "");
	setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
	setenv("ALSOFT_DRIVERS", "alsa", 1);
	unsetenv("ALSOFT_CONF");
	unsetenv("ALSOFT_LOGLEVEL");
}

/** What body wrote to standard error, caught in a file; "<cannot capture>" when it cannot be caught. */
std::string standardErrorOf(ScratchDir& folder, const std::function<void()>& body)
{
	const std::string path = folder.file("said.txt");
	fflush(stderr);
	const int saved = dup(STDERR_FILENO);
	FILE* file = fopen(path.c_str(), "w");
	if (saved < 0 || !file || dup2(fileno(file), STDERR_FILENO) < 0)
		return "<cannot capture>";
	body();
	fflush(stderr);
	dup2(saved, STDERR_FILENO);
	close(saved);
	fclose(file);
	return readFile(path);
}

[[noreturn]] void leave(Outcome outcome, const std::string& said)
{
	fprintf(stderr, "said: \"%s\"\n", said.c_str());
	fflush(nullptr);
	_exit(outcome);
}

/** Probes, then makes two outputs, where no device opens; the process says its one line and nothing else. */
void probeThenPlay()
{
	ScratchDir folder{"audio"};
	withoutAlsaDevice(folder);
	bool found = true;
	const std::string said = standardErrorOf(folder, [&] {
		found = SoundDeviceProbe::found() || SoundDeviceProbe::found();
		for (int i = 0; i < 2; ++i)
		{
			AudioOutput output(STEREO16);
			found = found || output.getImpl()->hasDevice();
			output.start();
			output.stop();
		}
	});
	removeTree(folder.path());
	if (said == "<cannot capture>")
		leave(CANNOT_CAPTURE, said);
	if (found)
		leave(FOUND_A_DEVICE, said);
	leave(said == NO_SOUND_LINE ? AS_EXPECTED : SAID_OTHER_THINGS, said);
}

TEST(SoundDeviceProbeTest, WithoutADeviceTheProcessTriesOnceAndSaysOnlyItsOwnLine)
{
	// A fresh process: the probe and OpenAL's configuration are once per process.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(probeThenPlay(), ::testing::ExitedWithCode(AS_EXPECTED), "");
}

/**
 * Probes while another thread writes lines: standard error cannot be kept aside then, as it would keep
 * that thread's lines too. Every line it wrote is there.
 */
void probeBesideAWriter()
{
	ScratchDir folder{"audio"};
	withoutAlsaDevice(folder);
	std::atomic<bool> probing(true);
	std::atomic<bool> started(false);
	int written = 0;
	const std::string said = standardErrorOf(folder, [&] {
		std::thread writer([&] {
			do
			{
				fputs(OTHER_LINE, stderr);
				++written;
				started = true;
				std::this_thread::sleep_for(std::chrono::microseconds(WRITER_PAUSE_MICROS));
			} while (probing);
		});
		while (!started)
			std::this_thread::yield();
		SoundDeviceProbe::found();
		probing = false;
		writer.join();
	});
	removeTree(folder.path());
	if (said == "<cannot capture>")
		leave(CANNOT_CAPTURE, said);
	int kept = 0;
	for (size_t at = said.find(OTHER_LINE); at != std::string::npos; at = said.find(OTHER_LINE, at + 1))
		++kept;
	if (kept != written)
		leave(LOST_LINES, std::to_string(written) + " lines written, " + std::to_string(kept) + " kept");
	_exit(AS_EXPECTED);
}

TEST(SoundDeviceProbeTest, BesideAnotherThreadNoLineOfItsIsLost)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(probeBesideAWriter(), ::testing::ExitedWithCode(AS_EXPECTED), "");
}

} // namespace
