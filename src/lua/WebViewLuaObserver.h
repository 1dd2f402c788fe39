// Turns one web view's page events into calls of the scripts' functions, and parses the page's call texts.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"
#include "pf/WebView.h"

#include "lua.h"

namespace lua
{

class LuaState;

/**
 * One per web view, made by "new". Every call into the scripts is protected:
 * an error goes to the debug print and the page carries on. A page may call
 * only the functions of the table named by m_allowedNamespace.
 */
class WebViewLuaObserver : public pf::WebViewObserver
{
public:
	/** A link's URL reaches the link callback cut to this many bytes. */
	static const int MAX_LINK_URL_BYTES = 150;
	/**
	 * The most arguments a page's call may carry; a call with more is refused
	 * whole. A script function can name at most LUAI_MAXVARS (200) parameters,
	 * so no call a script is written to take in full is refused, while the
	 * stack room a call needs stays small and bounded.
	 */
	static const int MAX_CALL_ARGUMENTS = LUAI_MAXVARS;

	/** A call text taken apart: the name and the arguments, each flagged number or string. */
	struct ParsedCall
	{
		bool ok = false;
		lang::String name;
		lang::Array<lang::String> args;
		lang::Array<bool> isNumber;
		/** More than MAX_CALL_ARGUMENTS arguments: ok is false, the name is set and no argument was taken apart. */
		bool tooManyArguments = false;
	};

	pf::WebView* m_view;
	LuaState* m_luaState;
	/** Dotted path of the table whose functions pages may call; empty: none. */
	lang::String m_allowedNamespace;
	/** Registry reference of the script handle while the view is open (-1 after "delete"). */
	int m_handleRef = -1;

	WebViewLuaObserver(pf::WebView* view, LuaState* luaState) : m_view(view), m_luaState(luaState) {}

	void onPageLoaded(bool ok, const lang::String& title, pf::WebView* webView) override;
	int onLinkClicked(const lang::String& url, pf::WebView* webView) override;
	void onJavaScriptCall(const lang::String& text) override;

	/** Parses "name(arg, 'text', ...)"; ok is false for text of another form and for too many arguments. */
	static ParsedCall parseCall(const lang::String& text);

	/**
	 * The value at index as an int: a number truncated (saturated at the int
	 * range, NaN 0), a numeric string converted, anything else 0.
	 */
	static int readInteger(lua_State* lua, int index);
};

} // lua
