// A web page laid over the game: the engine's handle, its implementation, and the observer of its events.
#include "pf/WebView.h"

#include "pf/WebViewController.h"

namespace pf
{

// The rectangle takes width before height, so the parameters trade places here. WebView passes its
// a and b straight through, so b becomes the width.
WebViewImpl::WebViewImpl(int x, int y, int height, int width) :
	m_webViewController(std::make_shared<WebViewController>(WebViewRect{static_cast<float>(x),
		static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)}))
{
	// The backend is built at once. With no factory set, or no display, the controller stays
	// without one, and every later load fails through the queue.
	m_webViewController->loadView();
}

WebViewImpl::~WebViewImpl()
{
	// Unregistering first means the dispatcher keeps no pointer to an observer that is going away.
	WebViewOrientationDispatcher::get().remove(this);
	// Closing here matters when a queued task holds the controller at this moment. decideLoad then
	// sees m_closed and cancels the navigation.
	m_webViewController->close();
}

void WebViewImpl::orientationChanged(int orientation)
{
	m_webViewController->orientationChanged(orientation);
}

WebView::WebView(int x, int y, int a, int b) : m_onPageLoadedRef(-1), m_onLinkClickedRef(-1)
{
	lang::Ptr<WebViewImpl> impl = new WebViewImpl(x, y, a, b);
	WebViewOrientationDispatcher::get().add(impl.ptr());
	m_impl = impl;
}

WebView::~WebView() {}

void WebView::loadUrl(const lang::String& url)
{
	m_impl->controller().loadUrl(url);
}

void WebView::loadLocalUrl(const lang::String& path)
{
	m_impl->controller().loadLocalUrl(path);
}

void WebView::show()
{
	m_impl->controller().show();
}

void WebView::hide()
{
	m_impl->controller().hide();
}

void WebView::reload()
{
	m_impl->controller().reload();
}

lang::String* WebView::executeJavaScript(const lang::String& script)
{
	lang::String result;
	// False when there is no backend or the script gave no text. The caller then gets null, not an
	// empty string.
	if (!m_impl->controller().executeJavaScript(script, &result))
		return nullptr;
	return new lang::String(result);
}

void WebView::asyncExecuteJavaScript(const lang::String& script)
{
	// The script is pasted unchanged into a function body that setTimeout runs with a 0 delay.
	// Evaluate returns at once, and the page runs the script after its current work.
	m_impl->controller().executeJavaScript(
		lang::String("function asyncExec() {") + script + "}" + "setTimeout(asyncExec, 0);", nullptr);
}

void WebView::setObserver(WebViewObserver* observer)
{
	if (!observer)
		return;
	// The controller passes this pointer back to the observer with each event.
	observer->m_webView = this;
	m_impl->controller().setWebViewObserver(observer);
}

WebViewObserver* WebView::getObserver() const
{
	return m_impl->controller().webViewObserver();
}

} // pf
