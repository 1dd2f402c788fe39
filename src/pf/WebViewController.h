// The platform-neutral controller of one web view: navigation decisions, the page bridge, fading and turning.
#pragma once

#include "lang/String.h"
#include "pf/WebViewBackend.h"

#include <memory>

namespace pf
{

class WebViewObserver;

/**
 * Drives one backend and turns its events into observer calls. The backend's
 * events are posted to the main-thread queue and run between frames; a closed
 * controller drops them, so no observer call arrives after the web view is
 * gone. Without a backend (no display) every load fails on the next pass.
 */
class WebViewController final : public WebViewBackendListener, public std::enable_shared_from_this<WebViewController>
{
public:
	/** Seconds of the fade that show runs. */
	static constexpr float SHOW_FADE_SECONDS = 0.5f;
	/** Defines callLuaFunction in the page. */
	static const char* const BRIDGE_SCRIPT;
	/** Defines callWebViewFunction and Quillon.Platform.WebView. */
	static const char* const WEBVIEW_SCRIPT;

	explicit WebViewController(const WebViewRect& viewRect);
	~WebViewController();

	/** Creates the backend through the factory, invisible and turned to currentOrientation. */
	void loadView();

	/** Drops the backend and the observer; later events are dropped. */
	void close();

	const WebViewRect& viewRect() const { return m_viewRect; }
	WebViewObserver* webViewObserver() const { return m_observer; }
	void setWebViewObserver(WebViewObserver* observer) { m_observer = observer; }
	bool hasBackend() const { return m_backend != nullptr; }

	void loadUrl(const lang::String& url);
	void loadLocalUrl(const lang::String& path);
	void show();
	void hide();
	void reload();
	bool executeJavaScript(const lang::String& script, lang::String* result);
	void orientationChanged(int orientation);

	/** The transform that shows the rectangle upright in orientation 1 or 3 on a screen of W x H points. */
	static WebViewTransform landscapeTransform(int orientation, const WebViewRect& rect, float W, float H);

	// WebViewBackendListener: each posts its work to the main-thread queue.
	void shouldStartLoad(const lang::String& url, bool linkClicked, std::function<void(bool)> answer) override;
	void didFinishLoad() override;
	void didFailLoad(bool cancelled) override;
	/** Drops the backend, so later loads fail as without one, and tells the observer the page failed. */
	void didClose() override;

private:
	WebViewRect m_viewRect;
	WebViewObserver* m_observer = nullptr;
	std::unique_ptr<WebViewBackend> m_backend;
	bool m_closed = false;

	/** Runs work on the main thread between frames unless this controller is gone or closed by then. */
	template <class F> void post(F work);

	bool decideLoad(const lang::String& url, bool linkClicked);
	void finishLoad();
	void failLoad(bool cancelled);
	/** document.title, or empty. */
	lang::String pageTitle();
};

/** Replaces each %XX escape by its byte; a '%' without two hex digits stays. */
lang::String decodePercentEscapes(const lang::String& text);

} // pf
