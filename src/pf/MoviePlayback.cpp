// One movie playing: decoding ahead, showing each picture when it is due, and ending once.
#include "pf/MoviePlayback.h"

#include "io/RegularFile.h"
#include "pf/MainThreadQueue.h"
#include "pf/MovieScreen.h"
#include "pf/MovieSound.h"
#include "pf/ShellHooks.h"
#include "pf/VideoPlayer.h"

#include <SDL.h>

#include <cstdio>

namespace pf
{

namespace
{
/** Pictures kept decoded ahead of the clock: enough to ride over a slow pass, few enough to stay small. */
const size_t PICTURES_AHEAD = 4;
const size_t MOST_PICTURES_AHEAD = 32;
/** Sound decoded ahead of the clock, so the source does not run dry between passes. */
const double SOUND_SECONDS_AHEAD = 0.5;

/**
 * Whether path is a regular file; a folder, FIFO, socket or device is named
 * on the console. The decoder would wait on a FIFO for ever; this check never waits.
 */
bool isRegularFile(const std::string& path)
{
	FILE* file = io::openRegularFileOrNull(path.c_str());
	if (!file)
		return false;
	fclose(file);
	return true;
}
} // namespace

MoviePlayback::MoviePlayback(const std::string& path, VideoPlayerObserver* observer) :
	m_path(path), m_observer(observer), m_soundSeconds(0.0), m_started(false), m_ended(false), m_leave(false)
{
	SDL_AddEventWatch(&MoviePlayback::watchEvents, this);
}

MoviePlayback::~MoviePlayback()
{
	SDL_DelEventWatch(&MoviePlayback::watchEvents, this);
}

bool MoviePlayback::isLeaveEvent(const SDL_Event& event)
{
	switch (event.type)
	{
	case SDL_KEYDOWN: return event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_FINGERDOWN: return true;
	default: return false;
	}
}

int MoviePlayback::watchEvents(void* playback, SDL_Event* event)
{
	// Seen as the event enters SDL's queue, whoever takes it out later, on whichever thread pumps it.
	if (isLeaveEvent(*event))
		static_cast<MoviePlayback*>(playback)->m_leave.store(true);
	return 1;
}

bool MoviePlayback::start()
{
	m_started = true;
	if (!isRegularFile(m_path))
		return false;
	lang::String error;
	m_decoder = MovieDecoder::create(&error);
	if (!m_decoder)
	{
		fprintf(stderr, "%s: the movie ends at once\n", error.c_str());
		return false;
	}
	if (!m_decoder->open(m_path))
		return false;
	if (m_decoder->hasPicture())
		m_screen.reset(new MovieScreen());
	if (m_decoder->hasSound())
		m_sound.reset(new MovieSound(m_decoder->soundRate(), m_decoder->soundChannels()));
	decodeAhead(0.0);
	m_start = Clock::now();
	return true;
}

void MoviePlayback::decodeAhead(double now)
{
	for (;;)
	{
		const size_t pictures = m_decoder->pictures().size();
		const bool wantPictures = m_decoder->hasPicture() && pictures < PICTURES_AHEAD;
		const bool wantSound = m_decoder->hasSound() && m_soundSeconds < now + SOUND_SECONDS_AHEAD;
		if ((!wantPictures && !wantSound) || pictures >= MOST_PICTURES_AHEAD)
			break;
		const bool more = m_decoder->decodeSome();
		const std::vector<int16_t> sound = m_decoder->takeSound();
		if (!sound.empty())
		{
			m_soundSeconds += double(sound.size()) / m_decoder->soundChannels() / m_decoder->soundRate();
			if (m_sound)
				m_sound->queue(sound);  // without a device it does nothing: the movie plays silent
		}
		if (!more)
			break;
	}
}

void MoviePlayback::showDuePictures(double now)
{
	// Pictures whose time has passed are skipped, so a slow pass does not make the movie fall behind.
	MovieDecoder::Picture due = {0.0, 0, 0, nullptr};
	while (!m_decoder->pictures().empty() && m_decoder->pictures().front().time <= now)
	{
		m_decoder->freePicture(&due);
		due = m_decoder->takePicture();
	}
	if (due.frame && m_screen && m_screen->visible())
	{
		m_decoder->toRGBA(due, &m_rgba);
		m_screen->show(m_rgba.data(), due.width, due.height);
	}
	m_decoder->freePicture(&due);
}

bool MoviePlayback::tick()
{
	if (m_ended)
		return false;
	if (!m_started && !start())
	{
		end();
		return false;
	}
	if (m_leave.load())
	{
		end();
		return false;
	}
	const double now = std::chrono::duration<double>(Clock::now() - m_start).count();
	decodeAhead(now);
	showDuePictures(now);
	// Sound that plays is over when the source has played it all; silent sound when its time has passed.
	const bool soundOver = m_sound && m_sound->audible() ? m_sound->drained() : now >= m_soundSeconds;
	if (m_decoder->finished() && m_decoder->pictures().empty() && soundOver)
	{
		end();
		return false;
	}
	return true;
}

void MoviePlayback::end()
{
	m_ended = true;
	SDL_DelEventWatch(&MoviePlayback::watchEvents, this);
	m_screen.reset();
	m_sound.reset();
	ShellHooks::setStatusBar(ShellHooks::statusBarFor(ShellHooks::orientation()));
	// One task, so no frame runs between the pump's restart and the observer hearing of the end.
	VideoPlayerObserver* observer = m_observer;
	MainThreadQueue::post([observer] {
		ShellHooks::resume();
		if (observer)
			observer->playEnded();
	});
}

} // pf
