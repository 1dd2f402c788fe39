// Filling one mixer channel's share of a mixing pass from its clip, wrapping or ending at the clip's end.
#pragma once

#include "audio/RelaxedAtomic.h"

namespace audio
{

class AudioClip;
class AudioClipCursor;

/**
 * Reads up to bytes bytes of the clip at the cursor into dst and returns the
 * count delivered. A channel that does not loop returns after one read, even
 * a short one, and is marked stopped by the first read that finds the end. A
 * looping channel wraps to the clip's start as often as the request needs;
 * when the clip delivers nothing even from its start (an empty clip) it is
 * marked stopped too, so it can never spin the audio thread.
 */
int readChannel(AudioClip& clip, AudioClipCursor& cursor, bool loop, RelaxedAtomic<bool>& stopped,
	void* dst, int bytes);

} // audio
