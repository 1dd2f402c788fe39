// The application controller: launch, the frame pump with pause and resume, the frame, and tear-down.
#include "framework/AppController.h"

#include "audio/AudioSessionStandIn.h"
#include "audio/SoundDeviceProbe.h"
#include "framework/App.h"
#include "framework/DisplayLoss.h"
#include "framework/FloatingPointMode.h"
#include "framework/IphoneOSInterface.h"
#include "framework/MyEAGLView.h"
#include "framework/MyEAGLViewController.h"
#include "framework/ShellLoop.h"
#include "gr/EGL_Context.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/currentTimeMicros.h"
#include "pf/AccelerometerImpl.h"
#include "pf/LocalNotificationsImpl.h"
#include "pf/PlatformInfo.h"
#include "pf/ShellHooks.h"

#include <SDL.h>

#include <cstdio>

namespace
{
/** The orientation the shell asks for before the game's configure hook (landscape, home button right). */
const int LAUNCH_ORIENTATION = 3;
/** From this OS version the context gets the screen's size in pixels rather than points. */
const double PIXEL_SCREEN_SIZE_VERSION = 3.2;
/** A frame never sees more than this many seconds pass, however long the stall before it. */
const float MAX_FRAME_SECONDS = 0.1f;
/** Accelerometer samples a second. */
const float ACCELEROMETER_RATE = 30.0f;

AppController* s_shared = nullptr;
/**
 * The GL view a lost display leaves to the process's end (its release would reach the lost display). Held
 * here, it stays reachable to the end, so the leak check at the display-loss exit never reports it,
 * whatever copies of its address the stacks still happen to hold. Volatile: nothing reads it, and an
 * optimising build would otherwise drop the store and the variable with it.
 */
MyEAGLView* volatile s_viewLeftToProcessEnd = nullptr;

gr::Context* createEGLContext(int width, int height, int orientation, void (*present)())
{
	return gr::EGL_Context::create(width, height, orientation, present);
}

void presentCallback()
{
	if (AppController* controller = AppController::getShared())
		controller->present();
}

// What the platform services below the shell ask of it (pf::ShellHooks).
void pauseForService()
{
	if (AppController* controller = AppController::getShared())
	{
		if (framework::IphoneOSInterface* os = controller->getOSInterface())
			os->pauseUpdates();
	}
}

void resumeForService()
{
	if (AppController* controller = AppController::getShared())
	{
		if (framework::IphoneOSInterface* os = controller->getOSInterface())
			os->resumeUpdates();
	}
}

int contextOrientation()
{
	const AppController* controller = AppController::getShared();
	return controller && controller->getContext() ? controller->getContext()->getOrientation() : LAUNCH_ORIENTATION;
}

/** The window's display went away inside Xlib (DisplayLoss.h): the game ends as on a quit, there and then. */
void terminateWithoutDisplay()
{
	try
	{
		if (AppController* controller = AppController::getShared())
			controller->applicationWillTerminate();
	}
	catch (...)
	{
		framework::printCurrentException();
	}
}

void turnStatusBar(int statusBarOrientation)
{
	AppController* controller = AppController::getShared();
	if (!controller || !controller->getView())
		return;
	for (int orientation = 0; orientation < 4; ++orientation)
	{
		if (pf::ShellHooks::statusBarFor(orientation) == statusBarOrientation)
			controller->getView()->setDisplayOrientation(orientation);
	}
	controller->viewLaidOut();
}
} // namespace

AppController::Hooks::Hooks() : createContext(createEGLContext), clock(lang::currentTimeMicros)
{
}

AppController::AppController(const Hooks& hooks) :
	m_hooks(hooks),
	m_window(nullptr),
	m_contentView(nullptr),
	m_viewController(nullptr),
	m_mainLoop(false),
	m_framePending(false),
	m_oldtime(0),
	m_app(nullptr),
	m_os(nullptr),
	m_allowUpdate(0),
	m_insideUpdate(false),
	m_tornDown(false),
	m_frames(0),
	m_savedFloatingPointMode(0),
	m_floatingPointModeSet(false)
{
}

AppController::~AppController()
{
	tearDown();
}

AppController* AppController::getShared()
{
	return s_shared;
}

