// The engine's handle to one Lua table, kept alive through a reference in the Lua registry.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

#include "lua.h"

namespace io
{
class InputStream;
class OutputStream;
}

namespace lua
{

class LuaState;
class LuaObject;
class LuaTableVisitor;
struct WriteLayout;

/**
 * Each handle owns exactly one registry reference (or none, when empty), so
 * copies live independently of their source. Reads and writes are raw (no
 * metamethods) and leave the stack as they found it. An empty handle refuses
 * every table operation with LuaException. A handle that outlives its
 * interpreter is emptied when the interpreter closes and touches it no more.
 */
class LuaTable : public lang::Object
{
public:
	/** An empty handle. */
	LuaTable();

	/** A new empty Lua table; a null state gives an empty handle. */
	explicit LuaTable(LuaState* state);

	/** The table at stackIndex; anything else throws the type-check error. */
	LuaTable(LuaState* state, int stackIndex);

	LuaTable(const LuaTable& other);

	/** Takes the new reference before it releases the old one, so self-assignment keeps the table. */
	LuaTable& operator=(const LuaTable& other);

	~LuaTable() override;

	/** True when the handle holds no table. */
	bool isEmpty() const { return m_ref < 0; }

	/** The interpreter, or null for an empty handle. */
	LuaState* getState() const { return m_state; }

	/** The registry reference, or -1 for an empty handle. */
	int getReference() const { return m_ref; }

	bool isBoolean(int index) const;
	bool isBoolean(const char* key) const;
	bool isBoolean(const lang::String& key) const;
	bool isTable(int index) const;
	bool isTable(const char* key) const;
	bool isTable(const lang::String& key) const;
	bool isNumber(int index) const;
	bool isNumber(const char* key) const;
	bool isNumber(const lang::String& key) const;
	bool isString(int index) const;
	bool isString(const char* key) const;
	bool isString(const lang::String& key) const;

	/** False for a missing value and for false, true for every other value. */
	bool getBoolean(int index) const;
	bool getBoolean(const char* key) const;
	bool getBoolean(const lang::String& key) const;

	/** The number, a numeric string converted, or 0. */
	float getNumber(int index) const;
	float getNumber(const char* key) const;
	float getNumber(const lang::String& key) const;

	/** A string up to its first zero byte, a number as text, or the empty string. */
	lang::String getString(int index) const;
	lang::String getString(const char* key) const;
	lang::String getString(const lang::String& key) const;

	/** A new handle to the table stored under the key; any other value throws. */
	LuaTable getTable(int index) const;
	LuaTable getTable(const char* key) const;
	LuaTable getTable(const lang::String& key) const;

	void setBoolean(const char* key, bool value);
	void setBoolean(const lang::String& key, bool value);
	void setBoolean(int index, bool value);
	void setNumber(const char* key, float value);
	void setNumber(const lang::String& key, float value);
	void setNumber(int index, float value);
	/** A null value removes the entry. */
	void setString(const char* key, const char* value);
	void setString(const char* key, const lang::String& value);
	void setString(const lang::String& key, const lang::String& value);
	void setString(int index, const lang::String& value);
	/** Stores the handle's table, or nil when the handle is empty. */
	void setTable(const char* key, const LuaTable& value);
	void setTable(const lang::String& key, const LuaTable& value);
	void setTable(int index, const LuaTable& value);
	/** Stores the object's table, or nil for a null object. */
	void setObject(const char* key, LuaObject* object);
	void remove(const char* key);
	void remove(const lang::String& key);
	void remove(int index);

	/** Number of entries of any key type. */
	int size() const;

	/** Pushes table[key] (raw) and leaves it on the stack for the caller. */
	void pushValue(const char* key) const;

	/**
	 * Walks the table: begin, the entries, end. Entries under "_G", values
	 * that are not strings, numbers, booleans or tables, and tables already
	 * being walked further up (a table that reaches itself) are skipped.
	 */
	void visit(LuaTableVisitor* visitor) const;

	/** Compiles and runs the whole stream with this table as its environment. */
	void runScript(io::InputStream* in, bool acceptPrecompiled = false);

	/**
	 * Writes the entries as Lua source text: assignments at the top level
	 * (indent 0, not nested), a table constructor's body when nested. Only
	 * text that lua::BareInterpreter loads back is written: a run of values
	 * without keys that would leave Lua's compiler too few registers for the
	 * tables nested in it is written with its keys instead, and a table that
	 * nests deeper than MAX_DATA_DEPTH, holds more than MAX_DATA_VALUES
	 * entries that read back, or contains itself, is refused with
	 * LuaException before a byte is written; a text that grows past
	 * MAX_DATA_TEXT_BYTES (LuaDataLimits.h) stops with LuaException, out
	 * then holding its beginning.
	 */
	void write(io::OutputStream* out, int indent, bool nested) const;

	/** Writes the value at stackIndex; indent is that of the entry holding it. */
	void writeValue(io::OutputStream* out, int stackIndex, int indent) const;

protected:
	/** The interpreter's current thread; throws LuaException naming operation when the handle is empty. */
	lua_State* checkedLua(const char* operation) const;

	/** Pushes this handle's table (the handle must hold one). */
	void pushSelf(lua_State* lua) const { lua_rawgeti(lua, LUA_REGISTRYINDEX, m_ref); }

private:
	friend class LuaState;

	/** One table on the way down a walk, so that a table reaching itself is noticed. */
	struct Path
	{
		const void* table;
		const Path* parent;

		bool contains(const void* t) const;
	};

	LuaState* m_state;
	int m_ref;
	LuaTable* m_prevHandle;
	LuaTable* m_nextHandle;

	/** Takes a reference to the value on top (popping it) in state's interpreter. */
	void adoptTop(LuaState* state);
	/** Releases the reference and empties the handle. */
	void release();

	void visitEntries(LuaTableVisitor* visitor, const Path* parent) const;
	/**
	 * base is the register of the compiled text that this table's
	 * constructor takes; layout, when given, says which tables must leave
	 * their runs of values with keys so that the text compiles (LuaTableWriter.cpp).
	 */
	void writeEntries(io::OutputStream* out, int indent, bool nested, const Path* parent, const WriteLayout* layout,
		int base) const;
	void writeValueAt(io::OutputStream* out, int stackIndex, int indent, const Path* parent, const WriteLayout* layout,
		int base) const;

	/** Pushes the table and table[key], hands the interpreter to read and restores the stack. */
	template <class R, class Key, class Read>
	R readAt(const Key& key, const char* operation, Read read) const;
	template <class Key>
	LuaTable tableAt(const Key& key) const;
	/** Pushes the table and the value push makes, stores it raw under key and restores the stack. */
	template <class Key, class Push>
	void storeAt(const Key& key, const char* operation, Push push);
};

} // lua
