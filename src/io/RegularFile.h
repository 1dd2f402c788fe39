// Opening a file for reading only when it is a regular file, without waiting on another process.
#pragma once

#include "lang/String.h"

#include <cstdio>

namespace io
{

/**
 * Opens path for reading in binary mode. Files come from folders that others
 * can put things in, so the open never waits (a FIFO would wait for a
 * writer) and only a regular file is kept: reading a FIFO, socket or device
 * could wait for ever or never end, and a folder has no bytes. The file
 * blocks again for its reads. Returns the file, or null with errno set when
 * path cannot be opened; throws io::DataCorruptedException "{0} is a {1},
 * not a regular file", with shown as {0}, when path is something else.
 */
FILE* openRegularFile(const char* path, const lang::String& shown);

/**
 * openRegularFile of name in folder, an open folder handle; a link at name
 * is never followed (it fails with ELOOP), so the file opened is the one
 * in that folder.
 */
FILE* openRegularFileAt(int folder, const char* name, const lang::String& shown);

/**
 * openRegularFile for callers that only need the file or nothing: a path
 * that is no regular file is named on the console (lang::Throwable::print)
 * and gives null, as a path that cannot be opened does.
 */
FILE* openRegularFileOrNull(const char* path);

} // io
