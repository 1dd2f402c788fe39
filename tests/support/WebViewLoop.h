// The shell's loop as the web page tests run it by hand: pages started and stopped, passes, Lua's answers.
#pragma once

#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "pf/MainThreadQueue.h"
#include "pf/WebViewBackend.h"
#include "pf/WebViewHostClient.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace testsupport
{

/** Web views from now on show pages in the page's program, placed by placement; nothing of another test waits. */
inline void startWebViews(pf::GameWindowPlacement placement = pf::GameWindowPlacement())
{
	// GTK may look for an accessibility bus and a Wayland display otherwise; the tests use neither.
	setenv("NO_AT_BRIDGE", "1", 1);
	setenv("GDK_BACKEND", "x11", 1);
	pf::MainThreadQueue::clear();
	pf::useWebKitGtkWebViews(std::move(placement));
}

/** Web views from now on show no pages, and nothing the test's views posted is left to run. */
inline void stopWebViews()
{
	pf::setWebViewBackendFactory(pf::WebViewBackendFactory());
	pf::MainThreadQueue::clear();
}

/** One pass of the shell's loop: the views' tickers read their pages, then what they posted runs. */
inline void pumpWebViews()
{
	pf::MainThreadQueue::tick();
	pf::MainThreadQueue::runPending();
}

/** What the Lua expression gives in state, as tostring writes it. */
inline std::string luaValue(lua::LuaState& state, const std::string& expression)
{
	const std::string source = "result_ = tostring(" + expression + ")";
	state.compileAndRun(source.data(), static_cast<int>(source.size()), lang::String("test"), nullptr);
	return state.getGlobals().getString("result_").c_str();
}

/** Runs passes of the loop until condition holds; false when it did not within limit. */
inline bool pumpWebViewsUntil(const std::function<bool()>& condition, std::chrono::seconds limit)
{
	const auto deadline = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < deadline)
	{
		pumpWebViews();
		if (condition())
			return true;
		usleep(2000);
	}
	return false;
}

/** Runs passes of the loop until the Lua condition is true; false when it was not within limit. */
inline bool pumpWebViewsUntil(lua::LuaState& state, const std::string& condition, std::chrono::seconds limit)
{
	return pumpWebViewsUntil([&] { return luaValue(state, condition) == "true"; }, limit);
}

} // testsupport
