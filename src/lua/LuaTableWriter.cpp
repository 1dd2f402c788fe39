// Writes a Lua table as Lua source text: the format of the player's save files.
#include "lua/LuaTable.h"

#include "io/OutputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaDataLimits.h"
#include "lua/LuaException.h"
#include "lua/LuaSourceText.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"

#include <cstring>

namespace lua
{

namespace
{

/** Spaces per nesting level. */
const int INDENT_STEP = 4;
/** Stack slots one nesting level uses: the table, a key, a value and a nested table. */
const int WRITE_STACK_SLOTS = 8;
/** Stack slots one nesting level of the count uses: a key and a value, the value being the next table. */
const int COUNT_STACK_SLOTS = 2;

// The format is written one byte per stream call; the game host hands in a memory or file stream.
void writeBytes(io::OutputStream* out, const char* bytes, size_t count)
{
	for (size_t i = 0; i < count; ++i)
		out->write(bytes + i, 1);
}

void writeText(io::OutputStream* out, const char* text)
{
	writeBytes(out, text, std::strlen(text));
}

void writeIndent(io::OutputStream* out, int indent)
{
	for (int i = 0; i < indent; ++i)
		out->write(" ", 1);
}

/** A quoted string that reads back byte for byte and never ends early: escaped as Lua's %q escapes. */
void writeQuoted(io::OutputStream* out, const char* s, size_t length)
{
	out->write("\"", 1);
	for (size_t i = 0; i < length; ++i)
	{
		switch (s[i])
		{
		case '"':
		case '\\':
		case '\n':
			out->write("\\", 1);
			out->write(s + i, 1);
			break;
		case '\r':
			writeText(out, "\\r");
			break;
		case '\0':
			writeText(out, "\\000");
			break;
		default:
			out->write(s + i, 1);
			break;
		}
	}
	out->write("\"", 1);
}

void writeNumber(io::OutputStream* out, float value)
{
	char text[NUMBER_TEXT_SIZE];
	const int length = formatNumber(value, text);
	writeBytes(out, text, static_cast<size_t>(length));
}

bool isGlobalsKey(lua_State* lua, int index)
{
	size_t length = 0;
	const char* key = lua_tolstring(lua, index, &length);
	return length == 2 && key[0] == '_' && key[1] == 'G';
}

/** Keys of these types have a source form; entries under any other key are left out. */
bool isWritableKeyType(int type)
{
	return type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TBOOLEAN;
}

/**
 * At the top level every entry is an assignment to a name, so a key that is
 * not a plain name has no source form there; such a table is refused before
 * anything is written.
 */
void checkTopLevelKeys(lua_State* lua, int table)
{
	lua_pushnil(lua);
	while (lua_next(lua, table) != 0)
	{
		const int type = lua_type(lua, -2);
		if (type == LUA_TSTRING)
		{
			size_t length = 0;
			const char* key = lua_tolstring(lua, -2, &length);
			if (!isGlobalsKey(lua, -2) && !isPlainName(key, length))
			{
				lang::throwError(LuaException(
					lang::Format("Lua table key \"{0}\" cannot be written at the top level", key)));
			}
		}
		else if (isWritableKeyType(type))
		{
			lang::throwError(LuaException(lang::Format("Lua table key of type {0} cannot be written at the top level",
				LuaState::getTypeName(type))));
		}
		lua_pop(lua, 1);
	}
}

/** Values that are written as themselves; any other is written as nil and reads back as no entry. */
bool isDataValueType(int type)
{
	return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE;
}

/** The bytes of the string at index, 0 for any other type (which is never converted in place). */
size_t stringBytes(lua_State* lua, int index)
{
	size_t length = 0;
	if (lua_type(lua, index) == LUA_TSTRING)
		lua_tolstring(lua, index, &length);
	return length;
}

[[noreturn]] void throwTextTooLong()
{
	lang::throwError(
		LuaException(lang::Format("Lua table's text would be longer than {0,d} bytes", MAX_DATA_TEXT_BYTES)));
}

/** What a table's text rebuilds, as the bare interpreter counts it when it loads the text. */
struct DataCount
{
	/** Entries, nested ones included. */
	int values;
	/** Bytes of their string keys and values: the least text they take. */
	size_t stringBytes;
	/** The tables being walked, outermost first: a table found among them contains itself. */
	const void* path[MAX_DATA_DEPTH + 1];
};

/**
 * Walks the table on top of the stack, depth levels down, through the
 * entries the writer writes with a value, a shared table once for every
 * time it is written; throws LuaException at the first limit the text
 * would pass. Never goes deeper than MAX_DATA_DEPTH, however deep the table.
 */
void countData(lua_State* lua, int depth, DataCount& count)
{
	if (!lua_checkstack(lua, COUNT_STACK_SLOTS))
		lang::throwError(LuaException(lang::Format("Lua table nested too deeply in {0}", "write")));
	const int table = lua_gettop(lua);
	count.path[depth] = lua_topointer(lua, table);
	lua_pushnil(lua);
	while (lua_next(lua, table) != 0)
	{
		const int keyType = lua_type(lua, -2);
		const int valueType = lua_type(lua, -1);
		const bool written = isWritableKeyType(keyType) && !(keyType == LUA_TSTRING && isGlobalsKey(lua, -2));
		if (written && isDataValueType(valueType))
		{
			if (++count.values > MAX_DATA_VALUES)
				lang::throwError(LuaException(lang::Format("Lua table holds more than {0,d} values", MAX_DATA_VALUES)));
			count.stringBytes += stringBytes(lua, -2) + stringBytes(lua, -1);
			if (count.stringBytes > static_cast<size_t>(MAX_DATA_TEXT_BYTES))
				throwTextTooLong();
			if (valueType == LUA_TTABLE)
			{
				if (depth + 1 > MAX_DATA_DEPTH)
					lang::throwError(
						LuaException(lang::Format("Lua table nests tables deeper than {0,d}", MAX_DATA_DEPTH)));
				const void* nested = lua_topointer(lua, -1);
				for (int level = 0; level <= depth; ++level)
				{
					if (count.path[level] == nested)
						lang::throwError(LuaException(lang::Format("Lua table to write contains itself")));
				}
				countData(lua, depth + 1, count);
			}
		}
		lua_pop(lua, 1);
	}
}

/** Passes the text on to out, and stops the writer once the text grows longer than the loader reads. */
class BoundedText : public io::OutputStream
{
public:
	explicit BoundedText(io::OutputStream* out) : m_out(out), m_bytes(0) {}

