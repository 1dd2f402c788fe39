// Writes a Lua table as Lua source text: the format of the player's save files.
#include "lua/LuaTable.h"

#include "io/OutputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"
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
	writeEntries(out, indent, nested, nullptr);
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
