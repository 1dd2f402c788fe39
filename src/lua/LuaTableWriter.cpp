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

#include "llimits.h"
#include "lopcodes.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace lua
{

/** Registers each table's constructor needs when its values run without keys, keyed by the table. */
struct WriteLayout
{
	std::unordered_map<const void*, int> runRegisters;
};

namespace
{

/** Spaces per nesting level. */
const int INDENT_STEP = 4;
/** Stack slots one nesting level uses: the table, a key, a value and a nested table. */
const int WRITE_STACK_SLOTS = 8;
/** Stack slots one nesting level of the count uses: a key and a value, the value being the next table. */
const int COUNT_STACK_SLOTS = 2;

/** Registers the writer leaves unused, against a count of its own that is off by a few. */
const int SPARE_REGISTERS = 4;

/**
 * The text compiles to one function, whose registers (Lua's MAXSTACK, less
 * one the compiler never hands out) hold every table constructor still open
 * and the values of each run not yet stored: Lua stores a run's values
 * LFIELDS_PER_FLUSH at a time.
 */
const int TEXT_REGISTERS = MAXSTACK - 1 - SPARE_REGISTERS;

/**
 * Registers a value that is no table takes while it compiles: one, and two
 * for an infinite number or NaN (1/0, 0/0), whose operands are registers
 * once the text has more constants than an instruction can name.
 */
const int PLAIN_VALUE_REGISTERS = 2;

// A table whose entries are all keyed takes at most two registers a level (itself and a key past the
// constants an instruction can name), so every table within the depth limit has a text that compiles.
static_assert(2 * (MAX_DATA_DEPTH + 1) + PLAIN_VALUE_REGISTERS <= TEXT_REGISTERS,
	"keyed tables at the depth limit must compile");
// Each entry written makes at most two constants (its key and its value), besides the few of 1/0, -1/0 and
// 0/0; only entries counted against MAX_DATA_VALUES are written.
static_assert(2LL * MAX_DATA_VALUES + 16 <= MAXARG_Bx, "the constants of the largest text must compile");
// The compiler recurses once per nested constructor, plus the chunk, the statement and a number's operators.
static_assert(MAX_DATA_DEPTH + 8 <= LUAI_MAXCCALLS, "the deepest text must stay within the syntax levels");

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
 * Values that are data; entries with any other value (a function, user
 * data, a thread) are left out of the text, as the entry would read back as
 * no entry anyway. Written as "key = nil" they would cost the loader a
 * constant each, uncounted by the limits, and a text of them could be
 * written and never load.
 */
bool isDataValueType(int type)
{
	return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE;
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
		// An entry left out of the text needs no source form for its key.
		if (!isDataValueType(lua_type(lua, -1)))
		{
			lua_pop(lua, 1);
			continue;
		}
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

/** Whether the key at index is the number next in a run of values without keys. */
bool isNextInRun(lua_State* lua, int index, int nextIndex)
{
	return lua_type(lua, index) == LUA_TNUMBER && lua_tonumber(lua, index) == static_cast<float>(nextIndex);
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
	/** Filled for every table walked. */
	WriteLayout* layout;
};

/**
 * Walks the table on top of the stack, depth levels down, through the
 * entries the writer writes, a shared table once for every time it is
 * written; throws LuaException at the first limit the text would pass.
 * Never goes deeper than MAX_DATA_DEPTH, however deep the table. Notes in
 * the layout the registers the table's constructor needs with its values
 * run without keys, and returns the fewest it can need, written either way.
 */
int countData(lua_State* lua, int depth, DataCount& count)
{
	if (!lua_checkstack(lua, COUNT_STACK_SLOTS))
		lang::throwError(LuaException(lang::Format("Lua table nested too deeply in {0}", "write")));
	const int table = lua_gettop(lua);
	count.path[depth] = lua_topointer(lua, table);
	// Registers above the table's own at the busiest moment of its constructor, as the writer lays it out.
	int runPeak = 0;
	int keyedPeak = 0;
	int nextIndex = 1;
	bool keyed = false;
	lua_pushnil(lua);
	while (lua_next(lua, table) != 0)
	{
		const int keyType = lua_type(lua, -2);
		const int valueType = lua_type(lua, -1);
		if (!isWritableKeyType(keyType) || (keyType == LUA_TSTRING && isGlobalsKey(lua, -2)) ||
			!isDataValueType(valueType))
		{
			lua_pop(lua, 1);
			continue;
		}
		if (++count.values > MAX_DATA_VALUES)
			lang::throwError(LuaException(lang::Format("Lua table holds more than {0,d} values", MAX_DATA_VALUES)));
		count.stringBytes += stringBytes(lua, -2) + stringBytes(lua, -1);
		if (count.stringBytes > static_cast<size_t>(MAX_DATA_TEXT_BYTES))
			throwTextTooLong();
		int valueRegisters = PLAIN_VALUE_REGISTERS;
		if (valueType == LUA_TTABLE)
		{
			if (depth + 1 > MAX_DATA_DEPTH)
				lang::throwError(LuaException(lang::Format("Lua table nests tables deeper than {0,d}", MAX_DATA_DEPTH)));
			const void* nested = lua_topointer(lua, -1);
			for (int level = 0; level <= depth; ++level)
			{
				if (count.path[level] == nested)
					lang::throwError(LuaException(lang::Format("Lua table to write contains itself")));
			}
			valueRegisters = countData(lua, depth + 1, count);
		}
		// The values of the run written so far and not yet stored stay in registers below each later entry.
		const int pending = (nextIndex - 1) % LFIELDS_PER_FLUSH;
		if (!keyed && isNextInRun(lua, -2, nextIndex))
		{
			runPeak = std::max(runPeak, pending + valueRegisters);
			++nextIndex;
		}
		else
		{
			runPeak = std::max(runPeak, pending + 1 + valueRegisters);
			keyed = true;
		}
		keyedPeak = std::max(keyedPeak, 1 + valueRegisters);
		lua_pop(lua, 1);
	}
	const int runRegisters = 1 + runPeak;
	count.layout->runRegisters[count.path[depth]] = runRegisters;
	return std::min(runRegisters, 1 + keyedPeak);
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
	WriteLayout layout;
	{
		lua_State* lua = checkedLua("write");
		LuaStackGuard guard(lua);
		pushSelf(lua);
		DataCount count = {};
		count.layout = &layout;
		countData(lua, 0, count);
	}
	BoundedText bounded(out);
	writeEntries(&bounded, indent, nested, nullptr, &layout, 0);
}

void LuaTable::writeValue(io::OutputStream* out, int stackIndex, int indent) const
{
	lua_State* lua = checkedLua("writeValue");
	if (stackIndex < 0 && stackIndex > LUA_REGISTRYINDEX)
		stackIndex = lua_gettop(lua) + 1 + stackIndex;
	writeValueAt(out, stackIndex, indent, nullptr, nullptr, 0);
}

void LuaTable::writeEntries(io::OutputStream* out, int indent, bool nested, const Path* parent,
	const WriteLayout* layout, int base) const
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
	// Where a run of values would leave the compiler too few registers for the tables in it, each value
	// of the run is written with its key, which stores it at once: the run keeps its line.
	const bool runWithKeys = nested && layout && base + layout->runRegisters.at(here.table) > TEXT_REGISTERS;
	// A run of values is open on its line; a keyed line must not follow on it.
	bool runOpen = false;
	int nextIndex = 1;
	lua_pushnil(lua);
	while (m_state->next(table))
	{
		const int keyType = lua_type(lua, -2);
		const int value = lua_gettop(lua);
		// Left out as the count leaves them out: a run that skips a value goes on with keys, as any
		// run with a gap does.
		if ((keyType == LUA_TSTRING && isGlobalsKey(lua, -2)) || !isDataValueType(lua_type(lua, value)))
		{
			lua_pop(lua, 1);
			continue;
		}
		// Values run only while their keys run 1, 2, 3, ... from the start, so that reading them back
		// gives them the same keys.
		const bool inRun = !keyed && isNextInRun(lua, -2, nextIndex);
		const bool bare = inRun && !runWithKeys;
		// The register a nested table's constructor takes: above this one, the run's values not yet
		// stored and a key; at the top level every assignment starts afresh.
		const int pending = runWithKeys ? 0 : (nextIndex - 1) % LFIELDS_PER_FLUSH;
		const int valueBase = !nested ? 0 : base + 1 + pending + (bare ? 0 : 1);
		if (inRun)
		{
			if (first)
				writeIndent(out, indent);
			else
				out->write(",", 1);
			if (runWithKeys)
			{
				writeBracketedKey(out, lua, -2);
				writeText(out, " = ");
			}
			writeValueAt(out, value, indent, &here, layout, valueBase);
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
			writeValueAt(out, value, indent, &here, layout, valueBase);
			if (nested)
				out->write(",", 1);
			out->write("\n", 1);
			first = false;
			keyed = true;
		}
		lua_pop(lua, 1);
	}
}

void LuaTable::writeValueAt(io::OutputStream* out, int stackIndex, int indent, const Path* parent,
	const WriteLayout* layout, int base) const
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
		nested.writeEntries(out, indent + INDENT_STEP, true, parent, layout, base);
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
