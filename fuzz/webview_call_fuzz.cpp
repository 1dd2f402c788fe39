// Fuzz target: navigations a page starts in a web view ("js-call:" calls, "wv-call:" commands, links),
// decoded, parsed and dispatched into Lua through the view's observer, over a fake toolkit.
// fuzz-libs: lua pf io lang third_lua
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "lua/WebViewLuaInterface.h"
#include "support/FakeWebViewBackend.h"
#include "support/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// The interpreter is built as C++, so its header is included without C linkage.
#include "lua.h"

namespace
{

/** The tables a page may be allowed to call, picked by the input's first byte; some name nothing callable. */
const char* const NAMESPACES[] = {"bridge", "bridge.inner", ".bridge", "bridge..inner", "missing", "bridge.count", ""};
const int NAMESPACE_COUNT = sizeof(NAMESPACES) / sizeof(NAMESPACES[0]);

/** How the rest of the input reaches the controller, picked by the second byte. */
enum Navigation
{
	PAGE_CALL,
	VIEW_COMMAND,
	LINK,
	NAVIGATION_COUNT
};

/**
 * The scripts' side: functions that take any arguments, one that fails, one that hides its view, and a
 * metatable that must never be reached (the lookup reads raw). Nothing a page calls keeps state, so the
 * inputs do not depend on each other.
 */
const char* const SCRIPT =
	"bridge = { count = function(...) return select('#', ...) end,\n"
	"  fail = function() error('page call failed') end,\n"
	"  hide = function() view:hide() end,\n"
	"  inner = { count = function(...) return select('#', ...) end } }\n"
	"setmetatable(bridge, { __index = function() error('a page reached a metamethod') end })\n"
	"view = WebView.new(0, 0, 10, 10)\n"
	"view:setOnLinkClickedCallback(function(v, url) return #url % 4 end)\n";

void runScript(lua::LuaState& state, const std::string& text)
{
	state.compileAndRun(text.data(), static_cast<int>(text.size()), "fuzz", nullptr);
}

/** One interpreter with one web view over a fake toolkit, made once for the whole run. */
struct Bridge
{
	testsupport::FakeWebViewBackends backends;
	lua::LuaState state;
	lua::WebViewLuaInterface webViews{&state};

	Bridge() { runScript(state, SCRIPT); }
};

Bridge* g_bridge = nullptr;

void fail(const char* what)
{
	fprintf(stderr, "webview_call_fuzz: %s\n", what);
	abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	g_bridge = new Bridge();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Bridge& bridge = *g_bridge;
	fuzz::ByteCursor cursor(data, size);
	const char* allowed = NAMESPACES[cursor.takeBelow(NAMESPACE_COUNT)];
	const int navigation = cursor.takeBelow(NAVIGATION_COUNT);
	const std::string rest(reinterpret_cast<const char*>(cursor.rest()), static_cast<size_t>(cursor.restSize()));
	try
	{
		runScript(bridge.state, std::string("view:allowCallsFromJavaScript('") + allowed + "')");
	}
	catch (const lang::Throwable&)
	{
		fail("the harness's script failed");
	}

	lua_State* lua = bridge.state.getLua();
	const int top = lua_gettop(lua);
	testsupport::FakeWebViewBackend& view = bridge.backends.last();
	testsupport::FakeWebViewBackends::opened().clear();
	int answer = -1;
	if (navigation == PAGE_CALL)
		answer = view.navigate("js-call:" + rest, false);
	else if (navigation == VIEW_COMMAND)
		answer = view.navigate("wv-call:" + rest, false);
	else
		answer = view.navigate("http://example.org/" + rest, true);

	// Whatever the page sends, the interpreter's stack is as before and the bridge's own URLs never load.
	if (lua_gettop(lua) != top)
		fail("the Lua stack changed");
	if (navigation != LINK && answer != 0)
		fail("a bridge URL was let through to load");
	if (answer == -1)
		fail("a navigation got no answer");
	// What this input made is freed now: a run that ends holding more blocks than it began with would be
	// searched for leaks every time, at the cost of almost every execution.
	lua_gc(lua, LUA_GCCOLLECT, 0);
	return 0;
}
