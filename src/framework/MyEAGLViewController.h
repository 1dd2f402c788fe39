// Turns the platform's touches into the application's touch events, pointer moves and the "LBUTTON" key.
#pragma once

#include <cstdint>

namespace gr
{
class Context;
}

class MyEAGLView;

/**
 * Receives touches in points of the portrait screen, scales them to pixels
 * (the view's content scale factor from OS version 4.0 on), maps them to the
 * context's logical screen and hands them to the current application. The
 * first finger down is the pointer finger: it moves the pointer and holds
 * key 57 ("LBUTTON") down until it lifts.
 */
class MyEAGLViewController
{
public:
	/** One platform touch: a stable identity per finger and its position in portrait points. */
	struct Touch
	{
		intptr_t identity;
		float x;
		float y;
	};

	/** No pointer finger; the scale factor is used from OS version 4.0 on. */
	explicit MyEAGLViewController(MyEAGLView* view);

	/** The engine's context, not counted (the controller's owner keeps it alive). */
	void setVx3dContext(gr::Context* context) { m_grContext = context; }
	/** Forgets the pointer finger without a key-up. */
	void resetTouches() { m_singleTouch = NO_TOUCH; }
	/** The view is never turned by the platform; the engine turns its drawing itself. */
	bool shouldAutorotateToInterfaceOrientation(int) const { return false; }

	void touchesBegan(const Touch* touches, int count);
	void touchesMoved(const Touch* touches, int count);
	void touchesEnded(const Touch* touches, int count);
	/** A cancelled touch counts as ended. */
	void touchesCancelled(const Touch* touches, int count);

	MyEAGLView* getView() const { return m_view; }
	bool hasPointerFinger() const { return m_singleTouch != NO_TOUCH; }

	/** The identity no platform touch has: "no pointer finger". */
	static const intptr_t NO_TOUCH;

private:
	MyEAGLView* m_view;
	gr::Context* m_grContext;
	bool m_contentScaleFactorSupported;
	intptr_t m_singleTouch;

	/** Scaled to pixels, truncated toward zero and mapped to the logical screen. */
	void toLogical(const Touch& touch, int& x, int& y);
	/** Hands each touch, mapped, to handle(app, event); nothing without a current application. */
	template <class Handler>
	void eachTouch(const Touch* touches, int count, Handler handle);
};
