// The platform side of the audio input: the checked format and nothing else.
#pragma once

#include "audio/AudioFormat.h"
#include "lang/Object.h"

namespace audio
{

class AudioInputImpl : public lang::Object
{
public:
	/** Copies the format and checks it, throwing lang::Exception at the first failing test. */
	explicit AudioInputImpl(const AudioFormat& format);

	const AudioFormat& getFormat() const { return m_format; }

private:
	AudioFormat m_format;
};

} // audio