	void write(const void* src, int n) override
	{
		m_bytes += n;
		if (m_bytes > MAX_DATA_TEXT_BYTES)
			throwTextTooLong();
		m_out->write(src, n);
	}

	lang::String toString() const override { return m_out->toString(); }

private:
	io::OutputStream* m_out;
	long long m_bytes;
};

/** The key of a bracketed entry: a quoted string, a number or a boolean. */
void writeBracketedKey(io::OutputStream* out, lua_State* lua, int index)
{
	out->write("[", 1);
	switch (lua_type(lua, index))
	{
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* key = lua_tolstring(lua, index, &length);
		writeQuoted(out, key, length);
		break;
	}
	case LUA_TNUMBER:
		writeNumber(out, lua_tonumber(lua, index));
		break;
	default:
		writeText(out, lua_toboolean(lua, index) ? "true" : "false");
		break;
	}
	out->write("]", 1);
}

} // namespace

void LuaTable::write(io::OutputStream* out, int indent, bool nested) const
{
	// Counted whole first: a table the loader would refuse is refused before a byte is written,
	// and the writer, which recurses as deep as the table, never goes deeper than the limit.
	{
		lua_State* lua = checkedLua("write");
		LuaStackGuard guard(lua);
		pushSelf(lua);
		DataCount count = {};
		countData(lua, 0, count);
	}
	BoundedText bounded(out);
	writeEntries(&bounded, indent, nested, nullptr);
}

