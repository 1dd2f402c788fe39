// The writable folder of the level editor's plain Lua files, and the paths of files in it.
#include "gameapp/EditorFolder.h"

#include "io/AppDataPath.h"
#include "io/ErrorText.h"
#include "io/FileOutputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "pf/PlatformInfo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{
/** Folders the editor makes are the player's alone. */
const mode_t EDITOR_FOLDER_MODE = 0700;

/** The cleaned full path of name in folder; throws io::IOException when there is no folder or the path leaves it. */
lang::String resolveInFolder(const lang::String& folder, const lang::String& name)
{
	if (folder.length() == 0)
		lang::throwError(io::IOException(lang::Format("No editor folder for {0}", name)));
	lang::String path;
	// Names come from the scripts; none may reach a file outside the folder.
	if (!io::resolveAppDataPath(folder, name, &path))
		lang::throwError(io::IOException(lang::Format("{0} is outside the editor folder", name)));
	return path;
}

/**
 * Walks the steps of path below folder (path as resolveInFolder gives it). A
 * step that is a symbolic link could lead anywhere, so it refuses the name;
 * with makeFolders, the folders missing on the way are made. The walk stops
 * at the first step that cannot be looked at: the file's open then names why.
 */
void walkBelowFolder(const lang::String& folder, const lang::String& name, const lang::String& path, bool makeFolders)
{
	const size_t rootLength = std::strlen(io::PathName(folder, lang::String()).m_path);
	std::string step(path.c_str(), rootLength);
	const char* rest = path.c_str() + rootLength;
	while (*rest)
	{
		const char* end = std::strchr(rest, '/');
		const size_t length = end ? static_cast<size_t>(end - rest) : std::strlen(rest);
		// Without a trailing '/', which would make lstat follow a link.
		step.append(rest, length);
		rest += length;
		const bool isFolder = *rest == '/';
		if (isFolder)
			++rest;
		struct stat info;
		if (lstat(step.c_str(), &info) == 0)
		{
			if (S_ISLNK(info.st_mode))
				lang::throwError(io::IOException(
					lang::Format("{0} is outside the editor folder: {1} is a link", name, step.c_str())));
		}
		else if (!(errno == ENOENT && isFolder && makeFolders))
			return;
		else if (mkdir(step.c_str(), EDITOR_FOLDER_MODE) != 0)
		{
			const int error = io::failureErrno();
			lang::throwError(io::IOException(lang::Format(
				"Failed to make the folder {0} for {1}, with errno {2} ({3})", step.c_str(), name, error,
				io::errorText(error))));
		}
		step += '/';
	}
}
} // namespace

lang::String editorFolder()
{
	const pf::PlatformInfo& info = pf::PlatformInfo::get();
	const lang::String folder = info.setting("editor-folder");
	if (folder.length() > 0)
		return folder;
	if (info.documentsPath.length() == 0)
		return lang::String();
	return info.documentsPath + "/editor";
}

lang::String editorFilePath(const lang::String& name)
{
	const lang::String folder = editorFolder();
	const lang::String path = resolveInFolder(folder, name);
	walkBelowFolder(folder, name, path, false);
	return path;
}

void writeEditorFile(const lang::String& name, const void* data, int size)
{
	const lang::String folder = editorFolder();
	const lang::String path = resolveInFolder(folder, name);
	if (pf::PlatformInfo::get().setting("editor-folder").length() == 0)
		pf::PlatformInfo::get().ensureDocumentsFolder();
	// Failure shows up as the open error below.
	mkdir(folder.c_str(), EDITOR_FOLDER_MODE);
	walkBelowFolder(folder, name, path, true);
	io::FileOutputStream out(path);
	out.write(data, size);
	out.close();
}
