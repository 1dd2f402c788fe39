// Start and shutdown of the MP3 decoding library, counted over the MP3 readers that exist.
#pragma once

namespace audio
{

/**
 * The library is started when the first MP3 reader begins its set-up and shut
 * down when the last one goes. Readers may be released on an audio thread
 * (a channel dropping the last reference to its clip), so the count is locked.
 */
class Mpg123Library
{
public:
	/** Counts one more user; the first starts the library. Returns the start's result (0 for success). */
	static int acquire();

	/** Counts one user less; the last shuts the library down. */
	static void release();

	/** The users counted now. */
	static int getUserCount();
};

} // audio
