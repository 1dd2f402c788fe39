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
#include "io/DataCorruptedException.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/rethrowWithContext.h"
#include "lang/throwError.h"
#include "lua/LuaDataLimits.h"
#include "lua/LuaException.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

/** Appended to a save file's name for the copy of a save that failed to load. */
const char CORRUPTED_SUFFIX[] = ".corrupted";
/** Bytes copied at a time when a damaged save is kept aside, so a huge one is never held whole. */
const int COPY_CHUNK_BYTES = 64 * 1024;
/** The most encryption adds to a text: one cipher block of padding. */
const int CIPHER_PADDING_BYTES = 16;
/** The largest save the game writes: the longest text that loads, encrypted. */
const int MAX_SAVE_BYTES = lua::MAX_DATA_TEXT_BYTES + CIPHER_PADDING_BYTES;

/** Replaces the documents folder's file name with bytes; the old file stays whole until the new one is complete. */
void writeAppDataFile(const lang::String& name, const lang::Array<char>& bytes)
{
	io::AppDataOutputStream out(name);
	out.write(bytes.m_a, bytes.size());
	out.close();
}

/**
 * Copies the documents folder's file name, bytes unchanged, to name +
 * ".corrupted". The copy replaces an earlier one only once it is complete:
 * a copy that fails midway leaves the earlier one whole.
 */
void copyAside(const lang::String& name)
{
	io::AppDataInputStream in(name);
	io::AppDataOutputStream out(name + CORRUPTED_SUFFIX);
	std::vector<char> chunk(COPY_CHUNK_BYTES);
	for (int got; (got = in.read(chunk.data(), COPY_CHUNK_BYTES)) > 0;)
		out.write(chunk.data(), got);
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
	// The whole text is made before any file is touched: a table that cannot be written,
	// or that would not load back, fails here and leaves the old file as it was.
	io::ByteArrayOutputStream text;
	try
	{
		getTable(tableName).write(&text, 0, false);
	}
	catch (const lua::LuaException&)
	{
		lang::rethrowWithContextAs<lua::LuaException>(
			lang::Format("Cannot save {0} to {1}", tableName, fileName).format());
	}

	if (encrypted)
	{
		lang::Array<char> cipher;
		if (!encryptData(m_saveKey, *text.m_buf, cipher))
			lang::throwError(lang::Exception(lang::Format("Encrypting {0} failed", fileName)));
		keepDamagedSaveBeforeReplacing(fileName);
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
		// A save larger than any the game writes is not one of ours: it is kept aside unread.
		if (in.available() > MAX_SAVE_BYTES)
		{
			keepDamagedSave(fileName,
				lang::Format("Larger than {0,d} bytes, the most a save may hold", MAX_SAVE_BYTES).format());
			return result;
		}
		bytes = readAvailable(&in);
	}
	catch (const io::DataCorruptedException& e)
	{
		// No file in its place (a folder, a FIFO): reported, but there are no bytes to keep.
		reportLoadFailure(fileName, e.getMessage().format());
		return result;
	}
	catch (const lang::Exception&)
	{
		// No such file yet (a first start) or an unreadable one: the game starts with an empty table.
		return result;
	}

	// An empty file holds nothing of the player's to keep.
	if (bytes.size() == 0)
		return result;
	lang::Array<char> plain;
	if (!decryptData(m_saveKey, bytes, plain))
	{
		// Flipped bits, a cut file, plain text, the keys of another data build: the bytes are the player's.
		keepDamagedSave(fileName, "Cannot be decrypted with the save key");
		return result;
	}
	try
	{
		runSandboxedText(getState(), plain.m_a, plain.size(), fileName, &result);
	}
	catch (const lua::LuaException& e)
	{
		keepDamagedSave(fileName, e.getMessage().format());
	}
	catch (const lang::Exception&)
	{
	}
	return result;
}

void GameLua::keepDamagedSave(const lang::String& fileName, const lang::String& reason)
{
	// Reported, and its bytes kept aside for a look, before the next save replaces the file.
	reportLoadFailure(fileName, reason);
	try
	{
		copyAside(fileName);
		return;
	}
	catch (...)
	{
	}
	// The damaged file is the only copy: saves of it wait until it can be kept aside.
	if (std::find(m_unkeptDamagedSaves.begin(), m_unkeptDamagedSaves.end(), fileName) == m_unkeptDamagedSaves.end())
		m_unkeptDamagedSaves.push_back(fileName);
}

void GameLua::keepDamagedSaveBeforeReplacing(const lang::String& fileName)
{
	const auto unkept = std::find(m_unkeptDamagedSaves.begin(), m_unkeptDamagedSaves.end(), fileName);
	if (unkept == m_unkeptDamagedSaves.end())
		return;
	// Throws when the copy still fails: the save fails and the damaged file stays.
	copyAside(fileName);
	m_unkeptDamagedSaves.erase(unkept);
}
