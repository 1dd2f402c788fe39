// The scripts' web view class over a fake toolkit: the page's calls, link and load callbacks, handles and registration.
#include "LuaTestSupport.h"
#include "lang/Ptr.h"
#include "lua/WebViewLuaInterface.h"
#include "lua/WebViewLuaObserver.h"
#include "pf/MainThreadQueue.h"
#include "support/FakeWebViewBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using luatest::run;

// Each test gets fresh fake backends, a Lua state with the WebView class registered and a global
// v. Members are destroyed in reverse order, so backends outlives the interface and the state,
// which still close views into it.
class WebViewLuaTest : public ::testing::Test
{
protected:
	testsupport::FakeWebViewBackends backends;
	lang::Ptr<lua::LuaState> state = new lua::LuaState;
	// Constructing the interface registers WebView in the state; a second interface on the same
	// state keeps the registered table, as TheClassIsRegisteredOncePerState checks.
	lua::WebViewLuaInterface webViews{state.ptr()};

	void SetUp() override
	{
		// This view's backend is what fake() returns until a test makes another view.
		run(*state, "v = WebView.new(1, 2, 30, 40)");
	}

	// Returns the most recently made backend, so after w = WebView.new in a loop it is w's, not
	// v's.
	testsupport::FakeWebViewBackend& fake() { return backends.last(); }

	std::string global(const char* expression)
	{
		// The value goes through Lua's tostring into the global result_ and is read back as text,
		// so booleans come back as "true" or "false" and nil as "nil".
		run(*state, std::string("result_ = tostring(") + expression + ")");
		return state->getGlobals().getString("result_").c_str();
	}
};

/** The call as "name|n:arg|s:arg..." or "invalid". */
std::string describe(const lua::WebViewLuaObserver::ParsedCall& call)
{
	// Once parsing fails, name and arguments are ignored.
	if (!call.ok)
		return "invalid";
	std::string text = call.name.c_str();
	// Each argument is tagged by its isNumber flag, so f(1, 'two') gives "f|n:1|s:two".
	for (int i = 0; i < call.args.size(); ++i)
		text += std::string(call.isNumber[i] ? "|n:" : "|s:") + call.args[i].c_str();
	return text;
}

// Unquoted pieces count as numbers even when not numeric (abc), and a blank between parentheses is
// one blank argument. Quotes of either kind make strings, but a comma inside quotes still splits.
// Spaces around the name are kept. Trailing text, nested calls, a parenthesis in quotes, or a
// missing name or parentheses make the call invalid.
TEST(WebViewCallParser, TakesCallTextsApart)
{
	const struct
	{
		const char* text;
		const char* parsed;
	} cases[] = {
		{"f()", "f"},
		{"f( )", "f|n:"},
		{"f(1, 'two', '3')", "f|n:1|s:two|s:3"},
		{"f(\"x\", 'y\")", "f|s:x|s:y"},
		{"f('a,b')", "f|s:a|n:b"},
		{"f(abc)", "f|n:abc"},
		{"f(1.5e2)", "f|n:1.5e2"},
		{"a.b(,)", "a.b|n:|n:"},
		{" f (1)", " f |n:1"},
		{"f(1)x", "invalid"},
		{"f(g(1))", "invalid"},
		{"f(')')", "invalid"},
		{"(1)", "invalid"},
		{"f", "invalid"},
		{"f(", "invalid"},
		{"", "invalid"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.parsed, describe(lua::WebViewLuaObserver::parseCall(c.text))) << c.text;
}

TEST_F(WebViewLuaTest, PagesCallOnlyFunctionsOfTheAllowedTable)
{
	// record logs each argument as type:value. game.web has a dotted key, a function that raises,
	// and a function reachable only through its metatable.
	run(*state,
		"calls = {}\n"
		"local function record(...)\n"
		"  local parts = {}\n"
		"  for i = 1, select('#', ...) do local a = select(i, ...); parts[#parts + 1] = type(a) .. ':' .. tostring(a) end\n"
		"  calls[#calls + 1] = table.concat(parts, ',')\n"
		"end\n"
		"game = { web = { show = record, ['a.b'] = record, boom = function() error('boom') end }, top = record }\n"
		"setmetatable(game.web, { __index = { hidden = record } })\n"
		"web = { show = record }\n");
	// The allowed path names a table whose own fields are called. Metatable fields, globals such
	// as print, missing tables and a path ending at a function are all refused. Numbers convert:
	// blank and abc become 0, 1.5e2 becomes 150, 1e300 becomes inf. Percent escapes are decoded,
	// and an error in the function is swallowed.
	const struct
	{
		const char* allowed;
		const char* text;
		const char* call; // the recorded arguments, or "none"
	} cases[] = {
		{"game.web", "show(1, 'two', '3')", "number:1,string:two,string:3"},
		{"game.web", "show()", ""},
		{"game.web", "show( )", "number:0"},
		{"game.web", "show('a,b')", "string:a,number:0"},
		{"game.web", "show(abc,1.5e2)", "number:0,number:150"},
		{"game.web", "show(1e300,-1e300)", "number:inf,number:-inf"},
		{"game.web", "show(%27hi%20there%27)", "string:hi there"},
		{"game.web", "a.b(7)", "number:7"},
		{"game", "top(1)", "number:1"},
		{".web", "show(2)", "number:2"},
		{"", "show(1)", "none"},
		{"game.web", "hidden(1)", "none"},
		{"game.web", "print(1)", "none"},
		{"game.missing", "show(1)", "none"},
		{"game.web.show", "show(1)", "none"},
		{"game.web", "boom()", "none"},
		{"game.web", "show(1)x", "none"},
	};
	lua_State* lua = state->getLua();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.allowed) + " " + c.text);
		run(*state, std::string("calls = {} v:allowCallsFromJavaScript('") + c.allowed + "')");
		// The top is compared after each call, so any call, whether refused, failing or made, must
		// leave the Lua stack as it was.
		const int top = lua_gettop(lua);
		// js-call: addresses are answered 0: the page does not load them.
		EXPECT_EQ(0, fake().navigate(std::string("js-call:") + c.text, false));
		EXPECT_EQ(top, lua_gettop(lua));
		EXPECT_EQ(c.call, global("calls[1] or 'none'"));
	}
}

