// The 16-bit and 8-bit mixing passes: fixed-point gains, integer sums and saturation to the sample range.
#include "audio/AudioMixer.h"

#include "audio/readChannel.h"
#include "lang/Exception.h"

#include <cstdint>
#include <cstring>
#include <exception>

namespace audio
{

namespace
{

const int INT16_LOW = -32768;
const int INT16_HIGH = 32767;
const int UINT8_LOW = 0;
const int UINT8_HIGH = 255;
const int UINT8_SILENCE = 128;

/**
 * The channel's fixed-point gain: volume × unity × track volume in single
 * precision, truncated toward zero. Negative and not-a-number products give
 * 0 and large ones the highest gain, so the sample products can never leave
 * the int range whatever volume a script passes.
 */
int fixedGain(float volume, float unity, float trackVolume)
{
	const float gain = volume * unity * trackVolume;
	if (!(gain > 0.0f))
		return 0;
	if (gain >= static_cast<float>(AudioMixer::MAX_GAIN))
		return AudioMixer::MAX_GAIN;
	return static_cast<int>(gain);
}

inline int sample16At(const unsigned char* p)
{
	return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline int clampTo(int value, int low, int high)
{
	return value < low ? low : (value > high ? high : value);
}

} // namespace

void AudioMixer::preparePass(int bytes, int sums)
{
	if (m_mixBuffer.size() < bytes)
		m_mixBuffer.resize(bytes, 0);
	if (m_accumulator.size() < sums)
		m_accumulator.resize(sums, 0);
	if (sums > 0)
		memset(m_accumulator.m_a, 0, sizeof(int) * static_cast<size_t>(sums));
}

int AudioMixer::readChannelShare(Channel& channel, int bytes)
{
	// One broken clip must not silence the others or end the audio thread.
	try
	{
		return readChannel(*channel.clip, *channel.cursor, channel.loop, channel.stopped, m_mixBuffer.m_a, bytes);
	}
	catch (const lang::Exception&)
	{
	}
	catch (const std::exception&)
	{
	}
	channel.stopped = true;
	return 0;
}

void AudioMixer::mix16(const AudioFormat& format, void* out, int bytes)
{
	const int samples = bytes / 2;
	preparePass(bytes, samples);
	update();

	int* sums = m_accumulator.m_a;
	for (int c = 0; c < m_playingChannels.size(); ++c)
	{
		Channel& channel = m_playingChannels[c];
		if (channel.stopped)
			continue;
		const int gain = fixedGain(channel.volume, static_cast<float>(UNITY_GAIN_16), m_trackVolume[channel.track]);
		const bool monoOnStereo = format.channels == 2 && channel.clip->getChannels() == 1;
		const int request = monoOnStereo ? bytes / 2 : bytes;

		// Read whatever the gain, so a silent channel still moves through its clip and ends.
		const int got = readChannelShare(channel, request);
		if (gain <= 0)
			continue;

		const unsigned char* src = reinterpret_cast<const unsigned char*>(m_mixBuffer.m_a);
		const int count = got / 2;
		if (monoOnStereo)
		{
			for (int i = 0; i < count; ++i)
			{
				const int v = (sample16At(src + 2 * i) * gain) >> GAIN_SHIFT_16;
				sums[2 * i] += v;
				sums[2 * i + 1] += v;
			}
		}
		else
		{
			for (int i = 0; i < count; ++i)
				sums[i] += (sample16At(src + 2 * i) * gain) >> GAIN_SHIFT_16;
		}
	}

	unsigned char* dst = static_cast<unsigned char*>(out);
	for (int i = 0; i < samples; ++i)
	{
		const int v = clampTo(sums[i], INT16_LOW, INT16_HIGH);
		dst[2 * i] = static_cast<unsigned char>(v & 0xff);
		dst[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
	}
}

void AudioMixer::mix8(const AudioFormat& /*format*/, void* out, int bytes)
{
	preparePass(bytes, bytes);
	update();

	int* sums = m_accumulator.m_a;
	for (int c = 0; c < m_playingChannels.size(); ++c)
	{
		Channel& channel = m_playingChannels[c];
		if (channel.stopped)
			continue;
		const int gain = fixedGain(channel.volume, static_cast<float>(UNITY_GAIN_8), m_trackVolume[channel.track]);
		const int got = readChannelShare(channel, bytes);
		if (gain <= 0)
			continue;

		const unsigned char* src = reinterpret_cast<const unsigned char*>(m_mixBuffer.m_a);
		for (int i = 0; i < got; ++i)
			sums[i] += ((src[i] - UINT8_SILENCE) * gain) >> GAIN_SHIFT_8;
	}

	unsigned char* dst = static_cast<unsigned char*>(out);
	for (int i = 0; i < bytes; ++i)
		dst[i] = static_cast<unsigned char>(clampTo(sums[i] + UINT8_SILENCE, UINT8_LOW, UINT8_HIGH));
}

} // audio
