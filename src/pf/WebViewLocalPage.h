// Local pages of the web view: splitting "directory/name.extension" and reading the file inside the data folder.
#pragma once

#include "lang/String.h"

namespace pf
{

/** The parts of a local page path. */
struct LocalPagePath
{
	lang::String directory; // empty when the path has no "/"
	lang::String name;
	lang::String type; // the text between the first dot and the next one
};

/** A page read from the data folder: its text and its file URL. */
struct LocalPage
{
	lang::String html;
	lang::String url;
};

/**
 * Splits path: the type is the text between the first "." and the next "."
 * (or the end), the name the last "/" piece before the first ".", and the
 * directory what precedes that name and its "/".
 */
LocalPagePath splitLocalPagePath(const lang::String& path);

/**
 * Reads the page of path below root (the installed data folder). False, and
 * nothing read, when the file is missing, is not UTF-8 text, or lies outside
 * root once links and ".." are resolved.
 */
bool readLocalPage(const lang::String& root, const lang::String& path, LocalPage* page);

/** A file URL of an absolute path, with the bytes URLs cannot hold percent-escaped. */
lang::String fileUrl(const lang::String& absolutePath);

} // pf
