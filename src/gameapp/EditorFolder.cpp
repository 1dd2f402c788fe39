// The writable folder of the level editor's plain Lua files, and the reading and writing of files in it.
#include "gameapp/EditorFolder.h"

#include "io/AppDataPath.h"
#include "io/ErrorText.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "io/RegularFile.h"
#include "io/ReplacingOutputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "pf/PlatformInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{
/** Folders the editor makes are the player's alone. */
const mode_t EDITOR_FOLDER_MODE = 0700;

/** A file descriptor, closed when the object goes unless handed on with release. */
class Descriptor
{
public:
	explicit Descriptor(int fd) : m_fd(fd) {}
	~Descriptor() { reset(-1); }
	Descriptor(const Descriptor&) = delete;
	Descriptor& operator=(const Descriptor&) = delete;

	int get() const { return m_fd; }

	void reset(int fd)
	{
		if (m_fd >= 0)
			close(m_fd);
		m_fd = fd;
	}

	int release()
	{
		const int fd = m_fd;
		m_fd = -1;
		return fd;
	}

private:
	int m_fd;
};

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

[[noreturn]] void refuseLink(const lang::String& name, const std::string& step)
{
	lang::throwError(
		io::IOException(lang::Format("{0} is outside the editor folder: {1} is a link", name, step.c_str())));
}

/** The words of a folder step that failed, for failFolder. */
const char* const FOLDER_NOT_MADE = "Failed to make the folder {0} for {1}, with errno {2} ({3})";
const char* const FOLDER_NOT_OPENED = "Failed to open the folder {0} for {1}, with errno {2} ({3})";

[[noreturn]] void failFolder(const char* words, const std::string& step, const lang::String& name, int error)
{
	lang::throwError(io::IOException(lang::Format(words, step.c_str(), name, error, io::errorText(error))));
}

/**
 * A handle of the folder stepName in dir, never reached through a link: a
 * link there refuses name. step is the folder's path for messages. With
 * makeFolders a missing folder is made.
 */
int openStep(int dir, const std::string& stepName, const std::string& step, const lang::String& name, bool makeFolders)
{
	// A handle of whatever the name holds, a link included, judged by what it holds: a link swapped in
	// under the name afterwards is never looked at.
	const int flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
	Descriptor entry(openat(dir, stepName.c_str(), flags));
	if (entry.get() < 0 && errno == ENOENT && makeFolders)
	{
		// Another writer may make it first; either way it is opened below like any step.
		if (mkdirat(dir, stepName.c_str(), EDITOR_FOLDER_MODE) != 0 && errno != EEXIST)
			failFolder(FOLDER_NOT_MADE, step, name, io::failureErrno());
		entry.reset(openat(dir, stepName.c_str(), flags));
	}
	struct stat info;
	if (entry.get() < 0 || fstat(entry.get(), &info) != 0)
		failFolder(FOLDER_NOT_OPENED, step, name, io::failureErrno());
	if (S_ISLNK(info.st_mode))
		refuseLink(name, step);
	if (!S_ISDIR(info.st_mode))
		failFolder(FOLDER_NOT_OPENED, step, name, ENOTDIR);
	const int folder = openat(entry.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (folder < 0)
		failFolder(FOLDER_NOT_OPENED, step, name, io::failureErrno());
	return folder;
}

/**
 * A handle of the folder that holds the file of path (as resolveInFolder
 * gives it); what follows path's last '/' is the file's name there. The
 * steps below folder are opened one by one from the handle of the step
 * above, as openStep does, so no link at any step, even one swapped in while
 * the walk runs, is followed. A link at the file's own name refuses name too.
 */
int openFolderOfFile(const lang::String& folder, const lang::String& name, const lang::String& path, bool makeFolders)
{
	const size_t rootLength = std::strlen(io::PathName(folder, lang::String()).m_path);
	// The editor folder itself is the player's choice, reached as set.
	Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	if (dir.get() < 0)
		failFolder(FOLDER_NOT_OPENED, folder.c_str(), name, io::failureErrno());
	std::string step(path.c_str(), rootLength);
	const char* rest = path.c_str() + rootLength;
	for (const char* slash = std::strchr(rest, '/'); slash; slash = std::strchr(rest, '/'))
	{
		const std::string stepName(rest, static_cast<size_t>(slash - rest));
		step += stepName;
		rest = slash + 1;
		if (stepName.empty() || stepName == ".")
			continue;
		if (stepName == "..")
			lang::throwError(io::IOException(lang::Format("{0} is outside the editor folder", name)));
		dir.reset(openStep(dir.get(), stepName, step, name, makeFolders));
		step += '/';
	}
	struct stat info;
	if (fstatat(dir.get(), rest, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
		refuseLink(name, step + rest);
	return dir.release();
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

FILE* openEditorFile(const lang::String& name)
{
	const lang::String folder = editorFolder();
	const lang::String path = resolveInFolder(folder, name);
	const Descriptor dir(openFolderOfFile(folder, name, path, false));
	FILE* file = io::openRegularFileAt(dir.get(), std::strrchr(path.c_str(), '/') + 1, path);
	if (!file)
	{
		const int error = io::failureErrno();
		lang::throwError(io::IOException(
			lang::Format("Failed to open {0}, with errno {1} ({2})", path, error, io::errorText(error))));
	}
	return file;
}

void writeEditorFile(const lang::String& name, const void* data, int size)
{
	const lang::String folder = editorFolder();
	const lang::String path = resolveInFolder(folder, name);
	if (pf::PlatformInfo::get().setting("editor-folder").length() == 0)
		pf::PlatformInfo::get().ensureDocumentsFolder();
	if (mkdir(folder.c_str(), EDITOR_FOLDER_MODE) != 0 && errno != EEXIST)
		failFolder(FOLDER_NOT_MADE, folder.c_str(), name, io::failureErrno());
	io::ReplacingOutputStream out(openFolderOfFile(folder, name, path, true), path);
	out.write(data, size);
	out.close();
}
