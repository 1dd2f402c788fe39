// Loads the web view module on first use and makes the game's web views WebKitGTK views over the game window.
#pragma once

#include <functional>

namespace pf
{

class WebViewBackend;
class WebViewBackendListener;
struct WebViewRect;

/**
 * Where the game window is: its top-left corner on the screen in pixels and
 * the pixels per game point; false when it is not known (then the corner is
 * the screen's and a point is a pixel).
 */
typedef std::function<bool(int* x, int* y, float* pixelsPerPoint)> GameWindowPlacement;

/**
 * Makes new web views WebKitGTK views placed by placement. The toolkit lives
 * in the module WEBKITGTK_MODULE, opened when the first view is made; where
 * the module or the toolkit's libraries are missing, the reason is printed
 * and the view's loads report failure, as where GTK finds no display. GTK's
 * main context runs from the shell's loop (a main-thread ticker per view),
 * never from a loop of its own.
 */
void useWebKitGtkWebViews(GameWindowPlacement placement = GameWindowPlacement());

/** The module's file (pf/LoadableModule.h) and its entry point, a CreateWebKitGtkWebView. */
const char* const WEBKITGTK_MODULE = "webview_webkitgtk.so";
const char* const WEBKITGTK_MODULE_ENTRY = "engineCreateWebKitGtkWebView";

/** Makes one view with the frame, reporting to listener; null where GTK finds no display. */
typedef WebViewBackend* (*CreateWebKitGtkWebView)(
	const WebViewRect& frame, WebViewBackendListener* listener, const GameWindowPlacement& placement);

} // pf
