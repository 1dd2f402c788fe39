// A web page laid over the game: the engine's handle, its implementation, and the observer of its events.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "pf/Orientation.h"

#include <memory>

namespace pf
{

class WebView;
class WebViewController;

/** Link decisions of WebViewObserver::onLinkClicked; any other value loads the page. */
enum WebViewLinkDecision
{
	WEBVIEW_DONT_LOAD_PAGE = 0,
	WEBVIEW_LOAD_PAGE_INTO_WEBVIEW = 1,
	WEBVIEW_LOAD_PAGE_INTO_EXTERNAL_BROWSER = 2,
};

/** Receives one web view's events, on the main thread between frames. */
class WebViewObserver
{
public:
	/** The web view observed; set by WebView::setObserver. */
	WebView* m_webView = nullptr;

	virtual ~WebViewObserver() {}

	/** A load ended: ok and the page's title, or false and empty when it failed. */
	virtual void onPageLoaded(bool ok, const lang::String& title, WebView* webView) = 0;

	/** The user followed a link; returns a WebViewLinkDecision. */
	virtual int onLinkClicked(const lang::String& url, WebView* webView) = 0;

	/** The page called callLuaFunction with text (percent escapes decoded). */
	virtual void onJavaScriptCall(const lang::String& text) = 0;
};

/** Owns the controller and turns it with the display; registered with the orientation dispatcher while it lives. */
class WebViewImpl : public lang::Object, public OrientationObserver
{
public:
	WebViewImpl(int x, int y, int height, int width);
	~WebViewImpl() override;

	void orientationChanged(int orientation) override;

	WebViewController& controller() { return *m_webViewController; }

private:
	std::shared_ptr<WebViewController> m_webViewController;
};

/**
 * The engine's handle of one web view. Created invisible and empty; show
 * fades it in. Events reach the observer through the main-thread queue, so
 * none arrives inside a call made here, and none after the view is gone.
 */
class WebView : public lang::Object
{
public:
	/** Lua registry references of the scripts' callbacks (-1: none); kept here for the Lua layer. */
	int m_onPageLoadedRef;
	int m_onLinkClickedRef;

	/** The platform rectangle is {x, y, width b, height a}: the third argument is the height. */
	WebView(int x, int y, int a, int b);
	~WebView() override;

	/** Loads a remote page. */
	void loadUrl(const lang::String& url);

	/**
	 * Loads "directory/name.extension" from the installed data folder. A path
	 * leaving that folder is refused; a refused, missing or unreadable page
	 * fails as a broken remote page does (the observer hears false once).
	 */
	void loadLocalUrl(const lang::String& path);

	void show();
	void hide();
	void reload();

	/** Runs script in the page now; its result text, or null. The caller deletes it. */
	lang::String* executeJavaScript(const lang::String& script);

	/** Runs script from the page's timer queue, after the current script work; no result. */
	void asyncExecuteJavaScript(const lang::String& script);

	/** Makes observer (when not null) this view's observer and points it at this view. */
	void setObserver(WebViewObserver* observer);
	WebViewObserver* getObserver() const;

private:
	lang::Ptr<WebViewImpl> m_impl;
};

} // pf
