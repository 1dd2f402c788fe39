// What the web view needs of a toolkit's browser view, and the factory that makes one.
#pragma once

#include "lang/String.h"

#include <functional>
#include <memory>

namespace pf
{

/** A rectangle in the game's points: origin and size. */
struct WebViewRect
{
	float x, y, width, height;
};

/** An affine transform (x' = a x + c y + tx, y' = b x + d y + ty), as the handset composes it. */
struct WebViewTransform
{
	float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

	static WebViewTransform makeTranslation(float x, float y);
	/** This transform with a rotation by radians applied before it. */
	WebViewTransform rotate(float radians) const;
	/** This transform with a translation applied before it. */
	WebViewTransform translate(float x, float y) const;
};

/**
 * The toolkit's events. They arrive while the toolkit runs, also inside
 * evaluate: the listener must not re-enter the game from them.
 */
class WebViewBackendListener
{
public:
	/**
	 * A navigation wants to start. Call answer once, now or later, with true to
	 * let it load, false to cancel it; an answer dropped uncalled cancels it.
	 */
	virtual void shouldStartLoad(const lang::String& url, bool linkClicked, std::function<void(bool)> answer) = 0;
	virtual void didFinishLoad() = 0;
	/** A load failed; cancelled when it was stopped (a new load replaced it) rather than broken. */
	virtual void didFailLoad(bool cancelled) = 0;
	/**
	 * The view went away without being asked (another program destroyed its
	 * window, or the page's process ended): no event follows, and the backend
	 * does nothing more but may still be called.
	 */
	virtual void didClose() = 0;

protected:
	~WebViewBackendListener() {}
};

/** One browser view over the game. Main thread only. */
class WebViewBackend
{
public:
	virtual ~WebViewBackend() {}

	virtual void loadUrl(const lang::String& url) = 0;
	/** Shows html as a page whose address is baseUrl, so relative links resolve next to it. */
	virtual void loadHtml(const lang::String& html, const lang::String& baseUrl) = 0;
	virtual void reload() = 0;

	/**
	 * Runs script in the page. With result: waits for it (within a time limit)
	 * and stores its text; false when there is none (no value, an error or no
	 * answer in time). Without: returns at once.
	 */
	virtual bool evaluate(const lang::String& script, lang::String* result) = 0;

	/** Fades to alpha (0 invisible, 1 opaque) over seconds; 0 seconds sets it at once. */
	virtual void setAlpha(float alpha, float seconds) = 0;
	virtual void bringToFront() = 0;
	virtual void setFrame(const WebViewRect& frame) = 0;
	virtual void setTransform(const WebViewTransform& transform) = 0;
};

/** Makes a backend with the frame, reporting to listener; null when the toolkit cannot show one. */
typedef std::function<std::unique_ptr<WebViewBackend>(const WebViewRect& frame, WebViewBackendListener* listener)>
	WebViewBackendFactory;

/** Sets the factory new web views use (the platform's at start-up, a fake in tests). */
void setWebViewBackendFactory(WebViewBackendFactory factory);

/** The factory in use; empty until one is set, and then every web view fails to load. */
const WebViewBackendFactory& getWebViewBackendFactory();

} // pf
