// Server-switched features: one GET whose reply body says whether a feature is on.
#include "gameapp/FeatureSwitch.h"

#include "gameapp/DeadlineSetting.h"
#include "gameapp/ServerReply.h"
#include "lang/Debug.h"

namespace
{

const char SCHEME[] = "http://";
/** The longest deadline the setting can ask for: a minute. */
const float MAX_FEATURE_DEADLINE_SECONDS = 60.f;

bool isHostByte(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

} // namespace

lang::String featureSwitchUrl(const lang::String& server, const char* path)
{
	const int schemeLength = static_cast<int>(sizeof(SCHEME)) - 1;
	if (server.length() <= schemeLength || server.substring(0, schemeLength) != SCHEME)
		return lang::String();
	int end = server.length();
	if (server.charAt(end - 1) == '/')
		--end;
	// Host bytes, then at most one ':' with 1 to 5 digits: no user, path, query or anything else.
	int i = schemeLength;
	while (i < end && isHostByte(server.charAt(i)))
		++i;
	if (i == schemeLength)
		return lang::String();
	if (i < end && server.charAt(i) == ':')
	{
		const int digitsStart = ++i;
		while (i < end && server.charAt(i) >= '0' && server.charAt(i) <= '9')
			++i;
		if (i == digitsStart || i - digitsStart > 5)
			return lang::String();
	}
	if (i != end)
		return lang::String();
	return server.substring(0, end) + path;
}

int featureDeadlineMillis()
{
	return deadlineSettingMillis(
		FEATURE_DEADLINE_SETTING, DEFAULT_FEATURE_DEADLINE_SECONDS, MAX_FEATURE_DEADLINE_SECONDS);
}

bool isFeatureOn(const lang::String& server, const char* path, int deadlineMillis)
{
	const lang::String url = featureSwitchUrl(server, path);
	if (url.length() == 0)
	{
		lang::printDebug("No feature server to ask for %s\n", path);
		return false;
	}
	try
	{
		net::InetTimeouts timeouts;
		timeouts.m_connectMillis = deadlineMillis;
		timeouts.m_transferMillis = deadlineMillis;
		timeouts.m_requestMillis = deadlineMillis;
		return replyText(fetchReplyBody(url, MAX_FEATURE_REPLY_BYTES, timeouts)) == "1";
	}
	catch (...)
	{
		return false;
	}
}
