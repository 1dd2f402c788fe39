// The scripts' web views: the Lua class "quillon.webview" and the global table "WebView".
#include "lua/WebViewLuaInterface.h"

#include "lua/WebViewLuaObserver.h"
#include "pf/WebView.h"

#include "lauxlib.h"

#include <new>

namespace lua
{

const char* const WebViewLuaInterface::CLASS_NAME = "quillon.webview";

namespace
{

/**
 * The script's handle: a full userdata of the class. It holds one reference
 * to the web view until "delete", and the view's observer for as long as the
 * handle exists, so the observer outlives every callback of its view.
 */
struct WebViewHandle
{
	pf::WebView* view;
	WebViewLuaObserver observer;
	bool finalized;

	WebViewHandle(pf::WebView* v, LuaState* state) : view(v), observer(v, state), finalized(false) {}
};

/** Argument 1 as an open web view's handle; a value of another kind raises the standard argument error. */
WebViewHandle* checkHandle(lua_State* lua)
{
	WebViewHandle* handle = static_cast<WebViewHandle*>(luaL_checkudata(lua, 1, WebViewLuaInterface::CLASS_NAME));
	if (!handle->view)
		luaL_error(lua, "Attempt to use a deleted web view");
	return handle;
}

pf::WebView* checkView(lua_State* lua)
{
	return checkHandle(lua)->view;
}

/** Argument index as text: a number converted, anything else (nil included) empty. */
lang::String textArgument(lua_State* lua, int index)
{
	size_t length = 0;
	const char* text = lua_isstring(lua, index) ? lua_tolstring(lua, index, &length) : nullptr;
	return text ? lang::String(text, static_cast<int>(length)) : lang::String();
}

void unref(lua_State* lua, int* ref)
{
	if (*ref != -1)
		luaL_unref(lua, LUA_REGISTRYINDEX, *ref);
	*ref = -1;
}

/** Closes the view: its callbacks and the handle's own reference go, then the view itself. */
void closeHandle(lua_State* lua, WebViewHandle* handle)
{
	pf::WebView* view = handle->view;
	if (!view)
		return;
	handle->view = nullptr;
	unref(lua, &view->m_onPageLoadedRef);
	unref(lua, &view->m_onLinkClickedRef);
	unref(lua, &handle->observer.m_handleRef);
	view->releaseReference();
}

/** Keeps argument 2 as the callback in *ref when it is a function; anything else removes it. */
void setCallback(lua_State* lua, int* ref)
{
	unref(lua, ref);
	if (lua_isfunction(lua, 2))
	{
		lua_pushvalue(lua, 2);
		*ref = luaL_ref(lua, LUA_REGISTRYINDEX);
	}
}

int newWebView(lua_State* lua)
{
	const int x = WebViewLuaObserver::readInteger(lua, 1);
	const int y = WebViewLuaObserver::readInteger(lua, 2);
	const int a = WebViewLuaObserver::readInteger(lua, 3);
	const int b = WebViewLuaObserver::readInteger(lua, 4);
	LuaState* state = LuaState::find(lua);
	if (!state)
		return luaL_error(lua, "WebView.new needs the engine's Lua state");
	void* memory = lua_newuserdata(lua, sizeof(WebViewHandle));
	pf::WebView* view = new pf::WebView(x, y, a, b);
	view->addReference();
	WebViewHandle* handle = new (memory) WebViewHandle(view, state);
	luaL_getmetatable(lua, WebViewLuaInterface::CLASS_NAME);
	lua_setmetatable(lua, -2);
	// While the view is open the registry holds the handle: the callbacks pass it to the scripts.
	lua_pushvalue(lua, -1);
	handle->observer.m_handleRef = luaL_ref(lua, LUA_REGISTRYINDEX);
	view->setObserver(&handle->observer);
	return 1;
}

int deleteWebView(lua_State* lua)
{
	closeHandle(lua, checkHandle(lua));
	return 0;
}

int finalize(lua_State* lua)
{
	WebViewHandle* handle = static_cast<WebViewHandle*>(luaL_checkudata(lua, 1, WebViewLuaInterface::CLASS_NAME));
	if (handle->finalized)
		return 0;
	closeHandle(lua, handle);
	handle->finalized = true;
	handle->~WebViewHandle();
	return 0;
}

int show(lua_State* lua)
{
	checkView(lua)->show();
	return 0;
}

int hide(lua_State* lua)
{
	checkView(lua)->hide();
	return 0;
}

int loadPage(lua_State* lua)
{
	pf::WebView* view = checkView(lua);
	view->loadUrl(textArgument(lua, 2));
	return 0;
}

int loadLocalPage(lua_State* lua)
{
	pf::WebView* view = checkView(lua);
	view->loadLocalUrl(textArgument(lua, 2));
	return 0;
}

int reloadPage(lua_State* lua)
{
	checkView(lua)->reload();
	return 0;
}

int setOnLinkClickedCallback(lua_State* lua)
{
	setCallback(lua, &checkView(lua)->m_onLinkClickedRef);
	return 0;
}

int setOnPageLoadedCallback(lua_State* lua)
{
	setCallback(lua, &checkView(lua)->m_onPageLoadedRef);
	return 0;
}

int allowCallsFromJavaScript(lua_State* lua)
{
	WebViewHandle* handle = checkHandle(lua);
	handle->observer.m_allowedNamespace = textArgument(lua, 2);
	return 0;
}

int executeJavaScript(lua_State* lua)
{
	pf::WebView* view = checkView(lua);
	lang::String* result = view->executeJavaScript(textArgument(lua, 2));
	if (result)
	{
		lua_pushlstring(lua, result->c_str(), result->length());
		delete result;
	}
	else
	{
		lua_pushstring(lua, "");
	}
	return 1;
}

int asyncExecuteJavaScript(lua_State* lua)
{
	pf::WebView* view = checkView(lua);
	view->asyncExecuteJavaScript(textArgument(lua, 2));
	return 0;
}

const luaL_Reg METHODS[] = {
	{"delete", deleteWebView},
	{"show", show},
	{"hide", hide},
	{"loadPage", loadPage},
	{"loadLocalPage", loadLocalPage},
	{"reloadPage", reloadPage},
	{"setOnLinkClickedCallback", setOnLinkClickedCallback},
	{"setOnPageLoadedCallback", setOnPageLoadedCallback},
	{"allowCallsFromJavaScript", allowCallsFromJavaScript},
	{"executeJavaScript", executeJavaScript},
	{"asyncExecuteJavaScript", asyncExecuteJavaScript},
	{"__gc", finalize},
	{nullptr, nullptr},
};

const luaL_Reg FUNCTIONS[] = {
	{"new", newWebView},
	{nullptr, nullptr},
};

} // namespace

WebViewLuaInterface::WebViewLuaInterface(LuaState* lua) : LuaObject(lua)
{
	registerClass(lua->getLua());
}

WebViewLuaInterface::~WebViewLuaInterface() {}

void WebViewLuaInterface::registerClass(lua_State* lua)
{
	LuaStackGuard guard(lua);
	// An existing metatable means this state has the class already.
	if (!luaL_newmetatable(lua, CLASS_NAME))
		return;
	lua_pushvalue(lua, -1);
	lua_setfield(lua, -2, "__index");
	luaL_register(lua, nullptr, METHODS);
	luaL_register(lua, "WebView", FUNCTIONS);
	lua_pushstring(lua, "0");
	lua_setfield(lua, -2, "DONT_LOAD_PAGE");
	lua_pushstring(lua, "1");
	lua_setfield(lua, -2, "LOAD_PAGE_INTO_WEBVIEW");
	lua_pushstring(lua, "2");
	lua_setfield(lua, -2, "LOAD_PAGE_INTO_EXTERNAL_BROWSER");
}

} // lua
