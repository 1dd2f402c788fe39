// Accepting or refusing a PCM format for an audio output or input.
#include "audio/AudioFormat.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace audio
{

// Tested in this order, so 12000, 24000 and 64000 are found only after the rest.
const int ACCEPTED_SAMPLE_RATES[] = {
	8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 12000, 24000, 64000};
const int ACCEPTED_SAMPLE_RATE_COUNT = sizeof(ACCEPTED_SAMPLE_RATES) / sizeof(ACCEPTED_SAMPLE_RATES[0]);

namespace
{

bool isAcceptedRate(int rate)
{
	for (int i = 0; i < ACCEPTED_SAMPLE_RATE_COUNT; ++i)
	{
		if (ACCEPTED_SAMPLE_RATES[i] == rate)
			return true;
	}
	return false;
}

} // namespace

// The first failing test throws and later ones never run: 3 channels at 12 bits fails on channels
// alone.
void checkAudioFormat(const AudioFormat& format, const char* creator)
{
	if (format.channels != 1 && format.channels != 2)
		lang::throwError(lang::Exception(lang::Format("Unsupported count of channels while creating {0}", creator)));
	if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
		lang::throwError(lang::Exception(lang::Format("Unsupported bits per sample while creating {0}", creator)));
	if (!isAcceptedRate(format.samplesPerSecond))
		lang::throwError(lang::Exception(lang::Format("Unsupported samples per second while creating {0}", creator)));
}

} // audio
