// Opens the engine's loadable modules (shared libraries of ours) the first time something asks for them.
#include "pf/LoadableModule.h"

#include "pf/PlatformInfo.h"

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

/** The modules opened so far, by path. They are never closed. */
std::map<std::string, void*>& openModules()
{
	static std::map<std::string, void*> s_modules;
	return s_modules;
}

/** The folder of the running executable, found through /proc/self/exe; "." when the system does not say. */
std::string executableFolder()
{
	char path[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return ".";
	const std::string executable(path, static_cast<size_t>(length));
	const size_t slash = executable.rfind('/');
	return slash == std::string::npos ? "." : executable.substr(0, slash);
}

/** What the system loader said about the last failure. */
std::string loaderError()
{
	const char* text = dlerror();
	return text ? text : "unknown error";
}
} // namespace

lang::String LoadableModule::folder()
{
	const lang::String folder = PlatformInfo::get().setting(MODULES_SETTING);
	return folder.length() > 0 ? folder : lang::String(executableFolder().c_str());
}

void* LoadableModule::entry(const char* file, const char* entryName, lang::String* error)
{
	const std::string path = std::string(folder().c_str()) + "/" + file;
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