void LuaTable::writeValue(io::OutputStream* out, int stackIndex, int indent) const
{
	lua_State* lua = checkedLua("writeValue");
	if (stackIndex < 0 && stackIndex > LUA_REGISTRYINDEX)
		stackIndex = lua_gettop(lua) + 1 + stackIndex;
	writeValueAt(out, stackIndex, indent, nullptr);
}

void LuaTable::writeEntries(io::OutputStream* out, int indent, bool nested, const Path* parent) const
{
	lua_State* lua = checkedLua("write");
	LuaStackGuard guard(lua);
	if (!lua_checkstack(lua, WRITE_STACK_SLOTS))
		lang::throwError(LuaException(lang::Format("Lua table nested too deeply in {0}", "write")));
	pushSelf(lua);
	const int table = lua_gettop(lua);
	const Path here = {lua_topointer(lua, table), parent};
	if (!nested)
		checkTopLevelKeys(lua, table);

	bool first = true;
	bool keyed = false;
	// A run of values without keys is open on its line; a keyed line must not follow on it.
	bool runOpen = false;
	int nextIndex = 1;
	lua_pushnil(lua);
	while (m_state->next(table))
	{
		const int keyType = lua_type(lua, -2);
		const int value = lua_gettop(lua);
		if (keyType == LUA_TSTRING && isGlobalsKey(lua, -2))
		{
			lua_pop(lua, 1);
			continue;
		}
		// Values are written bare only while their keys run 1, 2, 3, ... from the start,
		// so that reading them back gives them the same keys.
		const bool bare = keyType == LUA_TNUMBER && !keyed && lua_tonumber(lua, -2) == static_cast<float>(nextIndex);
		if (bare)
		{
			if (first)
				writeIndent(out, indent);
			else
				out->write(",", 1);
			writeValueAt(out, value, indent, &here);
			++nextIndex;
			runOpen = true;
			first = false;
		}
		else if (isWritableKeyType(keyType))
		{
			if (runOpen)
			{
				writeText(out, ",\n");
				runOpen = false;
			}
			writeIndent(out, indent);
			if (nested)
			{
				writeBracketedKey(out, lua, -2);
			}
			else
			{
				size_t length = 0;
				const char* key = lua_tolstring(lua, -2, &length);
				writeBytes(out, key, length);
			}
			writeText(out, " = ");
			writeValueAt(out, value, indent, &here);
			if (nested)
				out->write(",", 1);
			out->write("\n", 1);
			first = false;
			keyed = true;
		}
		lua_pop(lua, 1);
	}
}

void LuaTable::writeValueAt(io::OutputStream* out, int stackIndex, int indent, const Path* parent) const
{
	lua_State* lua = checkedLua("writeValue");
	switch (lua_type(lua, stackIndex))
	{
	case LUA_TBOOLEAN:
		writeText(out, lua_toboolean(lua, stackIndex) ? "true" : "false");
		break;
	case LUA_TNUMBER:
		writeNumber(out, lua_tonumber(lua, stackIndex));
		break;
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* text = lua_tolstring(lua, stackIndex, &length);
		writeQuoted(out, text, length);
		break;
	}
	case LUA_TTABLE:
	{
		if (parent && parent->contains(lua_topointer(lua, stackIndex)))
			lang::throwError(LuaException(lang::Format("Lua table to write contains itself")));
		writeText(out, "{\n");
		const LuaTable nested(m_state, stackIndex);
		nested.writeEntries(out, indent + INDENT_STEP, true, parent);
		out->write("\n", 1);
		writeIndent(out, indent);
		out->write("}", 1);
		break;
	}
	default:
		writeText(out, "nil");
		break;
	}
}

} // lua
