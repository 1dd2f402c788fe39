// The application controller: launch, the frame pump with pause and resume, the frame, and tear-down.
#pragma once

#include "framework/Configuration.h"
#include "lang/Ptr.h"

#include <cstdint>

struct SDL_Window;
class MyEAGLView;
class MyEAGLViewController;

namespace gr
{
class Context;
}
namespace framework
{
class App;
class IphoneOSInterface;
class OSInterface;
}

/**
 * Builds the window, GL view, graphics context, default resource manager and
 * application at launch, runs one frame at a time while the frame pump runs,
 * and tears everything down in order at termination. Everything runs on the
 * main thread: the shell's event loop (framework::runApplication) plays the
 * platform and calls the handlers below.
 *
 * The window's X display is watched from its making to the tear-down
 * (framework::watchWindowDisplay): a window destroyed from outside is not
 * destroyed again, and a lost display terminates there and then.
 *
 * The frame pump is a flag (m_mainLoop): while it is set, each pass of the
 * event loop requests one frame (requestFrame) and runs it (runFrameRequest)
 * after events and queued callbacks; stopping the pump drops a request that is
 * still pending, so frames never overlap and none runs after a stop.
 */
class AppController
{
public:
	/** What launch calls outside the shell; tests replace them with fakes. */
	struct Hooks
	{
		void (*configureApp)(Configuration&, framework::OSInterface*) = nullptr;
		framework::App* (*createApp)(framework::OSInterface*, gr::Context*) = nullptr;
		/** Makes the graphics context (gr::EGL_Context::create by default). */
		gr::Context* (*createContext)(int width, int height, int orientation, void (*present)());
		/** Makes a default resource manager over the context the engine-wide one, and releases it. */
		void (*installResourceManager)(gr::Context*) = nullptr;
		void (*releaseResourceManager)() = nullptr;
		/** The microsecond clock of the frame (lang::currentTimeMicros by default). */
		int64_t (*clock)();

		Hooks();
	};

	explicit AppController(const Hooks& hooks);
	/** Runs the tear-down when terminate has not. */
	~AppController();

	/** The launch steps, in order. Throws what the context, resource manager or game factory throw. */
	void applicationDidFinishLaunching();
	void applicationDidBecomeActive();
	void applicationWillResignActive();
	/** Stops the pump, resets the configuration and tears down. */
	void applicationWillTerminate();

	void startUpdate();
	void stopUpdate();

	/** The pump's request for a frame; nothing while the pump is off. */
	void requestFrame();
	/** Runs the pending request, if any. */
	void runFrameRequest();
	/** One frame; an exception from the application leaves the re-entry guard set and passes on. */
	void update();
	/** Shows the finished frame (the graphics context's present callback lands here). */
	void present();
	/**
	 * The view built its framebuffer again (the window turned or changed its
	 * size): the context sets its viewport again for the framebuffer and turn
	 * it now draws into.
	 */
	void viewLaidOut();

	MyEAGLViewController* getViewController() const { return m_viewController; }
	MyEAGLView* getView() const { return m_contentView; }
	SDL_Window* getWindow() const { return m_window; }
	gr::Context* getContext() const { return m_context; }
	framework::App* getApp() const { return m_app; }
	framework::IphoneOSInterface* getOSInterface() const { return m_os; }
	const Configuration& getConfiguration() const { return m_config; }
	bool isPumpRunning() const { return m_mainLoop; }
	bool isFramePending() const { return m_framePending; }
	bool isActive() const { return m_allowUpdate != 0; }
	/** How many frames have run (the headless run counts them). */
	int64_t getFrameCount() const { return m_frames; }

	/** The controller that launched last (the present callback reaches it through here). */
	static AppController* getShared();

private:
	Hooks m_hooks;
	SDL_Window* m_window;
	MyEAGLView* m_contentView;
	MyEAGLViewController* m_viewController;
	lang::Ptr<gr::Context> m_context;
	bool m_mainLoop;
	bool m_framePending;
	int64_t m_oldtime;
	framework::App* m_app;
	framework::IphoneOSInterface* m_os;
	Configuration m_config;
	char m_allowUpdate;
	bool m_insideUpdate;
	bool m_tornDown;
	int64_t m_frames;
	unsigned m_savedFloatingPointMode;
	bool m_floatingPointModeSet;

	void tearDown();

	AppController(const AppController&) = delete;
	AppController& operator=(const AppController&) = delete;
};
