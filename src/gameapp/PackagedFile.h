// Unpacks a packaged Lua file: the cipher text of a 7z archive whose first entry is the Lua source.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

namespace io
{
class InputStream;
}

/** Every byte the stream has available, read in one block. */
lang::Array<char> readAvailable(io::InputStream* in);

/** The cause a packaged file that does not unpack is reported with. */
extern const char* const WRONG_KEY_CAUSE;

/**
 * The Lua text of entry 0 of the archive that fileBytes encrypt under key.
 * Throws lang::Exception WRONG_KEY_CAUSE when the bytes do not decrypt or
 * hold no intact archive with an entry, and lang::OutOfMemoryException.
 */
lang::Array<char> unpackPackagedFile(const lang::Array<char>& key, const lang::Array<char>& fileBytes);

/**
 * The Lua text of the packaged file at path (through the file bundle when it
 * holds the name). Any failure is rethrown as lang::Exception "Cannot read "
 * shownName, where the bundle keeps it, ": " and the failure's message.
 */
lang::Array<char> readPackagedFile(
	const lang::Array<char>& key, const lang::String& path, const lang::String& shownName);
