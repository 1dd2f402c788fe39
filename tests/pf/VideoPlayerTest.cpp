// The video player: real movies made by ffmpeg play to their end or until left, headless and in a window, ending once.
#include "pf/MainThreadQueue.h"
#include "pf/MovieDecoder.h"
#include "pf/MoviePlayback.h"
#include "pf/MovieSound.h"
#include "pf/PlatformInfo.h"
#include "pf/ShellHooks.h"
#include "pf/VideoPlayer.h"
#include "pf/VideoPlayerImpl.h"

#include "support/ScratchDir.h"
#include "support/NonRegularFiles.h"
#include "support/Tools.h"

#include <GLES/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Counters and records for the shell hooks SetUp installs. Tests reset them before each movie.
int g_paused = 0;
int g_resumed = 0;
int g_orientation = 3;
std::vector<int> g_statusBar;

void countPause() { ++g_paused; }
void countResume() { ++g_resumed; }
int currentOrientation() { return g_orientation; }
void recordStatusBar(int value) { g_statusBar.push_back(value); }

struct CountingObserver : pf::VideoPlayerObserver
{
	int ended = 0;
	// g_resumed as it stood when playEnded ran. 1 means the pump had resumed before the observer
	// heard the end, and -1 means the end never came.
	int resumedBeforeEnd = -1;
	void playEnded() override
	{
		++ended;
		resumedBeforeEnd = g_resumed;
	}
};

/**
 * How long a movie may take to end or to be left, and the playback to let go of the loop: long for the
 * short movies here on a busy machine, short of the long movie's half minute, which leaving must cut.
 */
const int END_LIMIT_SECONDS = 20;

/** Movies made once for the whole program: colour bars with and without sound, sound alone, and a fake. */
class Movies
{
public:
	// A function-local static, so ffmpeg runs once for the whole program and the scratch folder
	// lasts until exit.
	static Movies& get()
	{
		static Movies movies;
		return movies;
	}

	bool made() const { return m_made; }
	std::string bars() const { return m_dir.file("bars.mp4"); }
	std::string barsWithSound() const { return m_dir.file("sound.mp4"); }
	std::string long_() const { return m_dir.file("long.mkv"); }
	std::string notAMovie() const { return m_dir.file("text.mp4"); }
	std::string soundOnly() const { return m_dir.file("tone.m4a"); }

private:
	testsupport::ScratchDir m_dir{"movies"};
	bool m_made = false;

	// The && chain stops at the first failure, leaving m_made false. bars.mp4 is 160x120 at 15
	// frames a second for 0.4 s, which gives 6 pictures. sound.mp4 adds a stereo 440 Hz tone at
	// 22050 Hz. long.mkv runs 30 s. tone.m4a has sound but no picture.
	Movies()
	{
		const std::string quiet = "ffmpeg -nostdin -loglevel error -y ";
		m_made = testsupport::runIn(m_dir.path(),
					 quiet + "-f lavfi -i smptebars=size=160x120:rate=15 -t 0.4 -c:v mpeg4 bars.mp4") == 0 &&
			testsupport::runIn(m_dir.path(),
				quiet + "-f lavfi -i smptebars=size=160x120:rate=15 -f lavfi -i sine=frequency=440:sample_rate=22050 "
						"-t 0.4 -c:v mpeg4 -c:a aac -ac 2 sound.mp4") == 0 &&
			testsupport::runIn(m_dir.path(),
				quiet + "-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=frequency=220:sample_rate=8000 -t 30 -c:v mpeg4 "
						"-c:a pcm_s16le long.mkv") == 0 &&
			testsupport::runIn(m_dir.path(),
				quiet + "-f lavfi -i sine=frequency=440:sample_rate=22050 -t 0.3 -c:a aac tone.m4a") == 0 &&
			testsupport::writeFile(notAMovie(), std::string("this is a text file, not a movie\n"));
	}
};

