// The scripts' web views: the Lua class "quillon.webview" and the global table "WebView".
#pragma once

#include "lua/LuaObject.h"

namespace lua
{

/**
 * Registers the class and the global "WebView" in the Lua state, once per
 * state (a second interface on the same state adds nothing). Handles are full
 * userdata of the class, checked on every call, so no other value can pass
 * for a web view. Destroying the interface leaves the registration; a view
 * still open when the state closes is closed with it.
 */
class WebViewLuaInterface : public LuaObject
{
public:
	/** Name of the class's metatable in the registry. */
	static const char* const CLASS_NAME;

	explicit WebViewLuaInterface(LuaState* lua);
	~WebViewLuaInterface() override;

	/** Registers the class into lua unless it has it already. */
	static void registerClass(lua_State* lua);
};

} // lua
