// The channel read shared by the 16-bit and 8-bit mixing passes.
#include "audio/readChannel.h"

#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"

namespace audio
{

int readChannel(AudioClip& clip, AudioClipCursor& cursor, bool loop, RelaxedAtomic<bool>& stopped,
	void* dst, int bytes)
{
	char* out = static_cast<char*>(dst);
	int total = 0;
	while (total < bytes)
	{
		const int from = cursor.m_position;
		const int got = clip.read(out + total, bytes - total, cursor);
		if (got > 0)
		{
			total += got;
			if (!loop)
				return total;
			continue;
		}
		// The end of the clip's data: a looping channel starts over unless it was already at the start.
		if (!loop || from == 0)
		{
			stopped = true;
			return total;
		}
		cursor.m_position = 0;
	}
	return total;
}

} // audio
