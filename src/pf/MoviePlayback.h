// One movie playing: decoding ahead, showing each picture when it is due, and ending once.
#pragma once

#include "pf/MovieDecoder.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace pf
{

class MovieScreen;
class MovieSound;
class VideoPlayerObserver;

/**
 * Lives in a ticker of the main-thread queue from start to end. The end
 * comes at the end of the stream, when the player presses Escape or taps
 * (the way out of full screen), or at the first pass for a file that cannot
 * be played or when the decoder module cannot be loaded (the reason is
 * printed); whichever comes first is handled, once.
 */
class MoviePlayback
{
public:
	MoviePlayback(const std::string& path, VideoPlayerObserver* observer);
	~MoviePlayback();
	MoviePlayback(const MoviePlayback&) = delete;
	MoviePlayback& operator=(const MoviePlayback&) = delete;

	/** One pass of the shell's loop; false once the playback has ended. */
	bool tick();

	/** Whether an input event leaves the movie: Escape, the back key, a click or a touch. */
	static bool isLeaveEvent(const SDL_Event& event);

private:
	typedef std::chrono::steady_clock Clock;

	std::string m_path;
	VideoPlayerObserver* m_observer;
	/** Made when the playback starts: opening the decoder module waits until a movie is asked for. */
	std::unique_ptr<MovieDecoder> m_decoder;
	std::unique_ptr<MovieScreen> m_screen;
	std::unique_ptr<MovieSound> m_sound;
	std::vector<uint8_t> m_rgba;
	Clock::time_point m_start;
	/** Seconds of sound decoded so far. */
	double m_soundSeconds;
	bool m_started;
	bool m_ended;
	std::atomic<bool> m_leave;

	bool start();
	/** Decodes until the pictures and the sound are far enough ahead of now (seconds from the start). */
	void decodeAhead(double now);
	void showDuePictures(double now);
	void end();
	static int watchEvents(void* playback, SDL_Event* event);
};

} // pf