/** A call text of name with count number arguments 1, 2, ..., count. */
std::string callWithArguments(const char* name, int count)
{
	// For example ("count", 3) gives "count(1,2,3)".
	std::string text = std::string(name) + "(";
	for (int i = 1; i <= count; ++i)
		text += (i > 1 ? "," : "") + std::to_string(i);
	return text + ")";
}

TEST_F(WebViewLuaTest, CallsWithMoreArgumentsThanTheBoundAreRefusedWithoutTouchingTheStack)
{
	run(*state, "bridge = { count = function(...) calls = calls + 1; got = select('#', ...); last = select(got, ...) end }"
				" v:allowCallsFromJavaScript('bridge')");
	// A call may carry exactly bound arguments; bound + 1 and anything larger are refused before
	// any function runs.
	const int bound = lua::WebViewLuaObserver::MAX_CALL_ARGUMENTS;
	const struct
	{
		int arguments;
		bool called;
	} cases[] = {{bound, true}, {bound + 1, false}, {300, false}, {50000, false}};
	lua_State* lua = state->getLua();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.arguments);
		run(*state, "calls, got, last = 0, 0, 0");
		const int top = lua_gettop(lua);
		EXPECT_EQ(0, fake().navigate("js-call:" + callWithArguments("count", c.arguments), false));
		EXPECT_EQ(top, lua_gettop(lua));
		EXPECT_EQ(c.called ? "1" : "0", global("calls"));
		if (c.called)
			EXPECT_EQ(std::to_string(c.arguments) + " " + std::to_string(c.arguments), global("got .. ' ' .. last"));
	}
	// Blank pieces count as arguments too; the refusal keeps the name for its message.
	const lua::WebViewLuaObserver::ParsedCall blanks =
		lua::WebViewLuaObserver::parseCall(("count(" + std::string(bound, ',') + ")").c_str());
	EXPECT_TRUE(blanks.tooManyArguments);
	EXPECT_FALSE(blanks.ok);
	EXPECT_EQ(lang::String("count"), blanks.name);
	EXPECT_EQ(0, blanks.args.size());
}

