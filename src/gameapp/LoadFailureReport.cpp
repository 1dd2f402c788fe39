// The "Load failed" event of files that did not load.
#include "gameapp/LoadFailureReport.h"

#include "lang/Debug.h"
#include "pf/Analytics.h"

namespace
{

void logToAnalytics(const lang::String& event, const AnalyticsParameters& parameters)
{
	logAnalyticsEvent(event, parameters);
}

AnalyticsEventLogger s_logger = &logToAnalytics;

} // namespace

AnalyticsEventLogger setAnalyticsEventLogger(AnalyticsEventLogger logger)
{
	const AnalyticsEventLogger before = s_logger;
	s_logger = logger;
	return before;
}

void reportLoadFailure(const lang::String& fileName, const lang::String& reason)
{
	lang::printDebug("Load failed: %s\n", fileName.c_str());
	if (!s_logger)
		return;
	try
	{
		AnalyticsParameters parameters;
		parameters.put("Filename", fileName);
		parameters.put("Reason", reason);
		s_logger("Load failed", parameters);
	}
	catch (...)
	{
		// A report is worth less than the game going on.
	}
}
