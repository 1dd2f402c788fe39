// The writable folder of the level editor's plain Lua files, and the paths of files in it.
#pragma once

#include "lang/String.h"

/**
 * The folder where "saveLevel", "loadLevelEditor" and plain "saveLuaFile"
 * write and read: the setting "editor-folder", else the documents folder's
 * "editor" subfolder; empty when neither is known. The installed data stays
 * untouched.
 */
lang::String editorFolder();

/**
 * The full path of name in the editor folder. Throws io::IOException when
 * there is no editor folder, when the cleaned path leaves it, or when a step
 * of it below the folder is a symbolic link.
 */
lang::String editorFilePath(const lang::String& name);

/**
 * Replaces the editor file name with size bytes, making the editor folder and
 * the folders of name below it when they are missing. Throws io::IOException
 * as editorFilePath does, or when a folder cannot be made or the file cannot
 * be written.
 */
void writeEditorFile(const lang::String& name, const void* data, int size);
