// Accepting the audio input's format.
#include "audio/AudioInputImpl.h"

namespace audio
{

AudioInputImpl::AudioInputImpl(const AudioFormat& format) :
	m_format(format)
{
	checkAudioFormat(format, "AudioInput");
}

} // audio
