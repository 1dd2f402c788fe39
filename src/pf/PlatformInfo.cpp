// What the platform tells the game about the machine it runs on, and the game's own settings.
#include "pf/PlatformInfo.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace pf
{

const char* const PlatformInfo::APP_NAME = "blockglider";

namespace
{
/** A settings file is a handful of lines: anything larger is not ours. */
const long MAX_SETTINGS_FILE = 64 * 1024;

std::string trim(const std::string& s)
{
	size_t begin = 0, end = s.size();
	while (begin < end && isspace(static_cast<unsigned char>(s[begin])))
		++begin;
	while (end > begin && isspace(static_cast<unsigned char>(s[end - 1])))
		--end;
	// Strips leading, then trailing whitespace; the cast keeps isspace defined for bytes above
	// 127. An all-space string gives an empty one, as begin meets end.
	return s.substr(begin, end - begin);
}

std::string homeFolder(const char* xdgVariable, const char* fallback)
{
	// The XDG variable counts only when it holds an absolute path; otherwise, or when unset, the
	// folder is fallback under $HOME, or under /tmp when HOME is unset or empty.
	const char* xdg = getenv(xdgVariable);
	if (xdg && *xdg == '/')
		return xdg;
	const char* home = getenv("HOME");
	return std::string(home && *home ? home : "/tmp") + "/" + fallback;
}

void readSettingsFile(const std::string& path, std::map<std::string, std::string>* out)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (!file)
		return;
	std::string text;
	char chunk[4096];
	size_t n;
	// Reading stops once more than MAX_SETTINGS_FILE bytes are gathered, so an oversized file
	// costs at most one chunk past the limit before it is refused whole.
	while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0 && text.size() <= MAX_SETTINGS_FILE)
		text.append(chunk, n);
	fclose(file);
	if (text.size() > MAX_SETTINGS_FILE)
	{
		fprintf(stderr, "Settings file %s is larger than %ld bytes; ignored\n", path.c_str(), MAX_SETTINGS_FILE);
		return;
	}
	size_t pos = 0;
	while (pos < text.size())
	{
		size_t end = text.find('\n', pos);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(pos, end - pos);
		pos = end + 1;
		// Text after '#' is dropped before '=' is looked for, so "a = b#c" gives a -> "b". Only
		// the first '=' splits, so "a = b=c" gives "b=c". A later line with the same key overrides
		// an earlier one.
		const size_t hash = line.find('#');
		if (hash != std::string::npos)
			line.erase(hash);
		const size_t eq = line.find('=');
		if (eq == std::string::npos)
			continue;
		const std::string key = trim(line.substr(0, eq));
		if (!key.empty())
			(*out)[key] = trim(line.substr(eq + 1));
	}
}

bool makeFolders(const std::string& path)
{
	// Creates each prefix that ends before a '/', then the whole path: "/a/b" tries "/a", then
	// "/a/b". Starting at 1 skips the empty prefix of an absolute path, and a prefix that already
	// exists is no failure.
	for (size_t i = 1; i <= path.size(); ++i)
	{
		if (i == path.size() || path[i] == '/')
		{
			const std::string part = path.substr(0, i);
			if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
				return false;
		}
	}
	// EEXIST also covers a plain file of that name, so the end checks that a folder is really
	// there.
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::unique_ptr<PlatformInfo>& current()
{
	static std::unique_ptr<PlatformInfo> info;
	return info;
}
} // namespace

PlatformInfo& PlatformInfo::get()
{
	// The record is loaded once, on first use. set() deletes the record in use, so references
	// taken from get() before it must not be kept.
	if (!current())
		current().reset(new PlatformInfo(load()));
	return *current();
}

void PlatformInfo::set(const PlatformInfo& info)
{
	current().reset(new PlatformInfo(info));
}

lang::String PlatformInfo::settingsFilePath()
{
	const char* explicitPath = getenv("ENGINE_CONFIG");
	if (explicitPath && *explicitPath)
		return explicitPath;
	return (homeFolder("XDG_CONFIG_HOME", ".config") + "/" + APP_NAME + "/settings.conf").c_str();
}

std::string PlatformInfo::environmentName(const char* key)
{
	std::string name = "ENGINE_";
	// "screen.scale" becomes ENGINE_SCREEN_SCALE; every other character is upper-cased.
	for (const char* c = key; *c; ++c)
		name += (*c == '.' || *c == '-') ? '_' : static_cast<char>(toupper(static_cast<unsigned char>(*c)));
	return name;
}

PlatformInfo PlatformInfo::load()
{
	PlatformInfo info;
	readSettingsFile(settingsFilePath().c_str(), &info.m_settings);

	info.osVersion = info.setting("os.version", "4.1");
	struct utsname names;
	info.hardwareModel = info.setting("hardware.model", uname(&names) == 0 ? names.machine : "unknown");
	// atoi gives 0 for text, and any value but 2 leaves the scale at 1.
	const int scale = atoi(info.setting("screen.scale", "1").c_str());
	info.screenScale = scale == 2 ? 2 : 1;
	info.bundlePath = info.setting("bundle", "");
	const std::string documents = homeFolder("XDG_DATA_HOME", ".local/share") + "/" + APP_NAME;
	info.documentsPath = info.setting("documents", documents.c_str());
	return info;
}

lang::String PlatformInfo::setting(const char* key, const char* def) const
{
	// A variable that is set but empty still wins over the file and def.
	const char* env = getenv(environmentName(key).c_str());
	if (env)
		return env;
	auto it = m_settings.find(key);
	return it != m_settings.end() ? lang::String(it->second.c_str()) : lang::String(def);
}

bool PlatformInfo::settingBool(const char* key, bool def) const
{
	// def enters as "1" or "0", so it passes the same test. Anything outside the list, such as
	// "2", is false.
	const lang::String value = setting(key, def ? "1" : "0").trim();
	return value == "1" || value == "true" || value == "yes" || value == "on";
}

float PlatformInfo::settingFloat(const char* key, float def) const
{
	const lang::String value = setting(key, "");
	char* end = nullptr;
	const float f = strtof(value.c_str(), &end);
	// The whole text must be a number: "1.5x" or an empty setting gives def.
	return (value.length() > 0 && end && *end == 0) ? f : def;
}

void PlatformInfo::setSetting(const char* key, const char* value)
{
	m_settings[key] = value;
}

float PlatformInfo::osVersionNumber() const
{
	// Reads only the leading number: "4.1.2" gives 4.1, and text with no number gives 0.
	return strtof(osVersion.c_str(), nullptr);
}

bool PlatformInfo::ensureDocumentsFolder() const
{
	return documentsPath.length() > 0 && makeFolders(documentsPath.c_str());
}

} // pf
