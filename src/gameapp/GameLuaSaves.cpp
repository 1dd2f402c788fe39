// The player's save files: Lua tables written as Lua text, encrypted with the save key, in the documents folder.
#include "gameapp/GameLua.h"

#include "gameapp/DataCipher.h"
#include "gameapp/EditorFolder.h"
#include "gameapp/LoadFailureReport.h"
#include "gameapp/LuaSandbox.h"
#include "gameapp/PackagedFile.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"

namespace
{

/** Replaces the documents folder's file name with bytes; the old file stays whole until the new one is complete. */
void writeAppDataFile(const lang::String& name, const lang::Array<char>& bytes)
{
	io::AppDataOutputStream out(name);
	out.write(bytes.m_a, bytes.size());
	out.close();
}

} // namespace

void GameLua::registerSaveFunctions()
{
	registerMethod("saveLuaFile", this, &GameLua::saveLuaFile);
}

void GameLua::saveLuaFile(const lang::String& fileName, const lang::String& tableName, bool encrypted)
{
	if (!isTable(tableName))
		return;
	// The whole text is made before any file is touched: a table that cannot be written
	// (one that contains itself, say) fails here and leaves the old file as it was.
	io::ByteArrayOutputStream text;
	getTable(tableName).write(&text, 0, false);

	if (encrypted)
	{
		lang::Array<char> cipher;
		if (!encryptData(m_saveKey, *text.m_buf, cipher))
			lang::throwError(lang::Exception(lang::Format("Encrypting {0} failed", fileName)));
		writeAppDataFile(fileName, cipher);
	}
	else
	{
		// Plain text is the level editor's: it goes to the editor's writable folder, never into the installed data.
		writeEditorFile(fileName, text.data(), text.size());
	}
}

lua::LuaTable GameLua::loadSavedLuaFile(const lang::String& fileName)
{
	lua::LuaTable result(getState());
	lang::Array<char> bytes;
	try
	{
		io::AppDataInputStream in(fileName);
		// A save larger than a sandboxed run may hold is not one of ours: it is not read into memory.
		if (in.available() > SANDBOX_MEMORY)
			return result;
		bytes = readAvailable(&in);
	}
	catch (const lang::Exception&)
	{
		// No such file yet (a first start) or an unreadable one: the game starts with an empty table.
		return result;
	}

	lang::Array<char> plain;
	if (!decryptData(m_saveKey, bytes, plain))
		return result;
	try
	{
		runSandboxedText(getState(), plain.m_a, plain.size(), lang::String("@") + fileName, &result);
	}
	catch (const lua::LuaException& e)
	{
		// Broken text: reported, and its bytes kept aside for a look, before the next save replaces the file.
		try
		{
			reportLoadFailure(fileName, e.getMessage().format());
			writeAppDataFile(fileName + ".corrupted", bytes);
		}
		catch (...)
		{
		}
	}
	catch (const lang::Exception&)
	{
	}
	return result;
}
