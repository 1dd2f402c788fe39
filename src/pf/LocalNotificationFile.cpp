// The text form of the notification schedule: a badge line, then one escaped record per line.
#include "pf/LocalNotificationFile.h"

#include "lang/Debug.h"
#include "pf/AppDataText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pf
{

namespace
{
const int RECORD_FIELDS = 6;

// Accepts only text that is wholly a finite number: errno is cleared first so a stale value cannot
// fail it, "1.5x" fails on the leftover "x", and "inf" or "nan" fail the finiteness test.
bool parseDouble(const std::string& text, double* value)
{
	if (text.empty())
		return false;
	char* end = nullptr;
	errno = 0;
	*value = strtod(text.c_str(), &end);
	return end && *end == 0 && errno == 0 && std::isfinite(*value);
}

bool parseInt(const std::string& text, int* value)
{
	if (text.empty())
		return false;
	char* end = nullptr;
	errno = 0;
	const long n = strtol(text.c_str(), &end, 10);
	// The bounds are checked on the long before narrowing to int, so "2147483648" fails instead of
	// wrapping.
	if (!end || *end != 0 || errno != 0 || n < -2147483647L || n > 2147483647L)
		return false;
	*value = static_cast<int>(n);
	return true;
}

bool parseRecord(const std::string& line, LocalNotification* n)
{
	const std::vector<std::string> fields = splitTabFields(line);
	if (fields.size() != RECORD_FIELDS)
		return false;
	// The flag must be exactly "0" or "1"; "2" or an empty flag drops the whole record.
	if (fields[3] != "0" && fields[3] != "1")
		return false;
	n->hasEventName = fields[3] == "1";
	// Fields are read in order and stop at the first failure, so n may be partly filled; the
	// caller then discards it.
	return parseDouble(fields[0], &n->fireDate) && unescapeField(fields[1], &n->soundName) &&
		parseInt(fields[2], &n->badgeNumber) && unescapeField(fields[4], &n->eventName) &&
		unescapeField(fields[5], &n->alertBody);
}
} // namespace

std::string formatSchedule(const std::vector<LocalNotification>& notifications, int badge)
{
	std::string text = "badge\t" + std::to_string(badge) + "\n";
	char date[64];
	for (const LocalNotification& n : notifications)
	{
		// Millisecond steps are finer than any delay the game asks for, and %.3f of a date reads back exactly enough.
		snprintf(date, sizeof(date), "%.3f", n.fireDate);
		text += date;
		text += '\t';
		appendEscapedField(&text, n.soundName);
		text += '\t' + std::to_string(n.badgeNumber) + '\t' + (n.hasEventName ? "1" : "0") + '\t';
		appendEscapedField(&text, n.eventName);
		text += '\t';
		appendEscapedField(&text, n.alertBody);
		text += '\n';
	}
	return text;
}

void parseSchedule(const std::string& text, std::vector<LocalNotification>* notifications, int* badge)
{
	notifications->clear();
	*badge = 0;
	size_t pos = 0;
	bool first = true;
	while (pos < text.size())
	{
		size_t end = text.find('\n', pos);
		if (end == std::string::npos)
			end = text.size();
		const std::string line = text.substr(pos, end - pos);
		// Steps past the line feed; a last line with no line feed is still read, and pos then
		// passes size() and ends the loop.
		pos = end + 1;
		if (first)
		{
			first = false;
			const std::vector<std::string> fields = splitTabFields(line);
			if (fields.size() == 2 && fields[0] == "badge" && parseInt(fields[1], badge))
				continue;
			*badge = 0;
		}
		if (line.empty())
			continue;
		LocalNotification n;
		if (parseRecord(line, &n))
			notifications->push_back(n);
		else
			lang::printDebug("Skipped a scheduled notification that cannot be read: %.60s\n", line.c_str());
	}
}

} // pf
