// The web view's Linux backend: WebKitGTK browser views over the game window, from a module opened on first use.
#include "pf/WebViewWebKitGtk.h"

#include "pf/LoadableModule.h"
#include "pf/WebViewBackend.h"

#include <cstdio>

namespace pf
{

void useWebKitGtkWebViews(GameWindowPlacement placement)
{
	setWebViewBackendFactory(
		[placement](const WebViewRect& frame, WebViewBackendListener* listener) -> std::unique_ptr<WebViewBackend> {
			lang::String error;
			auto create = reinterpret_cast<CreateWebKitGtkWebView>(
				LoadableModule::entry(WEBKITGTK_MODULE, WEBKITGTK_MODULE_ENTRY, &error));
			if (!create)
			{
				fprintf(stderr, "%s: web views load no pages\n", error.c_str());
				return nullptr;
			}
			return std::unique_ptr<WebViewBackend>(create(frame, listener, placement));
		});
}

} // pf
