// The user-defaults store on Linux: a small key = value file in the documents folder, read on every query.
#include "pf/AppSettingsImpl.h"

#include "pf/AppDataText.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace pf
{

const char* const AppSettingsImpl::FILE_NAME = "user-defaults.conf";

namespace
{
std::string trim(const std::string& s)
{
	size_t begin = 0, end = s.size();
	while (begin < end && isspace(static_cast<unsigned char>(s[begin])))
		++begin;
	while (end > begin && isspace(static_cast<unsigned char>(s[end - 1])))
		--end;
	return s.substr(begin, end - begin);
}
} // namespace

bool AppSettingsImpl::value(const lang::String& key, lang::String* value)
{
	std::string text;
	if (readAppDataText(FILE_NAME, MAX_FILE_BYTES, &text) != AppDataRead::READ)
		return false;
	const std::string wanted(key.c_str(), key.length());
	bool found = false;
	size_t pos = 0;
	while (pos < text.size())
	{
		size_t end = text.find('\n', pos);
		if (end == std::string::npos)
			end = text.size();
		const std::string line = trim(text.substr(pos, end - pos));
		pos = end + 1;
		const size_t eq = line.find('=');
		if (line.empty() || line[0] == '#' || eq == std::string::npos)
			continue;
		// The last line for a key wins, as a later write would.
		if (trim(line.substr(0, eq)) == wanted)
		{
			const std::string v = trim(line.substr(eq + 1));
			*value = lang::String(v.data(), static_cast<int>(v.size()));
			found = true;
		}
	}
	return found;
}

bool AppSettingsImpl::isTrue(const lang::String& value)
{
	std::string v;
	for (int i = 0; i < value.length(); ++i)
		v += static_cast<char>(tolower(static_cast<unsigned char>(value.charAt(i))));
	if (v == "true" || v == "yes")
		return true;
	char* end = nullptr;
	const double number = strtod(v.c_str(), &end);
	return !v.empty() && end && *end == 0 && number != 0.0;
}

} // pf
