// Small text files of the platform services in the documents folder: bounded reads, atomic replacement, records.
#pragma once

#include "lang/String.h"

#include <string>
#include <vector>

namespace pf
{

/** What reading a documents-folder file gave. */
enum class AppDataRead
{
	MISSING,    // no such file, it cannot be opened, or it is no regular file (named on the console)
	TOO_LARGE,  // larger than the caller's bound: not read
	READ
};

/**
 * Reads the file name of the application-data folder (io::AppDataInputStream)
 * into *text when it holds at most maxBytes; a larger one is refused, never
 * read whole. A read error counts as MISSING. The open never waits: a
 * folder, FIFO or device in the file's place counts as MISSING too.
 */
AppDataRead readAppDataText(const char* name, int maxBytes, std::string* text);

/**
 * Reads at most the last maxBytes of the file, starting after the first line
 * break inside them when the file is longer (so no cut line is returned).
 */
AppDataRead readAppDataTail(const char* name, int maxBytes, std::string* text);

/** Replaces the file atomically (io::AppDataOutputStream); false when that failed and the old file stays. */
bool writeAppDataText(const char* name, const std::string& text);

// Records of such files: one per line, fields separated by tabs; backslash, tab, line feed and carriage
// return inside a field are written \\, \t, \n and \r.

/** Appends field escaped. */
void appendEscapedField(std::string* out, const lang::String& field);

/** The field's text; false for a backslash that starts no known escape. */
bool unescapeField(const std::string& field, lang::String* out);

/** The line's fields, empty ones included. */
std::vector<std::string> splitTabFields(const std::string& line);

} // pf