class VideoPlayerTest : public ::testing::Test
{
protected:
	const pf::PlatformInfo savedInfo = pf::PlatformInfo::get();

	// The modules setting points at ENGINE_MODULE_DIR, where the movie decoder module is found.
	// The events subsystem lets the tests push their own key, click and touch events.
	void SetUp() override
	{
		pf::PlatformInfo info = savedInfo;
		info.setSetting("modules", ENGINE_MODULE_DIR);
		pf::PlatformInfo::set(info);
		REQUIRE_TOOL("ffmpeg");
		ASSERT_TRUE(Movies::get().made()) << "ffmpeg could not make the test movies";
		g_paused = g_resumed = 0;
		// Orientation 3 is the default. statusBarFor turns it into 4, which the end-of-movie
		// checks expect.
		g_orientation = 3;
		g_statusBar.clear();
		pf::ShellHooks hooks;
		hooks.pauseUpdates = &countPause;
		hooks.resumeUpdates = &countResume;
		hooks.contextOrientation = &currentOrientation;
		hooks.setStatusBarOrientation = &recordStatusBar;
		pf::ShellHooks::install(hooks);
		pf::MainThreadQueue::clear();
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
	}
	void TearDown() override
	{
		pf::MainThreadQueue::clear();
		// Installing an empty ShellHooks drops these counters so no later test calls them.
		pf::ShellHooks::install(pf::ShellHooks());
		pf::VideoPlayerImpl::setPresentHook(nullptr);
		SDL_QuitSubSystem(SDL_INIT_EVENTS);
		pf::PlatformInfo::set(savedInfo);
	}

	/** A decoder from the movie module. */
	static std::unique_ptr<pf::MovieDecoder> newDecoder()
	{
		lang::String error;
		std::unique_ptr<pf::MovieDecoder> decoder = pf::MovieDecoder::create(&error);
		// EXPECT rather than ASSERT, because the helper returns a value. Callers check the pointer
		// themselves.
		EXPECT_TRUE(decoder) << error.c_str();
		return decoder;
	}

	/** Runs the shell's loop passes until the playback's ticker and tasks are gone; false when that never happens. */
	bool runUntilEnded()
	{
		// Playback is done once it has no ticker and no queued task left. 20 s bounds the wait, as
		// END_LIMIT_SECONDS explains.
		const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(END_LIMIT_SECONDS);
		while (pf::MainThreadQueue::tickers() > 0 || pf::MainThreadQueue::pending() > 0)
		{
			if (std::chrono::steady_clock::now() > limit)
				return false;
			pass();
		}
		return true;
	}

	static void pass()
	{
		// One pass of a shell loop: pump SDL events, run tickers, run queued tasks. The 2 ms sleep
		// keeps the loop from spinning.
		SDL_PumpEvents();
		pf::MainThreadQueue::tick();
		pf::MainThreadQueue::runPending();
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}

	static void pushKey(SDL_Keycode key)
	{
		SDL_Event event = {};
		event.type = SDL_KEYDOWN;
		event.key.keysym.sym = key;
		SDL_PushEvent(&event);
	}
};

TEST_F(VideoPlayerTest, MoviesPlayToTheirEndAndTellTheObserverOnce)
{
	// A movie with picture only, one with sound, and sound alone all follow the same pause, end,
	// resume and status-bar path.
	for (const std::string& movie : {Movies::get().bars(), Movies::get().barsWithSound(), Movies::get().soundOnly()})
	{
		g_paused = g_resumed = 0;
		g_statusBar.clear();
		CountingObserver observer;
		lang::Ptr<pf::VideoPlayer> player = new pf::VideoPlayer();
		EXPECT_TRUE(player->play(movie.c_str(), &observer));
		EXPECT_EQ(1, g_paused) << "the movie takes the window from the frame pump";
		EXPECT_EQ(0, observer.ended) << "play returns at once";
		ASSERT_TRUE(runUntilEnded()) << movie;
		EXPECT_EQ(1, observer.ended) << movie;
		EXPECT_EQ(1, g_resumed);
		// resumedBeforeEnd is 1 only if resumeUpdates ran before playEnded.
		EXPECT_EQ(1, observer.resumedBeforeEnd) << "the pump runs again when the observer hears the end";
		EXPECT_EQ(std::vector<int>{4}, g_statusBar) << "orientation 3 turns the status bar to landscape left";

		pushKey(SDLK_ESCAPE);  // after the end, leaving changes nothing
		for (int i = 0; i < 5; ++i)
			pass();
		EXPECT_EQ(1, observer.ended);
	}
}

