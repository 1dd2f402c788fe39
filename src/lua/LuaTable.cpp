// Lua table handles: registry references, raw typed reads and writes, counting and the visitor walk.
#include "lua/LuaTable.h"

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"
#include "lua/LuaTableVisitor.h"

#include "lauxlib.h"

#include <climits>
#include <cstring>

namespace lua
{

namespace
{

/** Stack slots one level of a walk may use: the table, a key, a value and a nested table. */
const int WALK_STACK_SLOTS = 8;

// Push table[key] raw, the table being on top.
void fetch(lua_State* lua, int index)
{
	// Raw reads bypass __index, so a metatable never supplies a value here.
	lua_rawgeti(lua, -1, index);
}

void fetch(lua_State* lua, const char* key)
{
	// The pushed key moves the table to -2.
	lua_pushstring(lua, key);
	lua_rawget(lua, -2);
}

void fetch(lua_State* lua, const lang::String& key)
{
	lua_pushlstring(lua, key.c_str(), key.length());
	lua_rawget(lua, -2);
}

// Store the value on top raw under key in the table just below it, popping the value.
void assign(lua_State* lua, int index)
{
	// lua_rawseti pops the value and leaves the table on top.
	lua_rawseti(lua, -2, index);
}

void assign(lua_State* lua, const char* key)
{
	lua_pushstring(lua, key);
	// The key is moved under the value, giving table, key, value, so lua_rawset at -3 pops both
	// and leaves the table.
	lua_insert(lua, -2);
	lua_rawset(lua, -3);
}

void assign(lua_State* lua, const lang::String& key)
{
	lua_pushlstring(lua, key.c_str(), key.length());
	lua_insert(lua, -2);
	lua_rawset(lua, -3);
}

// Turns the key into a Format argument for the getTable error text.
lang::Formattable keyArgument(int index)
{
	return lang::Formattable(index);
}

lang::Formattable keyArgument(const char* key)
{
	return lang::Formattable(key);
}

lang::Formattable keyArgument(const lang::String& key)
{
	return lang::Formattable(key);
}

bool isGlobalsKey(lua_State* lua, int index)
{
	size_t length = 0;
	// Only called on keys already of string type, so lua_tolstring converts nothing in place and
	// lua_next keeps a valid key; the length test keeps "_G" followed by anything, even a zero
	// byte, from matching.
	const char* key = lua_tolstring(lua, index, &length);
	return length == 2 && key[0] == '_' && key[1] == 'G';
}

/** A numeric key as an index, truncated toward zero and held to the int range. */
int toIndex(float key)
{
	// A NaN fails both comparisons and lands at INT_MIN; otherwise 3.7 gives 3, -2.5 gives -2 and
	// 1e10 gives INT_MAX, the float bounds keeping the cast in range.
	if (!(key > static_cast<float>(INT_MIN)))
		return INT_MIN;
	if (!(key < static_cast<float>(INT_MAX)))
		return INT_MAX;
	return static_cast<int>(key);
}

} // namespace

// A reference of -1 marks the handle empty, the state that isEmpty and release test.
LuaTable::LuaTable() : m_state(nullptr), m_ref(-1), m_prevHandle(nullptr), m_nextHandle(nullptr)
{
}

LuaTable::LuaTable(LuaState* state) : LuaTable()
{
	if (!state)
		return;
	// adoptTop references the new table and pops it, so the stack ends where it began.
	lua_createtable(state->getLua(), 0, 0);
	adoptTop(state);
}

LuaTable::LuaTable(LuaState* state, int stackIndex) : LuaTable()
{
	if (!state)
		return;
	// The type check throws before anything is pushed, leaving the handle empty and the stack
	// untouched.
	state->checkType(stackIndex, LUA_TTABLE);
	lua_pushvalue(state->getLua(), stackIndex);
	adoptTop(state);
}

LuaTable::LuaTable(const LuaTable& other) : LuaTable()
{
	// Pushing the source's table and referencing it again gives the copy its own reference, so
	// releasing either handle leaves the other's table alive.
	if (other.isEmpty() || !other.m_state)
		return;
	other.pushSelf(other.m_state->getLua());
	adoptTop(other.m_state);
}

LuaTable& LuaTable::operator=(const LuaTable& other)
{
	if (other.isEmpty() || !other.m_state)
	{
		release();
		return *this;
	}
	// The new reference first, so assigning a handle of the same table keeps it alive.
	LuaState* state = other.m_state;
	lua_State* lua = state->getLua();
	other.pushSelf(lua);
	// luaL_ref pops the pushed table.
	const int ref = luaL_ref(lua, LUA_REGISTRYINDEX);
	release();
	m_state = state;
	m_ref = ref;
	state->linkHandle(this);
	return *this;
}

LuaTable::~LuaTable()
{
	release();
}

void LuaTable::adoptTop(LuaState* state)
{
	// luaL_ref pops the value on top; linking the handle lets the interpreter empty it when it
	// closes.
	m_ref = luaL_ref(state->getLua(), LUA_REGISTRYINDEX);
	m_state = state;
	state->linkHandle(this);
}

void LuaTable::release()
{
	// Afterwards the handle is empty, so a second call, such as the destructor's after an empty
	// handle was assigned, does nothing.
	if (m_ref >= 0 && m_state)
	{
		luaL_unref(m_state->getLua(), LUA_REGISTRYINDEX, m_ref);
		m_state->unlinkHandle(this);
	}
	m_state = nullptr;
	m_ref = -1;
}

lua_State* LuaTable::checkedLua(const char* operation) const
{
	if (m_ref < 0 || !m_state)
		lang::throwError(LuaException(lang::Format("Lua table handle is empty in {0}", operation)));
	return m_state->getLua();
}

template <class R, class Key, class Read>
R LuaTable::readAt(const Key& key, const char* operation, Read read) const
{
	// The handle is checked before anything is pushed, and read sees the value at -1 with the
	// table under it.
	lua_State* lua = checkedLua(operation);
	LuaStackGuard guard(lua);
	pushSelf(lua);
	fetch(lua, key);
	return read(lua);
}

namespace
{

// An exact type test, unlike readIsNumber and readIsString, which also accept values Lua would
// convert: "5" counts for isNumber and 5 for isString.
auto typeIs(int type)
{
	return [type](lua_State* lua) { return lua_type(lua, -1) == type; };
}

bool readIsNumber(lua_State* lua)
{
	return lua_isnumber(lua, -1) != 0;
}

bool readIsString(lua_State* lua)
{
	return lua_isstring(lua, -1) != 0;
}

// lua_toboolean gives false only for nil and false.
bool readBoolean(lua_State* lua)
{
	return lua_toboolean(lua, -1) != 0;
}

float readNumber(lua_State* lua)
{
	// lua_tonumber converts a numeric string ("12" gives 12) and gives 0 for anything else.
	return lua_tonumber(lua, -1);
}

lang::String readString(lua_State* lua)
{
	// A number is converted in its pushed copy, so the table still holds a number; tables,
	// booleans and nil give null here and so the empty string.
	const char* text = lua_tolstring(lua, -1, nullptr);
	return text ? lang::String(text) : lang::String();
}

} // namespace

bool LuaTable::isBoolean(int index) const { return readAt<bool>(index, "isBoolean", typeIs(LUA_TBOOLEAN)); }
bool LuaTable::isBoolean(const char* key) const { return readAt<bool>(key, "isBoolean", typeIs(LUA_TBOOLEAN)); }
bool LuaTable::isBoolean(const lang::String& key) const
{
	return readAt<bool>(key, "isBoolean", typeIs(LUA_TBOOLEAN));
}
bool LuaTable::isTable(int index) const { return readAt<bool>(index, "isTable", typeIs(LUA_TTABLE)); }
bool LuaTable::isTable(const char* key) const { return readAt<bool>(key, "isTable", typeIs(LUA_TTABLE)); }
bool LuaTable::isTable(const lang::String& key) const { return readAt<bool>(key, "isTable", typeIs(LUA_TTABLE)); }
bool LuaTable::isNumber(int index) const { return readAt<bool>(index, "isNumber", readIsNumber); }
bool LuaTable::isNumber(const char* key) const { return readAt<bool>(key, "isNumber", readIsNumber); }
bool LuaTable::isNumber(const lang::String& key) const { return readAt<bool>(key, "isNumber", readIsNumber); }
bool LuaTable::isString(int index) const { return readAt<bool>(index, "isString", readIsString); }
bool LuaTable::isString(const char* key) const { return readAt<bool>(key, "isString", readIsString); }
bool LuaTable::isString(const lang::String& key) const { return readAt<bool>(key, "isString", readIsString); }
bool LuaTable::getBoolean(int index) const { return readAt<bool>(index, "getBoolean", readBoolean); }
bool LuaTable::getBoolean(const char* key) const { return readAt<bool>(key, "getBoolean", readBoolean); }
bool LuaTable::getBoolean(const lang::String& key) const { return readAt<bool>(key, "getBoolean", readBoolean); }
float LuaTable::getNumber(int index) const { return readAt<float>(index, "getNumber", readNumber); }
float LuaTable::getNumber(const char* key) const { return readAt<float>(key, "getNumber", readNumber); }
float LuaTable::getNumber(const lang::String& key) const { return readAt<float>(key, "getNumber", readNumber); }
lang::String LuaTable::getString(int index) const { return readAt<lang::String>(index, "getString", readString); }
lang::String LuaTable::getString(const char* key) const { return readAt<lang::String>(key, "getString", readString); }
lang::String LuaTable::getString(const lang::String& key) const
{
	return readAt<lang::String>(key, "getString", readString);
}

template <class Key>
LuaTable LuaTable::tableAt(const Key& key) const
{
	lua_State* lua = checkedLua("getTable");
	LuaStackGuard guard(lua);
	pushSelf(lua);
	fetch(lua, key);
	// Unlike the other reads, a wrong type here throws, naming the key.
	const int type = lua_type(lua, -1);
	if (type != LUA_TTABLE)
	{
		lang::throwError(LuaException(lang::Format("Tried to get value {0} from table, but type was {1} instead of {2}",
			keyArgument(key), LuaState::getTypeName(type), "TABLE")));
	}
	// adoptTop pops the fetched table into the new handle's own reference before the guard goes
	// out of scope.
	LuaTable table;
	table.adoptTop(m_state);
	return table;
}

LuaTable LuaTable::getTable(int index) const { return tableAt(index); }
LuaTable LuaTable::getTable(const char* key) const { return tableAt(key); }
LuaTable LuaTable::getTable(const lang::String& key) const { return tableAt(key); }

template <class Key, class Push>
void LuaTable::storeAt(const Key& key, const char* operation, Push push)
{
	lua_State* lua = checkedLua(operation);
	LuaStackGuard guard(lua);
	pushSelf(lua);
	// push runs with the table on top, and assign then stores the pushed value raw and pops it.
	push(lua);
	assign(lua, key);
}

namespace
{

auto pushesBoolean(bool value)
{
	return [value](lua_State* lua) { lua_pushboolean(lua, value ? 1 : 0); };
}

auto pushesNumber(float value)
{
	return [value](lua_State* lua) { lua_pushnumber(lua, value); };
}

auto pushesTable(const LuaTable* table)
{
	// pushTable pushes nil for a null pointer or an empty handle, and a raw store of nil removes
	// the entry.
	return [table](lua_State* lua) { pushTable(lua, table); };
}

} // namespace

void LuaTable::setBoolean(const char* key, bool value) { storeAt(key, "setBoolean", pushesBoolean(value)); }
void LuaTable::setBoolean(const lang::String& key, bool value) { storeAt(key, "setBoolean", pushesBoolean(value)); }
void LuaTable::setBoolean(int index, bool value) { storeAt(index, "setBoolean", pushesBoolean(value)); }
void LuaTable::setNumber(const char* key, float value) { storeAt(key, "setNumber", pushesNumber(value)); }
void LuaTable::setNumber(const lang::String& key, float value) { storeAt(key, "setNumber", pushesNumber(value)); }
void LuaTable::setNumber(int index, float value) { storeAt(index, "setNumber", pushesNumber(value)); }

void LuaTable::setString(const char* key, const char* value)
{
	// lua_pushstring pushes nil for a null value, so the entry is removed.
	storeAt(key, "setString", [value](lua_State* lua) { lua_pushstring(lua, value); });
}

void LuaTable::setString(const char* key, const lang::String& value)
{
	// Capturing by reference is enough because storeAt calls the lambda before it returns.
	storeAt(key, "setString", [&value](lua_State* lua) { pushString(lua, value); });
}

void LuaTable::setString(const lang::String& key, const lang::String& value)
{
	storeAt(key, "setString", [&value](lua_State* lua) { pushString(lua, value); });
}

void LuaTable::setString(int index, const lang::String& value)
{
	storeAt(index, "setString", [&value](lua_State* lua) { pushString(lua, value); });
}

void LuaTable::setTable(const char* key, const LuaTable& value) { storeAt(key, "setTable", pushesTable(&value)); }
void LuaTable::setTable(const lang::String& key, const LuaTable& value) { storeAt(key, "setTable", pushesTable(&value)); }
void LuaTable::setTable(int index, const LuaTable& value) { storeAt(index, "setTable", pushesTable(&value)); }
void LuaTable::setObject(const char* key, LuaObject* object) { storeAt(key, "setObject", pushesTable(object)); }
// lua_pushnil serves as the push function, storing nil to delete the entry.
void LuaTable::remove(const char* key) { storeAt(key, "remove", lua_pushnil); }
void LuaTable::remove(const lang::String& key) { storeAt(key, "remove", lua_pushnil); }
void LuaTable::remove(int index) { storeAt(index, "remove", lua_pushnil); }

int LuaTable::size() const
{
	lua_State* lua = checkedLua("size");
	LuaStackGuard guard(lua);
	pushSelf(lua);
	int count = 0;
	// Counting with lua_next takes in every key, array part and hash part alike: {1, 2, x = 3}
	// gives 3. Each pass pops the value and leaves the key for the next step.
	lua_pushnil(lua);
	while (lua_next(lua, -2) != 0)
	{
		++count;
		lua_pop(lua, 1);
	}
	return count;
}

void LuaTable::pushValue(const char* key) const
{
	lua_State* lua = checkedLua("pushValue");
	// No guard here: lua_remove drops the table and leaves exactly one new value on the stack for
	// the caller.
	pushSelf(lua);
	fetch(lua, key);
	lua_remove(lua, -2);
}

void LuaTable::runScript(io::InputStream* in, bool acceptPrecompiled)
{
	// The check comes before in is used; the whole available stream is compiled, named by its
	// toString, with this table as the environment.
	checkedLua("runScript");
	m_state->compileAndRun(in, in->available(), in->toString(), this, acceptPrecompiled);
}

bool LuaTable::Path::contains(const void* t) const
{
	// Walks up the chain of tables being visited, one step per nesting level.
	for (const Path* p = this; p; p = p->parent)
	{
		if (p->table == t)
			return true;
	}
	return false;
}

void LuaTable::visit(LuaTableVisitor* visitor) const
{
	// Checked before begin, so an empty handle throws before the visitor hears anything.
	checkedLua("visit");
	visitor->begin();
	visitEntries(visitor, nullptr);
	visitor->end();
}

void LuaTable::visitEntries(LuaTableVisitor* visitor, const Path* parent) const
{
	lua_State* lua = checkedLua("visit");
	LuaStackGuard guard(lua);
	// Each level of nesting uses more stack; refusing when the stack cannot grow turns deep
	// nesting into a LuaException.
	if (!lua_checkstack(lua, WALK_STACK_SLOTS))
		lang::throwError(LuaException(lang::Format("Lua table nested too deeply in {0}", "visit")));
	pushSelf(lua);
	// An absolute index, since the key and value pushed later would shift a relative one.
	const int table = lua_gettop(lua);
	const Path here = {lua_topointer(lua, table), parent};
	LuaState* state = m_state;
	// nil as the first key starts lua_next at the beginning.
	lua_pushnil(lua);
	// next checks the table and leaves the key at -2 and the value at -1.
	while (state->next(table))
	{
		const char* key = nullptr;
		int index = 0;
		if (lua_type(lua, -2) == LUA_TSTRING)
		{
			if (isGlobalsKey(lua, -2))
			{
				// Only the value is popped: the key must stay for lua_next's next step.
				lua_pop(lua, 1);
				continue;
			}
			// The key text stays valid while the key sits on the stack, which it does until
			// lua_next moves on.
			key = state->toString(-2);
		}
		else
		{
			// A number key is truncated: 2.5 becomes 2. Any key that is neither string nor number
			// makes toNumber throw the type-check LuaException.
			index = toIndex(state->toNumber(-2));
		}

		switch (lua_type(lua, -1))
		{
		case LUA_TSTRING:
			if (key)
				visitor->visitString(key, state->toString(-1));
			else
				visitor->visitString(index, state->toString(-1));
			break;
		case LUA_TNUMBER:
			if (key)
				visitor->visitNumber(key, state->toNumber(-1));
			else
				visitor->visitNumber(index, state->toNumber(-1));
			break;
		case LUA_TBOOLEAN:
			if (key)
				visitor->visitBoolean(key, state->toBoolean(-1));
			else
				visitor->visitBoolean(index, state->toBoolean(-1));
			break;
		case LUA_TTABLE:
			// Every engine object's table reaches itself through "this": such an entry is skipped.
			if (!here.contains(lua_topointer(lua, -1)))
			{
				// For a numeric key, key is null here, and the index is not passed to beginTable.
				visitor->beginTable(key);
				// The nested handle takes its own reference, released when the block ends; its
				// walk pushes the table again on the same stack.
				LuaTable nested(state, -1);
				// Passing here extends the path, so a table further down that points back to any
				// table on the way is skipped.
				nested.visitEntries(visitor, &here);
				visitor->endTable();
			}
			break;
		default:
			break;
		}
		// Popping the value leaves the key for lua_next.
		lua_pop(lua, 1);
	}
}

} // lua
