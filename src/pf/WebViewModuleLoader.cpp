// Loads the web view module on first use and makes the game's web views WebKitGTK views over the game window.
#include "pf/WebViewModuleLoader.h"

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