TEST_F(VideoPlayerTest, LeavingEndsTheMovieOnceByEachWayOut)
{
	const struct
	{
		const char* name;
		SDL_EventType type;
		SDL_Keycode key;
	} ways[] = {
		{"Escape", SDL_KEYDOWN, SDLK_ESCAPE},
		{"click", SDL_MOUSEBUTTONDOWN, 0},
		{"touch", SDL_FINGERDOWN, 0},
	};
	for (const auto& way : ways)
	{
		CountingObserver observer;
		// The VideoPlayer is a temporary destroyed at the end of this statement. The passes below
		// show playback carries on through the queue without it.
		pf::VideoPlayer().play(Movies::get().long_().c_str(), &observer);
		for (int i = 0; i < 5; ++i)
			pass();
		EXPECT_EQ(0, observer.ended) << "a half-minute movie still plays";
		SDL_Event other = {};
		other.type = SDL_KEYDOWN;
		other.key.keysym.sym = SDLK_a;
		SDL_PushEvent(&other);
		// The 'a' key is pushed and pumped before the leave event, so a player that left on any
		// key would have ended already.
		pass();
		EXPECT_EQ(0, observer.ended) << "other keys do not leave";

		SDL_Event leave = {};
		leave.type = way.type;
		leave.key.keysym.sym = way.key;
		SDL_PushEvent(&leave);
		// The leave event is pushed twice, so the observer count of 1 shows a second leave is
		// ignored.
		SDL_PushEvent(&leave);
		ASSERT_TRUE(runUntilEnded()) << way.name << " did not end the movie";
		EXPECT_EQ(1, observer.ended) << way.name;
	}
}

TEST_F(VideoPlayerTest, FileThatIsNoMovieEndsAtOnce)
{
	// A text file named .mp4 and a path that does not exist both still make play return true, and
	// both end within two passes.
	for (const std::string& path : {Movies::get().notAMovie(), Movies::get().notAMovie() + ".missing"})
	{
		CountingObserver observer;
		g_orientation = 1;
		g_statusBar.clear();
		EXPECT_TRUE(pf::VideoPlayer().play(path.c_str(), &observer));
		EXPECT_EQ(0, observer.ended) << "not inside play";
		pass();
		pass();
		EXPECT_EQ(1, observer.ended) << path;
		// Orientation 1 turns into 3, as the statusBarFor table checks.
		EXPECT_EQ(std::vector<int>{3}, g_statusBar) << "orientation 1 turns the status bar to landscape right";
		EXPECT_TRUE(runUntilEnded());
	}
}

TEST_F(VideoPlayerTest, WithoutTheDecoderModuleAMovieEndsAtOnceSayingWhatIsMissing)
{
	testsupport::ScratchDir noModules{"nomodules"};
	pf::PlatformInfo info = pf::PlatformInfo::get();
	info.setSetting("modules", noModules.path().c_str());
	pf::PlatformInfo::set(info);

	CountingObserver observer;
	// stderr is captured before play, since the loading failure may be reported at once or during
	// the passes.
	testing::internal::CaptureStderr();
	EXPECT_TRUE(pf::VideoPlayer().play(Movies::get().bars().c_str(), &observer));
	const bool ended = runUntilEnded();
	const std::string said = testing::internal::GetCapturedStderr();
	ASSERT_TRUE(ended);
	EXPECT_EQ(1, observer.ended);
	EXPECT_EQ(1, observer.resumedBeforeEnd) << "the pump runs again, as after any movie";
	// The message names the module's full path in the empty folder, along with the loader's
	// reason.
	EXPECT_NE(std::string::npos, said.find(noModules.file(pf::MOVIE_MODULE))) << said;
	EXPECT_NE(std::string::npos, said.find("No such file")) << said;
}