void AppController::applicationDidFinishLaunching()
{
	s_shared = this;
	m_savedFloatingPointMode = framework::setHandsetFloatingPointMode();
	m_floatingPointModeSet = true;
	m_mainLoop = false;
	m_allowUpdate = 1;
	m_insideUpdate = false;
	// The audio output activates the session when it starts.
	audio::AudioSession::setActive(false);
	// A desktop window has no status bar to hide.
	const pf::PlatformInfo& platform = pf::PlatformInfo::get();
	const int boundsWidth = platform.screenWidth;
	const int boundsHeight = platform.screenHeight;
	m_os = new framework::IphoneOSInterface(this);
	pf::ShellHooks serviceHooks;
	serviceHooks.pauseUpdates = pauseForService;
	serviceHooks.resumeUpdates = resumeForService;
	serviceHooks.contextOrientation = contextOrientation;
	serviceHooks.setStatusBarOrientation = turnStatusBar;
	serviceHooks.windowCanSwap = framework::maySwap;
	serviceHooks.soundDeviceFound = audio::SoundDeviceProbe::found;
	pf::ShellHooks::install(serviceHooks);

	if (!platform.ensureDocumentsFolder())
		fprintf(stderr, "Cannot create the documents folder %s: the player's files will not be saved\n",
			platform.documentsPath.c_str());
	io::AppDataInputStream::setAppDataPath(platform.documentsPath);
	io::AppDataOutputStream::setAppDataPath(platform.documentsPath);
	// The schedule and the icon's badge live in the documents folder here, so the launch's badge step
	// comes once that folder is known: the notifications that fell due while closed set the badge, and
	// launching takes one off it.
	pf::LocalNotificationsImpl::launch();
	const int badge = pf::LocalNotificationsImpl::badgeNumber();
	if (badge > 0)
		pf::LocalNotificationsImpl::setBadgeNumber(badge - 1);
	// Samples reach the engine through the main-thread queue, turned by the context's orientation.
	pf::AccelerometerImpl::startUpdates(1.0f / ACCELEROMETER_RATE);
	m_os->setBundlePath(platform.bundlePath);

	m_config.width = boundsWidth;
	m_config.height = boundsHeight;
	m_config.orientation = LAUNCH_ORIENTATION;
	if (m_hooks.configureApp)
		m_hooks.configureApp(m_config, m_os);

	// Made at the configured orientation's size at once: an offscreen window cannot change its size later.
	// Resizable, or SDL holds it at this size and a window manager lets the player neither enlarge,
	// maximise nor fill the screen with it; the view sets how small it may be made.
	int windowWidth, windowHeight;
	MyEAGLView::windowSize(boundsWidth, boundsHeight, platform.screenScale, m_config.orientation, windowWidth,
		windowHeight);
	MyEAGLView::prepareWindowAttributes(m_config.bits, m_config.depthbuffer);
	const lang::String title = m_config.name.length() > 0 ? m_config.name : lang::String(pf::PlatformInfo::APP_NAME);
	m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
		windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
	if (!m_window)
		throw lang::Exception(lang::Format("Cannot make the window: {0}", SDL_GetError()));
	framework::watchWindowDisplay(m_window, terminateWithoutDisplay);
	m_contentView = new MyEAGLView(m_window, boundsWidth, boundsHeight, m_config.bits, m_config.depthbuffer);
	m_viewController = new MyEAGLViewController(m_contentView);
	// Turned first, so that the first layout builds the framebuffer for the window as it shows the frame.
	m_contentView->setDisplayOrientation(m_config.orientation);
	// Adding the view to the window lays it out, which builds its framebuffer.
	m_contentView->layoutSubviews();

	// The screen's own size, whatever the configure hook made of the record's.
	m_context = m_hooks.createContext(boundsWidth, boundsHeight, m_config.orientation, presentCallback);
	m_viewController->setVx3dContext(m_context);
	if (double(platform.osVersionNumber()) >= PIXEL_SCREEN_SIZE_VERSION)
		m_context->setScreenSize(boundsWidth * platform.screenScale, boundsHeight * platform.screenScale);
	else
		m_context->setScreenSize(boundsWidth, boundsHeight);
	SDL_ShowWindow(m_window);
	SDL_RaiseWindow(m_window);

	if (m_hooks.installResourceManager)
		m_hooks.installResourceManager(m_context);
	if (m_hooks.createApp)
		m_app = m_hooks.createApp(m_os, m_context);
	// The frame pump starts when the application becomes active.
}

