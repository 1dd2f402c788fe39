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
#include "io/ErrorText.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/rethrowWithContext.h"
#include "lang/throwError.h"
#include "lua/LuaDataLimits.h"
#include "lua/LuaException.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{

/** Appended to a save file's name for a save that failed to load, kept aside. */
const char CORRUPTED_SUFFIX[] = ".corrupted";
/** The largest save the game writes: the longest text that loads, encrypted (one block of padding). */
const int MAX_SAVE_BYTES = lua::MAX_DATA_TEXT_BYTES + DATA_CIPHER_BLOCK_BYTES;

/** Replaces the documents folder's file name with bytes; the old file stays whole until the new one is complete. */
void writeAppDataFile(const lang::String& name, const lang::Array<char>& bytes)
{
	io::AppDataOutputStream out(name);
	out.write(bytes.m_a, bytes.size());
	out.close();
}

/** Renames from to to when nothing is at to, never replacing it. Returns 0, or the errno (EEXIST: taken). */
int renameWithoutReplacing(const char* from, const char* to)
{
	if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
		return 0;
	if (errno != EINVAL && errno != ENOSYS)
		return errno;
	// A file system without the flag: a link is never made over an existing name either.
	if (link(from, to) != 0)
		return errno;
	if (unlink(from) != 0)
	{
		const int error = errno;
		unlink(to);
		return error;
	}
	return 0;
}

/**
 * Renames the file at path to the first free name of path + ".corrupted",
 * path + ".corrupted.1" and so on, so that no copy kept before is ever
 * replaced. Nothing is copied, so a file of any size is kept at no cost.
 * Returns 0, or the rename's errno (EEXIST: every name is taken); kept is
 * the name it has, or the one that failed.
 */
int renameAside(const lang::String& path, lang::String* kept)
{
	int error = EEXIST;
	for (int number = 0; number <= GameLua::MAX_KEPT_COPY_NUMBER && error == EEXIST; ++number)
	{
		*kept = path + CORRUPTED_SUFFIX;
		if (number > 0)
			*kept = lang::Format("{0}.{1,d}", *kept, number).format();
		error = renameWithoutReplacing(path.c_str(), kept->c_str());
	}
	return error;
}

/**
 * The message of e with the save's whole path (messages cut long paths) and
 * the errno's words when it names one.
 */
lang::String failureText(const io::IOException& e, const lang::String& fileName)
{
	lang::String text = e.getMessage().format();
	const lang::String path = io::AppDataInputStream::pathOf(fileName);
	if (text.indexOf(path) < 0)
		text = lang::Format("{0} (the save {1})", text, path).format();
	const int error = e.getErrno();
	if (error == 0)
		return text;
	return lang::Format("{0}, with errno {1,d} ({2})", text, error, io::errorText(error)).format();
}

/** text on one line: a reason from Lua may hold line breaks. */
std::string oneLine(const lang::String& text)
{
	std::string line(text.c_str(), static_cast<size_t>(text.length()));
	std::replace(line.begin(), line.end(), '\n', ' ');
	return line;
}

/** The entry of a list of files (entries with a fileName) for fileName, or the list's end. */
template <class List>
auto findFile(List& list, const lang::String& fileName)
{
	return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.fileName == fileName; });
}

