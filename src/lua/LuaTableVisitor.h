// Receiver of a walk over a Lua table: one call per plain entry, nested tables bracketed.
#pragma once

namespace lua
{

/**
 * LuaTable::visit reports each entry with a string key through the key-text
 * operations and each entry with a numeric key through the index
 * operations. A nested table is announced by beginTable (with a null key for
 * a numeric key) and closed by endTable. The walk itself never reports nil
 * values; the nil operations exist for visitors fed from elsewhere.
 */
class LuaTableVisitor
{
public:
	virtual ~LuaTableVisitor() {}

	virtual void visitString(const char* key, const char* value) = 0;
	virtual void visitNumber(const char* key, double value) = 0;
	virtual void visitBoolean(const char* key, bool value) = 0;
	virtual void visitNil(const char* key) = 0;
	virtual void visitString(int index, const char* value) = 0;
	virtual void visitNumber(int index, double value) = 0;
	virtual void visitBoolean(int index, bool value) = 0;
	virtual void visitNil(int index) = 0;
	virtual void beginTable(const char* key) = 0;
	virtual void endTable() = 0;
	virtual void begin() = 0;
	virtual void end() = 0;
};

} // lua
