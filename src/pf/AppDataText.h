// Small text files of the platform services in the documents folder: bounded reads, atomic replacement.
#pragma once

#include <string>

namespace pf
{

/** What reading a documents-folder file gave. */
enum class AppDataRead
{
	MISSING,    // no such file, or it cannot be opened
	TOO_LARGE,  // larger than the caller's bound: not read
	READ
};

/**
 * Reads the file name of the application-data folder (io::AppDataInputStream)
 * into *text when it holds at most maxBytes; a larger one is refused, never
 * read whole. A read error counts as MISSING.
 */
AppDataRead readAppDataText(const char* name, int maxBytes, std::string* text);

/**
 * Reads at most the last maxBytes of the file, starting after the first line
 * break inside them when the file is longer (so no cut line is returned).
 */
AppDataRead readAppDataTail(const char* name, int maxBytes, std::string* text);

/** Replaces the file atomically (io::AppDataOutputStream); false when that failed and the old file stays. */
bool writeAppDataText(const char* name, const std::string& text);

} // pf