/** Tells the player, on stderr, that a save did not load and what became of it. */
void printLoadFailure(const lang::String& fileName, const lang::String& reason, const lang::String& outcome)
{
	fprintf(stderr, "Save %s cannot be loaded (%s): %s\n", fileName.c_str(), oneLine(reason).c_str(),
		oneLine(outcome).c_str());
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
		prepareToReplaceSave(fileName);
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
	lang::String path;
	bool tooLarge = false;
	lang::Array<char> bytes;
	try
	{
		io::AppDataInputStream in(fileName);
		path = in.toString();
		// A save larger than any the game writes is not one of ours: it is kept aside unread.
		tooLarge = in.available() > MAX_SAVE_BYTES;
		if (!tooLarge)
			bytes = readAvailable(&in);
	}
	catch (const io::DataCorruptedException& e)
	{
		// No file in its place (a folder, a FIFO): reported, but there are no bytes to keep.
		reportLoadFailure(fileName, e.getMessage().format());
		printLoadFailure(fileName, e.getMessage().format(), "nothing of it is kept");
		return result;
	}
	catch (const io::IOException& e)
	{
		// Only a missing file is a first start. Any other failure (no descriptor free, a disk error, no
		// permission) tells nothing of what the file holds: an empty table saved over it would lose it.
		if (e.getErrno() != ENOENT)
			keepUnreadSave(fileName, failureText(e, fileName));
		return result;
	}
	catch (const lang::Exception& e)
	{
		keepUnreadSave(fileName, e.getMessage().format());
		return result;
	}

	if (tooLarge)
	{
		keepDamagedSave(fileName, path,
			lang::Format("Larger than {0,d} bytes, the most a save may hold", MAX_SAVE_BYTES).format());
		return result;
	}
	// An empty file holds nothing of the player's to keep.
	if (bytes.size() == 0)
		return result;
	lang::Array<char> plain;
	if (!decryptData(m_saveKey, bytes, plain))
	{
		// Flipped bits, a cut file, plain text, the keys of another data build: the bytes are the player's.
		keepDamagedSave(fileName, path, "Cannot be decrypted with the save key");
		return result;
	}
	try
	{
		runSandboxedText(getState(), plain.m_a, plain.size(), fileName, &result);
	}
	catch (const lua::LuaDeadlineException& e)
	{
		// A slow machine, not a damaged save: the text may well be the player's whole progress.
		keepUnreadSave(fileName, e.getMessage().format());
	}
	catch (const lua::LuaException& e)
	{
		keepDamagedSave(fileName, path, e.getMessage().format());
	}
	catch (const lang::Exception& e)
	{
		keepUnreadSave(fileName, e.getMessage().format());
	}
	return result;
}

void GameLua::keepDamagedSave(const lang::String& fileName, const lang::String& path, const lang::String& reason)
{
	// Reported, and kept aside for a look, before the next save replaces the file.
	reportLoadFailure(fileName, reason);
	lang::String kept;
	const int error = renameAside(path, &kept);
	if (error == 0)
	{
		printLoadFailure(fileName, reason, lang::String("kept as ") + kept);
		return;
	}
	printLoadFailure(fileName, reason,
		lang::Format("it cannot be kept as {0} ({1}), so it stays and is not saved over", kept, io::errorText(error))
			.format());
	// The damaged file is the only copy: saves of it wait until it can be kept aside.
	if (findFile(m_unkeptDamagedSaves, fileName) == m_unkeptDamagedSaves.end())
		m_unkeptDamagedSaves.push_back({fileName, path});
}

void GameLua::keepUnreadSave(const lang::String& fileName, const lang::String& reason)
{
	reportLoadFailure(fileName, reason);
	printLoadFailure(fileName, reason, "it stays as it is and is not saved over until the game starts again");
	if (findFile(m_unreadSaves, fileName) == m_unreadSaves.end())
		m_unreadSaves.push_back({fileName, reason});
}

void GameLua::prepareToReplaceSave(const lang::String& fileName)
{
	const auto unread = findFile(m_unreadSaves, fileName);
	if (unread != m_unreadSaves.end())
	{
		lang::throwError(io::IOException(
			lang::Format("The save {0} did not load at start ({1}): it is not saved over", fileName, unread->reason)));
	}
	const auto unkept = findFile(m_unkeptDamagedSaves, fileName);
	if (unkept == m_unkeptDamagedSaves.end())
		return;
	// A damaged file that has gone meanwhile leaves nothing to keep.
	lang::String kept;
	const int error = renameAside(unkept->path, &kept);
	if (error != 0 && error != ENOENT)
	{
		lang::throwError(io::IOException(
			lang::Format("Cannot keep the damaged save {0} as {1}, with errno {2,d} ({3}): it is not saved over",
				unkept->path, kept, error, io::errorText(error))));
	}
	if (error == 0)
		fprintf(stderr, "Save %s, which did not load, is kept as %s before it is saved over\n", fileName.c_str(),
			kept.c_str());
	m_unkeptDamagedSaves.erase(unkept);
}
