// The writable folder of the level editor's plain Lua files, and the reading and writing of files in it.
#pragma once

#include "lang/String.h"

#include <cstdio>

/**
 * The folder where "saveLevel", "loadLevelEditor" and plain "saveLuaFile"
 * write and read: the setting "editor-folder", else the documents folder's
 * "editor" subfolder; empty when neither is known. The installed data stays
 * untouched.
 */
lang::String editorFolder();

/**
 * Opens the editor file name for reading, for an io::FileInputStream to take
 * over. Throws io::IOException when there is no editor folder, when the
 * cleaned path leaves it, when a step of it below the folder is a symbolic
 * link, or when the file cannot be opened; io::DataCorruptedException when it
 * is no regular file (the open never waits on a FIFO).
 */
FILE* openEditorFile(const lang::String& name);

/**
 * Replaces the editor file name with size bytes, making the editor folder and
 * the folders of name below it (0700) when they are missing. The file is
 * replaced whole, as io::ReplacingOutputStream does: a failure or a kill
 * leaves the file that was there. Throws io::IOException as openEditorFile
 * does, or when a folder cannot be made or the file cannot be written.
 */
void writeEditorFile(const lang::String& name, const void* data, int size);
