// Unpacks a packaged Lua file: the cipher text of a 7z archive whose first entry is the Lua source.
#pragma once

#include "lang/Array.h"

namespace io
{
class InputStream;
}

/** Every byte the stream has available, read in one block. */
lang::Array<char> readAvailable(io::InputStream* in);

/**
 * The Lua text of entry 0 of the archive that fileBytes encrypt under key.
 * Throws lang::Exception with an empty message when the bytes do not
 * decrypt, and the archive reader's exception when they hold no intact
 * archive with an entry.
 */
lang::Array<char> unpackPackagedFile(const lang::Array<char>& key, const lang::Array<char>& fileBytes);
