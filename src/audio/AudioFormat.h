// The PCM format record every audio object is created with, and the rule by which outputs and inputs accept one.
#pragma once

namespace audio
{

/** Interleaved little-endian PCM: 8-bit samples unsigned (128 is silence), 16-bit samples signed. */
struct AudioFormat
{
	int channels;
	int bitsPerSample;
	int samplesPerSecond;
};

/** Sample rates an output or input accepts, in the order they are tested. */
extern const int ACCEPTED_SAMPLE_RATES[];
extern const int ACCEPTED_SAMPLE_RATE_COUNT;

/**
 * Throws lang::Exception at the first test the format fails: channels 1 or 2,
 * then 8 or 16 bits, then one of the accepted rates. The messages end with
 * "while creating " and the creator's name ("AudioOutput", "AudioInput").
 */
void checkAudioFormat(const AudioFormat& format, const char* creator);

} // audio
