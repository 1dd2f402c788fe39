// The engine's calls to the analytics client: a session at start-up and named events with text parameters.
#include "pf/Analytics.h"

#include "pf/AnalyticsClient.h"

#include <cstring>

namespace
{
/** The client takes C text: a string's bytes up to its length or its first zero byte. */
std::string clientText(const lang::String& s)
{
	const char* bytes = s.c_str();
	const void* zero = std::memchr(bytes, 0, static_cast<size_t>(s.length()));
	return std::string(bytes, zero ? static_cast<const char*>(zero) - bytes : s.length());
}
} // namespace

void startAnalyticsSession(const char* applicationKey)
{
	pf::AnalyticsClient::startSession(applicationKey ? applicationKey : "");
}

void endAnalyticsSession() {}

void logAnalyticsEvent(const lang::String& eventName)
{
	pf::AnalyticsClient::logEvent(clientText(eventName).c_str(), nullptr);
}

void logAnalyticsEvent(const lang::String& eventName, const lang::Hashtable<lang::String, lang::String>& parameters)
{
	pf::AnalyticsClient::Parameters list;
	for (lang::Hashtable<lang::String, lang::String>::ConstIterator it(parameters); it.hasMore(); it.next())
		list.emplace_back(clientText(it.key()), clientText(it.value()));
	pf::AnalyticsClient::logEvent(clientText(eventName).c_str(), &list);
}

void logAnalyticsEvent(const lang::String& eventName, const lang::String& name, const lang::String& value)
{
	lang::Hashtable<lang::String, lang::String> parameters;
	parameters.put(name, value);
	logAnalyticsEvent(eventName, parameters);
}
