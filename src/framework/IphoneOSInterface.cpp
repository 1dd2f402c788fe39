// The shell's platform object: the engine's requests to the platform, answered by the application controller.
#include "framework/IphoneOSInterface.h"

#include "framework/App.h"
#include "framework/AppController.h"
#include "framework/MyEAGLView.h"
#include "gr/Context.h"
#include "pf/PlatformInfo.h"

#include <SDL.h>

namespace framework
{

namespace
{
/** The OS version from which the view takes a content scale factor. */
const float CONTENT_SCALE_VERSION = 4.0f;
} // namespace

IphoneOSInterface::IphoneOSInterface(AppController* controller) :
	m_controller(controller), m_updatesStopped(false)
{
}

IphoneOSInterface::~IphoneOSInterface()
{
}

void IphoneOSInterface::setResolution(int width, int height)
{
	MyEAGLView* view = m_controller->getView();
	// The scale is the asked width over the view's bounds width (640 over 320 gives 2.0). It is
	// set only from OS version 4.0 on, and the framebuffer is then rebuilt at that backing size.
	if (view && pf::PlatformInfo::get().osVersionNumber() >= CONTENT_SCALE_VERSION)
	{
		view->setContentScaleFactor(float(width) / float(view->getBoundsWidth()));
		view->layoutSubviews();
	}
	if (gr::Context* context = m_controller->getContext())
		context->setResolution(width, height);
	if (App* app = App::getInstance())
		app->resolutionChanged();
}

void IphoneOSInterface::setOrientation(int orientation)
{
	gr::Context* context = m_controller->getContext();
	// With no context, the view is turned without comparing.
	if (context && orientation == context->getOrientation())
		return;
	// The view turns and lays out its framebuffer before the context hears of the orientation.
	if (MyEAGLView* view = m_controller->getView())
		view->setDisplayOrientation(orientation);
	if (context)
		context->setOrientation(orientation);
	if (App* app = App::getInstance())
		app->orientationChanged();
}

void IphoneOSInterface::enableIdleTimer(bool enabled)
{
	if (enabled)
		SDL_EnableScreenSaver();
	else
		SDL_DisableScreenSaver();
}

void IphoneOSInterface::resumeUpdates()
{
	// Cleared even when inactive, so a later activation may start the pump.
	m_updatesStopped = false;
	if (m_controller->isActive())
		m_controller->startUpdate();
}

void IphoneOSInterface::pauseUpdates()
{
	m_updatesStopped = true;
	m_controller->stopUpdate();
}

} // framework
