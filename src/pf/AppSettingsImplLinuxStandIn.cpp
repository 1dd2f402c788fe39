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
lang::String trimmed(const std::string& text, size_t begin, size_t end)
{
	return lang::String(text.data() + begin, static_cast<int>(end - begin)).trim();
}
} // namespace

bool AppSettingsImpl::value(const lang::String& key, lang::String* value)
{
	std::string text;
	if (readAppDataText(FILE_NAME, MAX_FILE_BYTES, &text) != AppDataRead::READ)
		return false;
	bool found = false;
	size_t pos = 0;
	while (pos < text.size())
	{
		size_t end = text.find('\n', pos);
		if (end == std::string::npos)
			end = text.size();
		const size_t eq = text.find('=', pos);
		const lang::String start = trimmed(text, pos, end);
		const bool comment = start.length() > 0 && start.charAt(0) == '#';
		// The last line for a key wins, as a later write would.
		if (!comment && eq < end && trimmed(text, pos, eq) == key)
		{
			*value = trimmed(text, eq + 1, end);
			found = true;
		}
		pos = end + 1;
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