TEST_F(VideoPlayerTest, WhatIsNoFileInPlaceOfAMovieEndsAtOnceAndIsNamed)
{
	using testsupport::NonRegularFile;
	testsupport::ScratchDir dir{"movie"};
	const NonRegularFile kinds[] = {
		NonRegularFile::FIFO, NonRegularFile::FOLDER, NonRegularFile::SOCKET, NonRegularFile::DEVICE};
	for (NonRegularFile kind : kinds)
	{
		SCOPED_TRACE(testsupport::kindName(kind));
		const std::string path = dir.file(std::string("intro-") + testsupport::kindName(kind) + ".mp4");
		ASSERT_TRUE(testsupport::makeNonRegularFile(kind, path));
		CountingObserver observer;
		testing::internal::CaptureStdout();
		// Nobody writes to the FIFO: a decoder that opened it would stall these passes for ever.
		pf::VideoPlayer().play(path.c_str(), &observer);
		pass();
		pass();
		const std::string printed = testing::internal::GetCapturedStdout();
		EXPECT_EQ(1, observer.ended);
		EXPECT_EQ(g_paused, g_resumed) << "the pump runs again";
		// The player prints to stdout that the path "is a" fifo, folder, socket or device, using
		// testsupport::kindName's word.
		EXPECT_NE(std::string::npos, printed.find(path + " is a " + testsupport::kindName(kind))) << printed;
		EXPECT_TRUE(runUntilEnded());
		// No reader is left on the FIFO after the end, so the decoder never opened it.
		if (kind == NonRegularFile::FIFO)
			EXPECT_FALSE(testsupport::fifoHasReader(path));
	}
}

TEST_F(VideoPlayerTest, NullObserverStillPlaysAndGivesThePumpBack)
{
	// 7 is no known orientation, so statusBarFor gives 1.
	g_orientation = 7;
	pf::VideoPlayer().play(Movies::get().bars().c_str(), nullptr);
	ASSERT_TRUE(runUntilEnded());
	EXPECT_EQ(1, g_paused);
	EXPECT_EQ(1, g_resumed);
	EXPECT_EQ(std::vector<int>{1}, g_statusBar) << "an unknown orientation gives portrait";
}

TEST_F(VideoPlayerTest, StatusBarValueForEachOrientation)
{
	// Pairs of orientation and status-bar value: 0→1, 1→3, 2→2, 3→4, and anything else such as -1
	// or 4 gives 1.
	const int expected[][2] = {{0, 1}, {1, 3}, {2, 2}, {3, 4}, {-1, 1}, {4, 1}};
	for (const auto& e : expected)
		EXPECT_EQ(e[1], pf::ShellHooks::statusBarFor(e[0])) << e[0];
}

/** The last picture the movie presented: its window's width and four of its pixels (RGBA). */
struct Sampled
{
	int presents = 0;
	int width = 0;
	uint8_t centre[4] = {}, leftBar[4] = {}, rightBar[4] = {}, movieLeftEdge[4] = {};
};
// A global, because the present hook is a plain function pointer with no place for the test's own
// state.
Sampled g_sampled;