// navigate's answer is 1 when the view loads the link itself and 0 otherwise. No callback, a
// non-function, an error, or a number out of range such as 5 or -1 gives 1. A nil result or a
// table gives 0 without opening anything. 2.9 acts as the external-browser answer.
TEST_F(WebViewLuaTest, LinkCallbackDecidesWhereLinksGo)
{
	const struct
	{
		const char* callback;
		int answer;
		bool opened;
	} cases[] = {
		{"nil", 1, false},
		{"function() return WebView.LOAD_PAGE_INTO_EXTERNAL_BROWSER end", 0, true},
		{"function() return WebView.DONT_LOAD_PAGE end", 0, false},
		{"function() return WebView.LOAD_PAGE_INTO_WEBVIEW end", 1, false},
		{"function() return 2.9 end", 0, true},
		{"function() end", 0, false},
		{"function() return 5 end", 1, false},
		{"function() return -1 end", 1, false},
		{"function() return {} end", 0, false},
		{"function() error('no') end", 1, false},
		{"42", 1, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.callback);
		// Cleared so each case sees only the addresses it opened.
		backends.opened().clear();
		run(*state, std::string("v:setOnLinkClickedCallback(") + c.callback + ")");
		EXPECT_EQ(c.answer, fake().navigate("http://example.org/", true));
		const std::vector<std::string> opened = {"http://example.org/"};
		EXPECT_EQ(c.opened ? opened : std::vector<std::string>{}, backends.opened());
	}
}

TEST_F(WebViewLuaTest, LinkCallbackGetsTheHandleAndTheUrlCutTo150Bytes)
{
	run(*state, "v:setOnLinkClickedCallback(function(h, url) same = (h == v); length = #url; return 1 end)");
	// 19 bytes of prefix plus 181 x's make 200 bytes; the callback sees only the first 150.
	const std::string url = "http://example.org/" + std::string(200 - 19, 'x');
	EXPECT_EQ(1, fake().navigate(url, true));
	EXPECT_EQ("true", global("same"));
	EXPECT_EQ("150", global("length"));
}

TEST_F(WebViewLuaTest, PageLoadCallbackGetsHandleOutcomeAndTitle)
{
	run(*state, "loads = {} v:setOnPageLoadedCallback(function(h, ok, title) loads[#loads + 1] = "
				"tostring(h == v) .. ',' .. tostring(ok) .. ',' .. title end)");
	// The fake answers document.title with this, which becomes the title of a successful load.
	fake().results["document.title"] = "Help";
	fake().listener->didFinishLoad();
	// A failed load reaches the callback with ok false and an empty title.
	fake().listener->didFailLoad(false);
	// The listener's calls only queue the callback; it runs here.
	pf::MainThreadQueue::runPending();
	EXPECT_EQ("true,true,Help", global("loads[1]"));
	EXPECT_EQ("true,false,", global("loads[2]"));

	run(*state, "v:setOnPageLoadedCallback(nil) loads = {}");
	fake().listener->didFinishLoad();
	pf::MainThreadQueue::runPending();
	EXPECT_EQ("0", global("#loads"));

	run(*state, "v:setOnPageLoadedCallback(function() error('bad page') end)");
	fake().listener->didFinishLoad();
	// An error raised in the callback does not escape the queue.
	EXPECT_NO_THROW(pf::MainThreadQueue::runPending());
}

TEST_F(WebViewLuaTest, MethodsReachTheView)
{
	// The fake answers only scripts in results; 'void 0' is not there and comes back as an empty
	// string.
	fake().results["6*7"] = "42";
	run(*state, "v:loadPage(42) v:reloadPage() v:show() answer = v:executeJavaScript('6*7') "
				"none = v:executeJavaScript('void 0') v:asyncExecuteJavaScript('a=1') v:hide()");
	EXPECT_EQ((std::vector<std::string>{"42"}), fake().urls);
	EXPECT_EQ(1, fake().reloads);
	EXPECT_EQ(1, fake().fronts);
	// hide leaves alpha at 0, and show is counted in fronts.
	EXPECT_EQ(0, fake().alpha);
	EXPECT_EQ("42", global("answer"));
	EXPECT_EQ("", global("none"));
	// The async script is wrapped in a function run by setTimeout with delay 0.
	EXPECT_EQ("function asyncExec() {a=1}setTimeout(asyncExec, 0);", fake().evaluated.back());
	EXPECT_EQ("0", global("WebView.DONT_LOAD_PAGE"));
	EXPECT_EQ("string", global("type(WebView.LOAD_PAGE_INTO_EXTERNAL_BROWSER)"));
}

