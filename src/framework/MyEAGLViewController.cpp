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

namespace
{
/** Holds key 57 down for the pointer finger, unless it already is. */
void pressButton(App& app)
{
	if (!app.isKeyDown(App::KEY_LBUTTON))
	{
		app.keyDown(App::KEY_LBUTTON);
		app.setKeyState(App::KEY_LBUTTON, true);
	}
}
} // namespace

template <class Handler>
void MyEAGLViewController::eachTouch(const Touch* touches, int count, Handler handle)
{
	App* app = App::getInstance();
	if (!app)
		return;
	for (int i = 0; i < count; ++i)
	{
		int x, y;
		toLogical(touches[i], x, y);
		handle(*app, TouchEvent(touches[i].identity, x, y));
	}
}

void MyEAGLViewController::touchesBegan(const Touch* touches, int count)
{
	eachTouch(touches, count, [this](App& app, const TouchEvent& touch) {
		app.touchBegan(touch);
		if (m_singleTouch != NO_TOUCH)
			return;
		m_singleTouch = touch.id;
		app.mouseMove(touch.x, touch.y);
		pressButton(app);
	});
}

void MyEAGLViewController::touchesMoved(const Touch* touches, int count)
{
	eachTouch(touches, count, [this](App& app, const TouchEvent& touch) {
		app.touchMoved(touch);
		if (touch.id != m_singleTouch)
			return;
		app.mouseMove(touch.x, touch.y);
		// The key comes back after an activation cleared it while the finger stayed down.
		pressButton(app);
	});
}

void MyEAGLViewController::touchesEnded(const Touch* touches, int count)
{
	eachTouch(touches, count, [this](App& app, const TouchEvent& touch) {
		app.touchEnded(touch);
		if (touch.id != m_singleTouch)
			return;
		m_singleTouch = NO_TOUCH;
		app.mouseMove(touch.x, touch.y);
		if (app.isKeyDown(App::KEY_LBUTTON))
		{
			app.keyUp(App::KEY_LBUTTON);
			app.setKeyState(App::KEY_LBUTTON, false);
		}
	});
}

void MyEAGLViewController::touchesCancelled(const Touch* touches, int count)
{
	touchesEnded(touches, count);
}
