// The platform-neutral controller of one web view: navigation decisions, the page bridge, fading and turning.
#include "pf/WebViewController.h"

#include "lang/hexDigitValue.h"
#include "pf/Launcher.h"
#include "pf/MainThreadQueue.h"
#include "pf/Orientation.h"
#include "pf/PlatformInfo.h"
#include "pf/WebView.h"
#include "pf/WebViewLocalPage.h"

#include <cmath>
#include <cstring>

namespace pf
{

// The page reaches the game by loading a js-call: address in a throwaway iframe. That navigation
// arrives at shouldStartLoad, where decideLoad hands the text to the observer and cancels the
// load.
const char* const WebViewController::BRIDGE_SCRIPT =
	"function callLuaFunction(callText) {"
	" var iframe = document.createElement('IFRAME');"
	" iframe.setAttribute('src', 'js-call:' + callText);"
	" document.documentElement.appendChild(iframe);"
	" iframe.parentNode.removeChild(iframe);"
	" iframe = null;"
	"}";

// Uses the same iframe trick with wv-call:. decideLoad acts only on show and hide. The namespace
// objects are created only when missing, so running the script after every load keeps objects a
// page already made.
const char* const WebViewController::WEBVIEW_SCRIPT =
	"function callWebViewFunction(command) {"
	" var iframe = document.createElement('IFRAME');"
	" iframe.setAttribute('src', 'wv-call:' + command);"
	" document.documentElement.appendChild(iframe);"
	" iframe.parentNode.removeChild(iframe);"
	" iframe = null;"
	"}"
	"if (typeof window.Quillon == 'undefined') window.Quillon = {};"
	"if (typeof Quillon.Platform == 'undefined') Quillon.Platform = {};"
	"if (typeof Quillon.Platform.WebView == 'undefined') Quillon.Platform.WebView = {};"
	"Quillon.Platform.WebView.version = 1;"
	"Quillon.Platform.WebView.show = function() { callWebViewFunction('show'); };"
	"Quillon.Platform.WebView.hide = function() { callWebViewFunction('hide'); };";

namespace
{
const char* const JS_CALL = "js-call:";
const char* const WV_CALL = "wv-call:";
// Both prefixes are eight characters long, so one length strips either.
const int CALL_PREFIX_LENGTH = 8;

// Compares only as many bytes as the prefix has. A shorter text fails at its terminating null.
bool startsWith(const lang::String& text, const char* prefix)
{
	return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

WebViewBackendFactory& factory()
{
	// A function-local static, so the factory is constructed before its first use.
	static WebViewBackendFactory s_factory;
	return s_factory;
}
} // namespace

void setWebViewBackendFactory(WebViewBackendFactory f)
{
	factory() = std::move(f);
}

const WebViewBackendFactory& getWebViewBackendFactory()
{
	return factory();
}

// runStart marks where the pending unescaped run begins. Each escape first flushes that run and
// then adds its decoded byte. Example: "a%41b" gives "a", then byte 4*16+1 = 65 ('A'), then the
// trailing "b".
lang::String decodePercentEscapes(const lang::String& text)
{
	lang::String out;
	const char* s = text.c_str();
	const int n = text.length();
	int runStart = 0;
	for (int i = 0; i < n; ++i)
	{
		// An escape needs two characters after the '%'. For "%4" with n = 2, i + 2 = 2 >= 2, so
		// the text stays as it is.
		if (s[i] != '%' || i + 2 >= n)
			continue;
		const int high = lang::hexDigitValue(s[i + 1]);
		const int low = lang::hexDigitValue(s[i + 2]);
		if (high < 0 || low < 0)
			continue;
		out += text.substring(runStart, i);
		const char byte = static_cast<char>(high * 16 + low);
		out += lang::String(&byte, 1);
		i += 2;
		runStart = i + 1;
	}
	out += text.substring(runStart, n);
	return out;
}

WebViewTransform WebViewTransform::makeTranslation(float x, float y)
{
	WebViewTransform t;
	t.tx = x;
	t.ty = y;
	return t;
}

WebViewTransform WebViewTransform::rotate(float radians) const
{
	const float cs = std::cos(radians);
	const float sn = std::sin(radians);
	WebViewTransform t;
	// Multiplies the linear part by the rotation on the right, so points are rotated before this
	// transform maps them. The translation is unchanged.
	t.a = cs * a + sn * c;
	t.b = cs * b + sn * d;
	t.c = -sn * a + cs * c;
	t.d = -sn * b + cs * d;
	t.tx = tx;
	t.ty = ty;
	return t;
}

WebViewTransform WebViewTransform::translate(float x, float y) const
{
	WebViewTransform t = *this;
	// The offset goes through the linear part before it is added, since M(p + v) = Mp + Mv. This
	// is what applying the translation first means.
	t.tx = x * a + y * c + tx;
	t.ty = x * b + y * d + ty;
	return t;
}

WebViewController::WebViewController(const WebViewRect& viewRect) : m_viewRect(viewRect) {}

WebViewController::~WebViewController()
{
	close();
}

void WebViewController::loadView()
{
	if (factory())
		m_backend = factory()(m_viewRect, this);
	if (!m_backend)
		return;
	// The view starts invisible; show fades it in.
	m_backend->setAlpha(0, 0);
	// The new view takes the orientation already in force instead of waiting for a change.
	orientationChanged(currentOrientation);
}

void WebViewController::close()
{
	// m_closed never goes back to false. Posted work checks it before running, and decideLoad
	// checks it again after the observer's link call.
	m_closed = true;
	m_observer = nullptr;
	m_backend.reset();
}

template <class F> void WebViewController::post(F work)
{
	// shared_from_this requires that a shared_ptr owns the controller, as WebViewImpl arranges.
	// The task holds only a weak reference, so a queued task does not keep the controller alive.
	std::weak_ptr<WebViewController> weak = shared_from_this();
	MainThreadQueue::post([weak, work]() {
		// Holding the controller while the work runs: an observer may close the view meanwhile.
		std::shared_ptr<WebViewController> self = weak.lock();
		if (self && !self->m_closed)
			work(*self);
	});
}

void WebViewController::loadUrl(const lang::String& url)
{
	if (m_backend)
		m_backend->loadUrl(url);
	else
		post([](WebViewController& self) { self.failLoad(false); });
}

void WebViewController::loadLocalUrl(const lang::String& path)
{
	// A page refused, missing or unreadable fails as a broken remote page does, so a script waiting for it hears.
	LocalPage page;
	// page.url becomes the base address, so relative links in the local page resolve next to its
	// file.
	if (m_backend && readLocalPage(PlatformInfo::get().bundlePath, path, &page))
		m_backend->loadHtml(page.html, page.url);
	else
		post([](WebViewController& self) { self.failLoad(false); });
}

void WebViewController::show()
{
	if (!m_backend)
		return;
	m_backend->bringToFront();
	m_backend->setAlpha(1, SHOW_FADE_SECONDS);
}

void WebViewController::hide()
{
	if (m_backend)
		m_backend->setAlpha(0, 0);
}

void WebViewController::reload()
{
	if (m_backend)
		m_backend->reload();
}

bool WebViewController::executeJavaScript(const lang::String& script, lang::String* result)
{
	return m_backend && m_backend->evaluate(script, result);
}

WebViewTransform WebViewController::landscapeTransform(int orientation, const WebViewRect& r, float W, float H)
{
	const float halfPi = 1.57079632679489661923f;
	// The rectangle's centre is moved to the origin and turned a quarter turn, positive for 1 and
	// negative for 3. It is then moved back with a screen-size offset: W for orientation 1, H for
	// orientation 3.
	if (orientation == 1)
		return WebViewTransform::makeTranslation(-r.x - r.width / 2, -r.y - r.height / 2)
			.rotate(halfPi)
			.translate(r.x + r.width / 2, r.y - W + r.height / 2);
	return WebViewTransform::makeTranslation(-r.x - r.width / 2, -r.y - r.height / 2 + H)
		.rotate(-halfPi)
		.translate(r.x + r.width / 2, r.y + r.height / 2);
}

void WebViewController::orientationChanged(int orientation)
{
	// Orientations 0 and 2 leave the last transform in place.
	if (!m_backend || (orientation != 1 && orientation != 3))
		return;
	const PlatformInfo& info = PlatformInfo::get();
	m_backend->setTransform(landscapeTransform(orientation, m_viewRect, static_cast<float>(info.screenWidth),
		static_cast<float>(info.screenHeight)));
}

void WebViewController::shouldStartLoad(const lang::String& url, bool linkClicked, std::function<void(bool)> answer)
{
	// answer is called only from the queued task. If the controller is closed or gone first, the
	// task and its answer are dropped, which cancels the navigation.
	post([url, linkClicked, answer](WebViewController& self) { answer(self.decideLoad(url, linkClicked)); });
}

void WebViewController::didFinishLoad()
{
	post([](WebViewController& self) { self.finishLoad(); });
}

void WebViewController::didFailLoad(bool cancelled)
{
	post([cancelled](WebViewController& self) { self.failLoad(cancelled); });
}

void WebViewController::didClose()
{
	post([](WebViewController& self) {
		// With the backend dropped first, later loads fail through post, as they do without a
		// display.
		self.m_backend.reset();
		self.failLoad(false);
	});
}

bool WebViewController::decideLoad(const lang::String& url, bool linkClicked)
{
	// Bridge calls are always cancelled, so they never navigate. With no observer, the text is
	// lost.
	if (startsWith(url, JS_CALL))
	{
		if (m_observer)
			m_observer->onJavaScriptCall(decodePercentEscapes(url.substring(CALL_PREFIX_LENGTH, url.length())));
		return false;
	}
	if (startsWith(url, WV_CALL))
	{
		const lang::String command = url.substring(CALL_PREFIX_LENGTH, url.length());
		if (command == "show")
			show();
		else if (command == "hide")
			hide();
		return false;
	}
	// Navigations not reported as link clicks, and any navigation when there is no observer, load
	// without asking.
	if (!linkClicked || !m_observer)
		return true;
	const int decision = m_observer->onLinkClicked(url, m_observer->m_webView);
	// The observer may have destroyed the web view inside onLinkClicked. The closed controller
	// then cancels the navigation and touches nothing more.
	if (m_closed)
		return false;
	if (decision == WEBVIEW_DONT_LOAD_PAGE)
		return false;
	if (decision == WEBVIEW_LOAD_PAGE_INTO_EXTERNAL_BROWSER)
	{
		Launcher().openURL(url);
		return false;
	}
	// WEBVIEW_LOAD_PAGE_INTO_WEBVIEW and any unknown decision load the page.
	return true;
}

lang::String WebViewController::pageTitle()
{
	lang::String title;
	if (!executeJavaScript("document.title", &title))
		return lang::String();
	return title;
}

void WebViewController::finishLoad()
{
	// Each new page starts without the bridge functions, so they are defined after every load.
	// They go in before the observer hears, so its reaction can already use them.
	executeJavaScript(BRIDGE_SCRIPT, nullptr);
	executeJavaScript(WEBVIEW_SCRIPT, nullptr);
	if (m_observer)
		m_observer->onPageLoaded(true, pageTitle(), m_observer->m_webView);
}

void WebViewController::failLoad(bool cancelled)
{
	if (!m_observer)
		return;
	// A cancelled load, one replaced by a newer load, is reported as ok with the current page's
	// title. A broken load is reported as false with an empty title.
	const lang::String title = cancelled ? pageTitle() : lang::String();
	m_observer->onPageLoaded(cancelled, title, m_observer->m_webView);
}

} // pf