void AppController::applicationDidBecomeActive()
{
	m_allowUpdate = 1;
	m_oldtime = m_hooks.clock();
	if (!m_os || !m_os->areUpdatesStopped())
		startUpdate();
}

void AppController::applicationWillResignActive()
{
	m_allowUpdate = 0;
	if (!m_os || !m_os->areUpdatesStopped())
		stopUpdate();
}

void AppController::applicationWillTerminate()
{
	lang::printDebug("applicationWillTerminate\n");
	m_allowUpdate = 0;
	if (!m_os || !m_os->areUpdatesStopped())
		stopUpdate();
	m_config.reset();
	tearDown();
}

void AppController::startUpdate()
{
	if (m_viewController)
		m_viewController->resetTouches();
	if (m_app)
	{
		m_app->activate(true);
		m_app->activateAudio(true);
	}
	m_mainLoop = true;
}

void AppController::stopUpdate()
{
	m_framePending = false;
	if (m_viewController)
		m_viewController->resetTouches();
	m_mainLoop = false;
	if (m_app)
	{
		m_app->activate(false);
		m_app->activateAudio(false);
	}
}

void AppController::requestFrame()
{
	if (m_mainLoop)
		m_framePending = true;
}

void AppController::runFrameRequest()
{
	if (!m_framePending)
		return;
	m_framePending = false;
	update();
}

void AppController::update()
{
	if (m_insideUpdate)
		return;
	// A request that was queued before the pump stopped runs no frame.
	if (!m_mainLoop)
		return;
	m_insideUpdate = true;
	const int64_t now = m_hooks.clock();
	float dt = static_cast<float>(now - m_oldtime) * 1e-6f;
	m_oldtime = now;
	if (m_context && m_context->isReady())
	{
		if (dt > MAX_FRAME_SECONDS)
			dt = MAX_FRAME_SECONDS;
		if (dt < 0.0f)
			dt = 0.0f;
		m_context->setTime(m_context->getTime() + dt);
		// Other GL users in the process (the web view's toolkit) may have made their context current.
		if (m_contentView)
			m_contentView->makeCurrent();
		if (m_app)
		{
			// The guard stays set on the way out: no frame runs after one that failed.
			try
			{
				m_app->update(dt, m_context);
			}
			catch (const lang::Exception& e)
			{
				lang::printDebug("Exception from game: %s\n", e.getMessage().format().c_str());
				throw;
			}
			catch (...)
			{
				lang::printDebug("Unknown exception from game!\n");
				throw;
			}
		}
		++m_frames;
	}
	m_insideUpdate = false;
}

void AppController::present()
{
	if (m_contentView)
		m_contentView->present();
}

void AppController::viewLaidOut()
{
	if (m_context)
		m_context->setViewport(m_context->getViewport());
}

void AppController::tearDown()
{
	if (m_tornDown)
		return;
	m_tornDown = true;
	m_mainLoop = false;
	// No sample or service call reaches a shell that is going.
	pf::AccelerometerImpl::stopUpdates();
	pf::LocalNotificationsImpl::stop();
	pf::ShellHooks::install(pf::ShellHooks());
	m_framePending = false;
	if (m_app)
	{
		// Deletes the application (which saves the player's settings) and clears the data folders.
		framework::App::shutdown();
		m_app = nullptr;
	}
	// Also without an application (its factory failed): the manager and context go before the GL view.
	if (m_hooks.releaseResourceManager)
		m_hooks.releaseResourceManager();
	if (m_viewController)
		m_viewController->setVx3dContext(nullptr);
	m_context = nullptr;
	delete m_os;
	m_os = nullptr;
	delete m_viewController;
	m_viewController = nullptr;
	// On a lost display the GL view and the window are left to the process's end, and a window destroyed
	// from outside is not destroyed again (DisplayLoss.h).
	if (framework::displayLost())
		s_viewLeftToProcessEnd = m_contentView;
	else
		delete m_contentView;
	m_contentView = nullptr;
	if (m_window && !framework::windowGone())
		SDL_DestroyWindow(m_window);
	if (m_window)
		framework::stopWatchingWindowDisplay();
	m_window = nullptr;
	if (s_shared == this)
		s_shared = nullptr;
	// The thread gets its own mode back once the application is gone (tests launch many in one process).
	if (m_floatingPointModeSet)
		framework::restoreFloatingPointMode(m_savedFloatingPointMode);
	m_floatingPointModeSet = false;
}
