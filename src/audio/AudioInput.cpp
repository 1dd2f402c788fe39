// The public audio input over its implementation.
#include "audio/AudioInput.h"

#include "audio/AudioInputImpl.h"

namespace audio
{

AudioInput::AudioInput(const AudioFormat& format) :
	m_impl(new AudioInputImpl(format))
{
}

AudioInput::~AudioInput()
{
}

bool AudioInput::start()
{
	return true;
}

void AudioInput::stop()
{
}

} // audio
