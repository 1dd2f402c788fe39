// Opens the engine's loadable modules (shared libraries of ours) the first time something asks for them.
#include "pf/LoadableModule.h"

#include "io/ErrorText.h"
#include "pf/PlatformInfo.h"

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <map>
#include <string>
#include <unistd.h>

namespace pf
{

namespace
{
const char* const MODULES_SETTING = "modules";
/** Where the system tells the running executable's path. */
const char* const EXECUTABLE_LINK = "/proc/self/exe";

/** The modules opened so far, by path. They are never closed. */
std::map<std::string, void*>& openModules()
{
	static std::map<std::string, void*> s_modules;
	return s_modules;
}

/** The folder of the running executable; false, with the reason in error, when the system does not say. */
bool executableFolder(std::string* folder, std::string* error)
{
	char path[PATH_MAX];
	const ssize_t length = readlink(EXECUTABLE_LINK, path, sizeof(path));
	int failure = 0;
	if (length < 0)
		failure = io::failureErrno();
	else if (length == static_cast<ssize_t>(sizeof(path))) // it may be cut short
		failure = ENAMETOOLONG;
	else if (length == 0 || path[0] != '/') // the system always gives an absolute path; anything else is no folder
		failure = ENOENT;
	if (failure != 0)
	{
		*error = std::string("the game's own folder is unknown (") + EXECUTABLE_LINK + ": " +
			io::errorText(failure).c_str() + ")";
		return false;
	}
	const std::string executable(path, static_cast<size_t>(length));
	*folder = executable.substr(0, executable.rfind('/'));
	return true;
}

} // namespace

bool LoadableModule::folder(std::string* folder, std::string* error)
{
	const std::string setting = PlatformInfo::get().setting(MODULES_SETTING).c_str();
	if (setting.empty())
		return executableFolder(folder, error);
	// A relative folder would depend on where the game was started, which anyone who starts it chooses.
	if (setting[0] != '/')
	{
		*error = std::string("the ") + MODULES_SETTING + " setting must be an absolute folder, not \"" + setting + "\"";
		return false;
	}
	*folder = setting;
	return true;
}

namespace
{
/** What the system loader said about the last failure. */
std::string loaderError()
{
	const char* text = dlerror();
	return text ? text : "unknown error";
}
} // namespace

void* LoadableModule::entry(const char* file, const char* entryName, lang::String* error)
{
	std::string modules, reason;
	if (!folder(&modules, &reason))
	{
		*error = (std::string("The module ") + file + " cannot be loaded: " + reason).c_str();
		return nullptr;
	}
	const std::string path = modules + "/" + file;
	auto opened = openModules().find(path);
	if (opened == openModules().end())
	{
		// Every symbol is bound now, so a module that does not fit this executable fails here, not on a
		// later call.
		void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (!handle)
		{
			*error = ("The module " + path + " cannot be loaded: " + loaderError()).c_str();
			return nullptr;
		}
		opened = openModules().emplace(path, handle).first;
	}
	dlerror();
	void* address = dlsym(opened->second, entryName);
	if (!address)
		*error = ("The module " + path + " has no entry point " + entryName + ": " + loaderError()).c_str();
	return address;
}

} // pf
