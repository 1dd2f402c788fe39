// The analytics client on Linux: nothing leaves the machine; when a setting allows it, events go to a local JSON-lines file.
#include "pf/AnalyticsClient.h"

#include "pf/AppDataText.h"
#include "pf/PlatformInfo.h"

#include <chrono>
#include <cstdio>

namespace pf
{

const char* const AnalyticsClient::FILE_NAME = "analytics.jsonl";

namespace
{
void appendJSONString(std::string* out, const std::string& text)
{
	*out += '"';
	for (unsigned char c : text)
	{
		switch (c)
		{
		case '"': *out += "\\\""; break;
		case '\\': *out += "\\\\"; break;
		case '\n': *out += "\\n"; break;
		case '\r': *out += "\\r"; break;
		case '\t': *out += "\\t"; break;
		default:
			if (c < 0x20)
			{
				char escaped[8];
				snprintf(escaped, sizeof(escaped), "\\u%04x", c);
				*out += escaped;
			}
			else
			{
				*out += static_cast<char>(c);
			}
		}
	}
	*out += '"';
}

std::string lineStart()
{
	const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
	char time[48];
	snprintf(time, sizeof(time), "{\"time\":%.3f", now);
	return time;
}

/** Adds one line to the log, dropping its oldest lines when it would outgrow the bound. */
void appendLine(const std::string& line)
{
	std::string log;
	readAppDataTail(AnalyticsClient::FILE_NAME, AnalyticsClient::MAX_FILE_BYTES - static_cast<int>(line.size()), &log);
	writeAppDataText(AnalyticsClient::FILE_NAME, log + line);
}
} // namespace

bool AnalyticsClient::enabled()
{
	return PlatformInfo::get().settingBool("analytics.enabled", false);
}

void AnalyticsClient::startSession(const char* /*applicationKey: identifies the game to a server, and there is none*/)
{
	if (enabled())
		appendLine(lineStart() + ",\"session\":\"start\"}\n");
}

void AnalyticsClient::logEvent(const char* eventName, const Parameters* parameters)
{
	if (!enabled())
		return;
	std::string line = lineStart() + ",\"event\":";
	appendJSONString(&line, eventName);
	if (parameters)
	{
		line += ",\"parameters\":{";
		for (size_t i = 0; i < parameters->size(); ++i)
		{
			if (i > 0)
				line += ',';
			appendJSONString(&line, (*parameters)[i].first);
			line += ':';
			appendJSONString(&line, (*parameters)[i].second);
		}
		line += '}';
	}
	line += "}\n";
	if (static_cast<int>(line.size()) <= MAX_FILE_BYTES)
		appendLine(line);
}

} // pf