TEST_F(WebViewLuaTest, NewReadsItsArgumentsAsIntegers)
{
	// new's arguments are x, y, width, height, and the frame's width and height come out swapped.
	// Values truncate toward zero: 1.9 gives 1, -2.5 gives -2. Strings of digits convert, and
	// other types, missing values and 0/0 give 0. 1e30 and -1e30 clamp to the int range.
	const struct
	{
		const char* args;
		float x, y, width, height;
	} cases[] = {
		{"1.9, '2', 30, 40", 1, 2, 40, 30},
		{"5", 5, 0, 0, 0},
		{"'a', {}, true, nil", 0, 0, 0, 0},
		{"1e30, -1e30, 0/0, -2.5", 2147483647.0f, -2147483648.0f, -2, 0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.args);
		run(*state, std::string("w = WebView.new(") + c.args + ")");
		EXPECT_EQ(c.x, fake().frame.x);
		EXPECT_EQ(c.y, fake().frame.y);
		EXPECT_EQ(c.width, fake().frame.width);
		EXPECT_EQ(c.height, fake().frame.height);
		// Deleting each w keeps only v's backend live between cases.
		run(*state, "w:delete()");
	}
}

TEST_F(WebViewLuaTest, OnlyOpenHandlesOfTheClassAreAccepted)
{
	// None of these is a handle of the class; the error message names the class's type,
	// quillon.webview.
	const char* calls[] = {"v.show(nil)", "v.show({})", "v.show(io.stdout)", "v.show(42)", "v.show(lightUserData)"};
	state->pushLightUserData(&backends);
	lua_setglobal(state->getLua(), "lightUserData");
	for (const char* call : calls)
	{
		SCOPED_TRACE(call);
		run(*state, std::string("ok, message = pcall(function() ") + call + " end)");
		EXPECT_EQ("false", global("ok"));
		EXPECT_NE(std::string::npos, global("message").find("quillon.webview"));
	}
	// A deleted handle fails with its own message, and its backend leaves live.
	run(*state, "v:delete() ok, message = pcall(function() v:show() end)");
	EXPECT_EQ("false", global("ok"));
	EXPECT_NE(std::string::npos, global("message").find("deleted web view"));
	EXPECT_TRUE(backends.live.empty());
}

TEST_F(WebViewLuaTest, DeleteReleasesTheCallbacksAndTheHandle)
{
	// seen has weak keys, so counting its entries after collection shows which functions and
	// handles are still referenced. After the replacement 2 remain (kept and v); after delete
	// none.
	run(*state,
		"seen = setmetatable({}, { __mode = 'k' })\n"
		"local replaced, kept = function() end, function() end\n"
		"seen[replaced] = true; seen[kept] = true; seen[v] = true\n"
		"v:setOnPageLoadedCallback(replaced); v:setOnPageLoadedCallback(kept)\n"
		"v:setOnLinkClickedCallback(kept)\n"
		"replaced = nil; collectgarbage(); collectgarbage()\n"
		"afterReplace = 0; for _ in pairs(seen) do afterReplace = afterReplace + 1 end\n"
		"kept = nil; v:delete(); v = nil; collectgarbage(); collectgarbage()\n"
		"afterDelete = 0; for _ in pairs(seen) do afterDelete = afterDelete + 1 end\n");
	EXPECT_EQ("2", global("afterReplace")) << "the replaced callback is released";
	EXPECT_EQ("0", global("afterDelete")) << "delete releases both callbacks and the handle";
}

TEST_F(WebViewLuaTest, CallbacksMayDeleteTheirOwnView)
{
	// Both loads are queued before runPending, so the second arrives after the first callback has
	// deleted the view.
	run(*state, "v:setOnPageLoadedCallback(function(h) h:delete(); collectgarbage() end) v = nil");
	fake().listener->didFinishLoad();
	fake().listener->didFinishLoad();
	pf::MainThreadQueue::runPending();
	EXPECT_TRUE(backends.live.empty());
}

TEST_F(WebViewLuaTest, TheClassIsRegisteredOncePerState)
{
	run(*state, "before = WebView; before.extra = 1");
	// A second interface on the same state keeps the existing table, extra field and all.
	lua::WebViewLuaInterface again(state.ptr());
	EXPECT_EQ("true", global("WebView == before and WebView.extra == 1"));

	lang::Ptr<lua::LuaState> other = new lua::LuaState;
	lua::WebViewLuaInterface otherWebViews(other.ptr());
	// The backends are shared, so live counts v and w across both states.
	run(*other, "w = WebView.new(0, 0, 1, 1) w:show() constant = WebView.LOAD_PAGE_INTO_WEBVIEW");
	EXPECT_EQ(lang::String("1"), other->getGlobals().getString("constant"));
	EXPECT_EQ(2u, backends.live.size());
	// Dropping the other state closes its still-open view.
	other = nullptr;
	EXPECT_EQ(1u, backends.live.size()) << "views still open close with their Lua state";
}

} // namespace
