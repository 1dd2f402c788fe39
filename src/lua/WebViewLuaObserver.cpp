// Turns one web view's page events into calls of the scripts' functions, and parses the page's call texts.
#include "lua/WebViewLuaObserver.h"

#include "lang/truncateToInt.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"

#include "lauxlib.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace lua
{

namespace
{

/** What one page call needs inside the protected call: where to look, and for what. */
struct AllowedCall
{
	const lang::Array<lang::String>* namespacePieces;
	const lang::String* name;
};

/**
 * Runs inside one protected call: argument 1 is the AllowedCall, the rest are
 * the call's arguments. The walk uses raw reads only, from the globals through
 * the allowed table, so no metamethod runs and nothing outside it is reached.
 */
int callAllowedFunction(lua_State* lua)
{
	const AllowedCall* call = static_cast<const AllowedCall*>(lua_touserdata(lua, 1));
	// The walk holds the table it reads from and one key or value at a time.
	luaL_checkstack(lua, 2, "the lookup of a call from the page");
	lua_pushvalue(lua, LUA_GLOBALSINDEX);
	const lang::Array<lang::String>& pieces = *call->namespacePieces;
	for (int i = 0; i < pieces.size(); ++i)
	{
		// Empty pieces (as in ".web") are skipped: the walk goes on from the same table.
		if (pieces[i].length() == 0)
			continue;
		if (!lua_istable(lua, -1))
			return luaL_error(lua, "no table %s for calls from the page", pieces[i].c_str());
		lua_pushlstring(lua, pieces[i].c_str(), pieces[i].length());
		lua_rawget(lua, -2);
		lua_remove(lua, -2);
	}
	if (!lua_istable(lua, -1))
		return luaL_error(lua, "the namespace of calls from the page is no table");
	lua_pushlstring(lua, call->name->c_str(), call->name->length());
	lua_rawget(lua, -2);
	if (!lua_isfunction(lua, -1))
		return luaL_error(lua, "no function %s for calls from the page", call->name->c_str());
	// The function takes the place of the call record; the arguments follow it.
	lua_replace(lua, 1);
	lua_pop(lua, 1);
	lua_call(lua, lua_gettop(lua) - 1, 0);
	return 0;
}

/** A page's number text as a script number; values beyond the float range become infinities. */
lua_Number pageNumber(const lang::String& text)
{
	const double value = std::atof(text.c_str());
	if (value > FLT_MAX)
		return HUGE_VALF;
	if (value < -FLT_MAX)
		return -HUGE_VALF;
	return static_cast<lua_Number>(value);
}

/** Makes a protected call of the function below nargs arguments; an error goes to the debug print. */
bool protectedCall(LuaState* state, int nargs, int nresults)
{
	try
	{
		state->call(nargs, nresults);
		return true;
	}
	catch (const lang::Throwable& error)
	{
		lang::printDebug("WebView Lua: %s\n", error.getMessage().format().c_str());
	}
	return false;
}

bool isQuote(char c)
{
	return c == '"' || c == '\'';
}

/** The pieces that splitting text at every "," gives, counted without making them. */
int countPieces(const lang::String& text)
{
	int pieces = 1;
	const char* at = text.c_str();
	for (int i = 0; i < text.length(); ++i)
		pieces += at[i] == ',';
	return pieces;
}

/**
 * Makes sure the stack has room for slots more values before they are
 * pushed; a page's event that finds none is dropped with a debug line.
 */
bool stackRoomFor(lua_State* lua, int slots, const char* event)
{
	if (lua_checkstack(lua, slots))
		return true;
	lang::printDebug("WebView Lua: no stack room for %s\n", event);
	return false;
}

} // namespace

int WebViewLuaObserver::readInteger(lua_State* lua, int index)
{
	return lua_isnumber(lua, index) ? lang::truncateToInt(lua_tonumber(lua, index)) : 0;
}

void WebViewLuaObserver::onPageLoaded(bool ok, const lang::String& title, pf::WebView*)
{
	if (m_view->m_onPageLoadedRef == -1)
		return;
	// Locals only from here: the script may delete the view, and with it this observer's use.
	LuaState* state = m_luaState;
	lua_State* lua = state->getLua();
	LuaStackGuard guard(lua);
	if (!stackRoomFor(lua, 4, "onPageLoaded"))
		return;
	lua_rawgeti(lua, LUA_REGISTRYINDEX, m_view->m_onPageLoadedRef);
	lua_rawgeti(lua, LUA_REGISTRYINDEX, m_handleRef);
	lua_pushboolean(lua, ok ? 1 : 0);
	lua_pushlstring(lua, title.c_str(), title.length());
	protectedCall(state, 3, 0);
}

int WebViewLuaObserver::onLinkClicked(const lang::String& url, pf::WebView*)
{
	if (m_view->m_onLinkClickedRef == -1)
		return pf::WEBVIEW_LOAD_PAGE_INTO_WEBVIEW;
	LuaState* state = m_luaState;
	lua_State* lua = state->getLua();
	LuaStackGuard guard(lua);
	if (!stackRoomFor(lua, 3, "onLinkClicked"))
		return pf::WEBVIEW_LOAD_PAGE_INTO_WEBVIEW;
	lua_rawgeti(lua, LUA_REGISTRYINDEX, m_view->m_onLinkClickedRef);
	lua_rawgeti(lua, LUA_REGISTRYINDEX, m_handleRef);
	lua_pushlstring(lua, url.c_str(), url.length() < MAX_LINK_URL_BYTES ? url.length() : MAX_LINK_URL_BYTES);
	if (!protectedCall(state, 2, 1))
		return pf::WEBVIEW_LOAD_PAGE_INTO_WEBVIEW;
	const int decision = readInteger(lua, -1);
	if (decision < pf::WEBVIEW_DONT_LOAD_PAGE || decision > pf::WEBVIEW_LOAD_PAGE_INTO_EXTERNAL_BROWSER)
	{
		lang::printDebug("WebView Lua: unknown return code from onLinkClicked()\n");
		return pf::WEBVIEW_LOAD_PAGE_INTO_WEBVIEW;
	}
	return decision;
}

void WebViewLuaObserver::onJavaScriptCall(const lang::String& text)
{
	if (m_allowedNamespace.length() == 0)
		return;
	const lang::Array<lang::String> pieces = m_allowedNamespace.split(".");
	const ParsedCall call = parseCall(text);
	if (call.tooManyArguments)
	{
		lang::printDebug("WebView Lua: call of %s refused: more than %d arguments\n", call.name.c_str(),
			MAX_CALL_ARGUMENTS);
		return;
	}
	if (!call.ok)
		return;
	LuaState* state = m_luaState;
	lua_State* lua = state->getLua();
	LuaStackGuard guard(lua);
	// The dispatcher, the call record and every argument: room for all of them before the first push.
	if (!stackRoomFor(lua, 2 + call.args.size(), call.name.c_str()))
		return;
	const AllowedCall allowed = {&pieces, &call.name};
	lua_pushcfunction(lua, callAllowedFunction);
	lua_pushlightuserdata(lua, const_cast<AllowedCall*>(&allowed));
	for (int i = 0; i < call.args.size(); ++i)
	{
		if (call.isNumber[i])
			lua_pushnumber(lua, pageNumber(call.args[i]));
		else
			lua_pushlstring(lua, call.args[i].c_str(), call.args[i].length());
	}
	protectedCall(state, 1 + call.args.size(), 0);
}

WebViewLuaObserver::ParsedCall WebViewLuaObserver::parseCall(const lang::String& text)
{
	ParsedCall call;
	const int open = text.indexOf("(");
	if (open <= 0)
		return call;
	const int close = text.indexOf(")", open + 1);
	if (close != text.length() - 1)
		return call;
	call.ok = true;
	call.name = text.substring(0, open);
	const lang::String inside = text.substring(open + 1, close);
	if (inside.length() == 0)
		return call;
	// Counted before anything is taken apart: a page's text may hold any number of commas.
	if (countPieces(inside) > MAX_CALL_ARGUMENTS)
	{
		call.ok = false;
		call.tooManyArguments = true;
		return call;
	}
	const lang::Array<lang::String> pieces = inside.split(",");
	for (int i = 0; i < pieces.size(); ++i)
	{
		lang::String arg = pieces[i].trim();
		bool isNumber = true;
		if (arg.length() > 0 && isQuote(arg.charAt(0)))
		{
			arg = arg.substring(1, arg.length());
			isNumber = false;
		}
		// The closing quote is dropped whether or not an opening one was: quotes are not matched.
		if (arg.length() > 0 && isQuote(arg.charAt(arg.length() - 1)))
			arg = arg.substring(0, arg.length() - 1);
		call.args.add(arg);
		call.isNumber.add(isNumber);
	}
	return call;
}

} // lua
