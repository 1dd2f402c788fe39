// The recording counterpart of the audio output: accepts or refuses a format, and records nothing on this platform.
#pragma once

#include "audio/AudioFormat.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace audio
{

class AudioInputImpl;

/**
 * Lets the resources and scripts create, start and stop an input without
 * knowing whether the device records. Valid from construction to
 * destruction; start and stop may come in any order.
 */
class AudioInput : public lang::Object
{
public:
	/** Throws lang::Exception for a format outside the accepted set. */
	explicit AudioInput(const AudioFormat& format);
	~AudioInput() override;

	AudioInput(const AudioInput&) = delete;
	AudioInput& operator=(const AudioInput&) = delete;

	/** Returns true; nothing is started. */
	bool start();
	/** Does nothing. */
	void stop();

	AudioInputImpl* getImpl() const { return m_impl; }

private:
	lang::Ptr<AudioInputImpl> m_impl;
};

} // audio
