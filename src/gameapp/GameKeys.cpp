// Reads the data set's keys file.
#include "gameapp/GameKeys.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/hexDigitValue.h"
#include "lang/throwError.h"
#include "pf/PlatformInfo.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <string>

namespace
{

/** Longest line the reader takes; a key line needs well under a hundred characters. */
const size_t MAX_LINE = 256;

// A string of blanks only gives the empty string. "\r" is trimmed, so CRLF files read like LF
// files. Example: " save = ab\r" becomes "save = ab".
std::string trimmed(const std::string& s)
{
	const char* blanks = " \t\r\n";
	const size_t first = s.find_first_not_of(blanks);
	if (first == std::string::npos)
		return std::string();
	return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

[[noreturn]] void fail(const char* pattern, const lang::String& path, int line = 0)
{
	// {0} takes the path and {1} the line. Messages about the whole file pass no line and use only
	// {0}.
	lang::throwError(lang::Exception(lang::Format(pattern, path, line)));
}

/** Decodes exactly 64 hex digits into key; false for anything else. */
bool decodeKey(const std::string& hex, lang::Array<char>& key)
{
	// Anything but exactly 64 characters fails, so a "0x" prefix or inner spaces make the line
	// fail.
	if (hex.size() != 2 * GameKeys::KEY_BYTES)
		return false;
	lang::Array<char> bytes;
	bytes.resize(GameKeys::KEY_BYTES);
	for (int i = 0; i < GameKeys::KEY_BYTES; ++i)
	{
		const int hi = lang::hexDigitValue(hex[2 * i]);
		const int lo = lang::hexDigitValue(hex[2 * i + 1]);
		if (hi < 0 || lo < 0)
			return false;
		// Two digits make one byte: 'a' and 'f' give 10 * 16 + 15 = 175.
		bytes[i] = static_cast<char>(hi << 4 | lo);
	}
	// key is assigned only after every digit decoded.
	key = bytes;
	return true;
}

} // namespace

lang::String GameKeys::keysFilePath()
{
	const pf::PlatformInfo& info = pf::PlatformInfo::get();
	const lang::String named = info.setting("keys.file");
	// An absolute path is used as it stands. "keys/dev.conf" becomes bundlePath +
	// "/keys/dev.conf", and an empty setting gives "keys.conf".
	if (named.length() > 0 && named.c_str()[0] == '/')
		return named;
	const lang::String name = named.length() > 0 ? named : lang::String("keys.conf");
	return info.bundlePath + "/" + name;
}

GameKeys GameKeys::load()
{
	return loadFile(keysFilePath());
}

GameKeys GameKeys::loadFile(const lang::String& path)
{
	std::ifstream in(path.c_str());
	if (!in)
		fail("Keys file {0} cannot be read (the setting keys.file names it)", path);
	return read(in, path);
}

GameKeys GameKeys::read(std::istream& in, const lang::String& path)
{
	GameKeys keys;
	std::string text;
	int lineNumber = 0;
	while (std::getline(in, text))
	{
		++lineNumber;
		// The length is checked on the raw line, before trimming, any "\r" included.
		if (text.size() > MAX_LINE)
			fail("Keys file {0}: line {1} is too long", path, lineNumber);
		const std::string line = trimmed(text);
		// Only a whole line can be a comment. A trailing "# ..." after the digits makes the hex
		// check fail.
		if (line.empty() || line[0] == '#')
			continue;
		// The first '=' splits name from value.
		const size_t eq = line.find('=');
		if (eq == std::string::npos)
			fail("Keys file {0}: line {1} is not of the form name = key", path, lineNumber);
		const std::string name = trimmed(line.substr(0, eq));
		// Names match exactly and are case-sensitive.
		lang::Array<char>* key = name == "content" ? &keys.content
			: name == "save"                       ? &keys.save
			: name == "analytics"                  ? &keys.analytics
			                                       : nullptr;
		if (!key)
			fail("Keys file {0}: line {1} names no known key", path, lineNumber);
		// A filled key means an earlier line named it, so a second line with that name is refused.
		if (key->size() > 0)
			fail("Keys file {0}: line {1} repeats a key", path, lineNumber);
		if (!decodeKey(trimmed(line.substr(eq + 1)), *key))
			fail("Keys file {0}: line {1} does not hold 64 hex digits", path, lineNumber);
	}
	// Only a stream error counts here; the fail state that ends the loop at end of file is normal.
	if (in.bad())
		fail("Keys file {0} cannot be read (the setting keys.file names it)", path);
	// The keys are checked in this order, so the message names the first missing one.
	if (keys.content.size() == 0)
		fail("Keys file {0} lacks the content key", path);
	if (keys.save.size() == 0)
		fail("Keys file {0} lacks the save key", path);
	if (keys.analytics.size() == 0)
		fail("Keys file {0} lacks the analytics key", path);
	return keys;
}
