// The writable folder of the level editor's plain Lua files, and the paths of files in it.
#include "gameapp/EditorFolder.h"

#include "io/AppDataPath.h"
#include "io/FileOutputStream.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "pf/PlatformInfo.h"

#include <sys/stat.h>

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
	if (folder.length() == 0)
		lang::throwError(io::IOException(lang::Format("No editor folder for {0}", name)));
	lang::String path;
	// Names come from the scripts; none may reach a file outside the folder.
	if (!io::resolveAppDataPath(folder, name, &path))
		lang::throwError(io::IOException(lang::Format("{0} is outside the editor folder", name)));
	return path;
}

void writeEditorFile(const lang::String& name, const void* data, int size)
{
	const lang::String path = editorFilePath(name);
	if (pf::PlatformInfo::get().setting("editor-folder").length() == 0)
		pf::PlatformInfo::get().ensureDocumentsFolder();
	// Failure shows up as the open error below.
	mkdir(editorFolder().c_str(), 0700);
	io::FileOutputStream out(path);
	out.write(data, size);
	out.close();
}
