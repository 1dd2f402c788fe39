// Turns the platform's touches into the application's touch events, pointer moves and the "LBUTTON" key.
#include "framework/MyEAGLViewController.h"

#include "framework/App.h"
#include "framework/MyEAGLView.h"
#include "gr/Context.h"
#include "pf/PlatformInfo.h"

using framework::App;
using framework::TouchEvent;

const intptr_t MyEAGLViewController::NO_TOUCH = INTPTR_MIN;

namespace
{
/** The OS version from which the view has a content scale factor. */
const float CONTENT_SCALE_VERSION = 4.0f;
} // namespace

MyEAGLViewController::MyEAGLViewController(MyEAGLView* view) :
	m_view(view),
	m_grContext(nullptr),
	m_contentScaleFactorSupported(pf::PlatformInfo::get().osVersionNumber() >= CONTENT_SCALE_VERSION),
	m_singleTouch(NO_TOUCH)
{
}

void MyEAGLViewController::toLogical(const Touch& touch, int& x, int& y)
{
	const float scale = (m_contentScaleFactorSupported && m_view) ? m_view->getContentScaleFactor() : 1.0f;
	x = static_cast<int>(touch.x * scale);
	y = static_cast<int>(touch.y * scale);
	if (m_grContext)
		m_grContext->toLogicalCoordinates(x, y);
}

void MyEAGLViewController::touchesBegan(const Touch* touches, int count)
{
	App* app = App::getInstance();
	if (!app)
		return;
	for (int i = 0; i < count; ++i)
	{
		int x, y;
		toLogical(touches[i], x, y);
		app->touchBegan(TouchEvent(touches[i].identity, x, y));
		if (m_singleTouch != NO_TOUCH)
			continue;
		m_singleTouch = touches[i].identity;
		app->mouseMove(x, y);
		if (!app->isKeyDown(App::KEY_LBUTTON))
		{
			app->keyDown(App::KEY_LBUTTON);
			app->setKeyState(App::KEY_LBUTTON, true);
		}
	}
}

void MyEAGLViewController::touchesMoved(const Touch* touches, int count)
{
	App* app = App::getInstance();
	if (!app)
		return;
	for (int i = 0; i < count; ++i)
	{
		int x, y;
		toLogical(touches[i], x, y);
		app->touchMoved(TouchEvent(touches[i].identity, x, y));
		if (touches[i].identity != m_singleTouch)
			continue;
		app->mouseMove(x, y);
		// The key comes back after an activation cleared it while the finger stayed down.
		if (!app->isKeyDown(App::KEY_LBUTTON))
		{
			app->keyDown(App::KEY_LBUTTON);
			app->setKeyState(App::KEY_LBUTTON, true);
		}
	}
}

void MyEAGLViewController::touchesEnded(const Touch* touches, int count)
{
	App* app = App::getInstance();
	if (!app)
		return;
	for (int i = 0; i < count; ++i)
	{
		int x, y;
		toLogical(touches[i], x, y);
		app->touchEnded(TouchEvent(touches[i].identity, x, y));
		if (touches[i].identity != m_singleTouch)
			continue;
		m_singleTouch = NO_TOUCH;
		app->mouseMove(x, y);
		if (app->isKeyDown(App::KEY_LBUTTON))
		{
			app->keyUp(App::KEY_LBUTTON);
			app->setKeyState(App::KEY_LBUTTON, false);
		}
	}
}

void MyEAGLViewController::touchesCancelled(const Touch* touches, int count)
{
	touchesEnded(touches, count);
}
