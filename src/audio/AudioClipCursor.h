// One sound's play position in a clip's PCM data.
#pragma once

#include "lang/Object.h"

namespace audio
{

/**
 * Byte offset into a clip's PCM data, 0 when made. Each mixer channel owns
 * one, so a clip can sound on several channels at once, each from its own
 * place. Only the thread that mixes the channel moves it.
 */
class AudioClipCursor : public lang::Object
{
public:
	AudioClipCursor() : m_position(0) {}

	int m_position;
};

} // audio
