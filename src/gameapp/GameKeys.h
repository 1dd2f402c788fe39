// The data set's keys (content, save, analytics), read from the keys file that a setting names.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

#include <iosfwd>

/**
 * The keys belong to the data set, not to the program: the data set's build
 * makes them and installs them beside its files. The keys file holds one
 * "name = hex" line per key, 64 hex digits each (32 bytes), for the names
 * "content", "save" and "analytics"; blank lines and lines starting with '#'
 * are skipped. The setting "keys.file" (environment ENGINE_KEYS_FILE) names
 * the file; a relative name is taken below the bundle folder, and without
 * the setting the file is "keys.conf" in the bundle folder.
 *
 * A missing or malformed file is an error at start-up. The messages name the
 * file and the line, never a key's digits.
 */
class GameKeys
{
public:
	/** Bytes in one key. */
	static const int KEY_BYTES = 32;

	lang::Array<char> content;
	lang::Array<char> save;
	lang::Array<char> analytics;

	/** Reads the keys file named by the settings; throws lang::Exception when it is missing or malformed. */
	static GameKeys load();

	/** Reads the keys file at path. */
	static GameKeys loadFile(const lang::String& path);

	/**
	 * Reads the text of a keys file from in, path naming it in the messages:
	 * the one reading of keys files, also for the data set's build.
	 */
	static GameKeys read(std::istream& in, const lang::String& path);

	/** The file the settings name. */
	static lang::String keysFilePath();
};
