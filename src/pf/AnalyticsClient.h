// The analytics client behind the engine's analytics calls.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pf
{

class AnalyticsClient
{
public:
	typedef std::vector<std::pair<std::string, std::string>> Parameters;

	/** The file of the event log in the documents folder. */
	static const char* const FILE_NAME;
	/** The log keeps its newest lines within this many bytes. */
	static constexpr int MAX_FILE_BYTES = 256 * 1024;

	/** Starts a session with the application key; the key is never written anywhere. */
	static void startSession(const char* applicationKey);
	/** Logs an event; parameters null logs it without a parameter list. */
	static void logEvent(const char* eventName, const Parameters* parameters);
	/** Whether events are kept at all (the setting "analytics.enabled", off by default). */
	static bool enabled();
};

} // pf