void pixelAt(int x, int y, uint8_t (&rgba)[4])
{
	// GL counts y from the bottom row. Every sample here uses the middle or the upper part of the
	// picture.
	glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// With the 320x120 window the movie is 160 wide, so its half-width is 80 = 120*4/6. That puts
// leftBar at x 10 and rightBar at x 310 inside the black bars, movieLeftEdge at x 84, y 90 just
// inside the movie, and centre at 160,60.
void samplePresented(int width, int height)
{
	++g_sampled.presents;
	g_sampled.width = width;
	pixelAt(10, height / 2, g_sampled.leftBar);
	pixelAt(width - 10, height / 2, g_sampled.rightBar);
	pixelAt(width / 2 - height * 4 / 6 + 4, height * 3 / 4, g_sampled.movieLeftEdge);
	pixelAt(width / 2, height / 2, g_sampled.centre);
}

/** Whether a sampled pixel is black, naming its colour either way so a failure shows what was drawn. */
::testing::AssertionResult isBlack(const uint8_t (&p)[4])
{
	::testing::AssertionResult result =
		p[0] < 8 && p[1] < 8 && p[2] < 8 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
	// The thresholds allow up to 7 in each channel, so near-black still counts as black.
	return result << "the pixel is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
}

/** What a movie played over a game's GL context in a window showed and left behind. */
struct WindowRun
{
	// A fixed array, not std::string, because the whole struct is sent through a pipe as raw
	// bytes.
	char failure[256] = {};  // why the window or a context could not be made; empty when they were
	bool ended = false;
	int observerEnded = 0;
	bool gameContextBack = false;
	GLfloat clearBlue = 0.f;
	Sampled sampled;
};

/** Plays the bars movie in a hidden 320x120 window whose game context clears to blue. */
WindowRun playInAWindow(const std::function<bool()>& runUntilEnded)
{
	WindowRun run;
	// Records which step failed along with SDL's error, and gives back run with its other fields
	// still at their defaults.
	const auto fail = [&run](const char* what) {
		snprintf(run.failure, sizeof(run.failure), "%s: %s", what, SDL_GetError());
		return run;
	};
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0)
		return fail("video");
	// An OpenGL ES 1.1 context, the kind the game's own context uses.
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_Window* window = SDL_CreateWindow("movie", 0, 0, 320, 120, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	if (!window)
		return fail("window");
	SDL_GLContext game = SDL_GL_CreateContext(window);
	if (!game)
		return fail("game context");
	glClearColor(0.f, 0.f, 1.f, 1.f);  // the game's own state, which the movie must leave alone

	pf::VideoPlayerImpl::setPresentHook(&samplePresented);
	CountingObserver observer;
	pf::VideoPlayer().play(Movies::get().bars().c_str(), &observer);
	run.ended = runUntilEnded();
	run.observerEnded = observer.ended;
	run.sampled = g_sampled;

	// Blue should read 1 again, which shows the movie did not leave its own clear colour in the
	// game's context.
	GLfloat clear[4] = {0, 0, 0, 0};
	glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
	run.clearBlue = clear[2];
	// The movie drew with some context, but the game's context must be the current one once
	// playback has ended.
	run.gameContextBack = SDL_GL_GetCurrentContext() == game;
	SDL_GL_DeleteContext(game);
	SDL_DestroyWindow(window);
	return run;
}

/**
 * Runs playInAWindow in a child process, which sends what it saw and leaves
 * with _exit: what the GL driver and the libraries SDL loads keep until exit
 * is theirs, and it cannot fail this test, whose every check is made here.
 */
::testing::AssertionResult playInAWindowOfAChild(const std::function<bool()>& runUntilEnded, WindowRun* run)
{
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return ::testing::AssertionFailure() << "no pipe";
	const pid_t child = fork();
	if (child == 0)
	{
		close(pipeEnds[0]);
		const WindowRun seen = playInAWindow(runUntilEnded);
		// Exactly sizeof(WindowRun) bytes must go through, or the child exits with 1.
		const bool sent = write(pipeEnds[1], &seen, sizeof(seen)) == static_cast<ssize_t>(sizeof(seen));
		_exit(sent ? 0 : 1);
	}
	// With the write end closed here, read sees the end of the pipe if the child dies without
	// writing, and got becomes false.
	close(pipeEnds[1]);
	// The child's own limit on playing is runUntilEnded's; a child stuck before it is stopped at the ctest limit.
	const bool got = child > 0 && read(pipeEnds[0], run, sizeof(*run)) == static_cast<ssize_t>(sizeof(*run));
	close(pipeEnds[0]);
	int status = 0;
	// waitpid both reaps the child and gives the status used in the failure message. A negative
	// child means fork failed.
	if (child < 0 || waitpid(child, &status, 0) != child)
		return ::testing::AssertionFailure() << "no child process";
	if (!got)
		return ::testing::AssertionFailure() << "the child sent nothing; it ended with "
			<< (WIFSIGNALED(status) ? "signal " : "status ")
			<< (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
	return ::testing::AssertionSuccess();
}

TEST_F(VideoPlayerTest, InAWindowThePictureIsDrawnAspectFitOnBlack)
{
	WindowRun run;
	ASSERT_TRUE(playInAWindowOfAChild([this] { return runUntilEnded(); }, &run));
	ASSERT_STREQ("", run.failure);
	ASSERT_TRUE(run.ended);
	EXPECT_EQ(1, run.observerEnded);
	EXPECT_TRUE(run.gameContextBack);
	EXPECT_EQ(1.f, run.clearBlue) << "the game's context kept its state";
	const Sampled& sampled = run.sampled;
	// 0.4 s at 15 frames a second is 6 pictures, so at least 2 presents are expected.
	ASSERT_GE(sampled.presents, 2) << "a 0.4 s movie at 15 frames a second shows several pictures";
	// The window was made 320 wide, and the hook must have been given that width.
	EXPECT_EQ(320, sampled.width);
	// 160x120 into 320x120: 160 wide in the middle, black bars of 80 on each side.
	EXPECT_TRUE(isBlack(sampled.leftBar));
	EXPECT_TRUE(isBlack(sampled.rightBar));
	EXPECT_FALSE(isBlack(sampled.movieLeftEdge)) << "the bars' light grey first column";
	EXPECT_FALSE(isBlack(sampled.centre));
}

TEST_F(VideoPlayerTest, DecoderGivesEveryPictureInTimeAndTheWholeSound)
{
	const std::unique_ptr<pf::MovieDecoder> made = newDecoder();
	ASSERT_TRUE(made);
	pf::MovieDecoder& decoder = *made;
	ASSERT_TRUE(decoder.open(Movies::get().barsWithSound()));
	EXPECT_TRUE(decoder.hasPicture());
	EXPECT_TRUE(decoder.hasSound());
	EXPECT_EQ(160, decoder.width());
	EXPECT_EQ(120, decoder.height());
	EXPECT_EQ(22050, decoder.soundRate());
	EXPECT_EQ(2, decoder.soundChannels());

	std::vector<double> times;
	size_t samples = 0;
	std::vector<uint8_t> rgba;
	// decodeSome turns false at the end of the file, but pictures it already decoded may still be
	// waiting, so the loop goes on until those are taken too.
	while (decoder.decodeSome() || !decoder.pictures().empty())
	{
		samples += decoder.takeSound().size();
		while (!decoder.pictures().empty())
		{
			pf::MovieDecoder::Picture p = decoder.takePicture();
			times.push_back(p.time);
			if (times.size() == 1)
			{
				EXPECT_EQ(160, p.width);
				EXPECT_EQ(120, p.height);
				// Only the first picture is converted. Its red value at row 60, column 4 is
				// checked below.
				decoder.toRGBA(p, &rgba);
			}
			// Each picture is freed as soon as it has been looked at.
			decoder.freePicture(&p);
		}
	}
	// Takes the sound the last decodeSome left behind.
	samples += decoder.takeSound().size();
	EXPECT_TRUE(decoder.finished());
	ASSERT_EQ(6u, times.size()) << "0.4 s at 15 pictures a second";
	// Picture i should fall at i/15 s, for example 0, 0.0667, 0.1333 … 0.3333 for the 6 pictures.
	for (size_t i = 0; i < times.size(); ++i)
		EXPECT_NEAR(i / 15.0, times[i], 1e-3) << "picture " << i;
	// 0.4 s of stereo, give or take the encoder's lead-in and last block.
	EXPECT_NEAR(0.4 * 22050 * 2, static_cast<double>(samples), 2 * 2048.0 * 2);
	// 160 × 120 pixels × 4 bytes = 76800.
	ASSERT_EQ(160u * 120u * 4u, rgba.size());
	// (60*160 + 4)*4 is the red byte of row 60, column 4, inside the light grey first bar.
	EXPECT_GT(rgba[(60 * 160 + 4) * 4], 150) << "the bars start with light grey";
}

TEST_F(VideoPlayerTest, DecoderRefusesWhatIsNoMovie)
{
	// A text file, a missing path and a movie without sound: the first two fail to open, and the
	// third opens but reports no sound.
	const std::unique_ptr<pf::MovieDecoder> text = newDecoder(), missing = newDecoder(), silent = newDecoder();
	ASSERT_TRUE(text && missing && silent);
	EXPECT_FALSE(text->open(Movies::get().notAMovie()));
	EXPECT_FALSE(missing->open(Movies::get().notAMovie() + ".missing"));
	ASSERT_TRUE(silent->open(Movies::get().bars()));
	EXPECT_FALSE(silent->hasSound());
}

TEST_F(VideoPlayerTest, SoundPlaysWhatIsQueuedThenDrains)
{
	// 8000 Hz mono, so each 800-sample block is 0.1 s and the two together are 0.2 s.
	pf::MovieSound sound(8000, 1);
	// With no OpenAL device there is nothing to drain, so the test is skipped rather than failed.
	if (!sound.audible())
		GTEST_SKIP() << "no OpenAL device opens here";
	sound.queue(std::vector<int16_t>(800, 1000));
	sound.queue(std::vector<int16_t>(800, -1000));
	EXPECT_FALSE(sound.drained()) << "0.2 s queued";
	const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	// Waits up to 5 s, well past the 0.2 s queued, for the source to play out.
	while (!sound.drained() && std::chrono::steady_clock::now() < limit)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_TRUE(sound.drained());
	// A further 80 samples queued after draining must make the source report not drained again.
	sound.queue(std::vector<int16_t>(80, 0));
	EXPECT_FALSE(sound.drained()) << "a drained source starts again with more sound";
}

TEST_F(VideoPlayerTest, LeaveEventsAreEscapeBackClickAndTouch)
{
	SDL_Event e = {};
	const struct
	{
		Uint32 type;
		SDL_Keycode key;
		bool leaves;
	} cases[] = {
		{SDL_KEYDOWN, SDLK_ESCAPE, true}, {SDL_KEYDOWN, SDLK_AC_BACK, true}, {SDL_KEYUP, SDLK_ESCAPE, false},
		{SDL_KEYDOWN, SDLK_SPACE, false}, {SDL_MOUSEBUTTONDOWN, 0, true}, {SDL_MOUSEBUTTONUP, 0, false},
		{SDL_MOUSEMOTION, 0, false}, {SDL_FINGERDOWN, 0, true}, {SDL_FINGERMOTION, 0, false},
	};
	// Only these leave: a key press of Escape or AC_BACK, a mouse button press, or a finger
	// touching down. Key releases, other keys, button releases and motion do not.
	for (const auto& c : cases)
	{
		e = SDL_Event();
		e.type = c.type;
		e.key.keysym.sym = c.key;
		EXPECT_EQ(c.leaves, pf::MoviePlayback::isLeaveEvent(e)) << "type " << c.type << " key " << c.key;
	}
}

} // namespace
