// The player's persistent settings (user defaults), read only: whether reminders are on and whether they sound.
#include "pf/AppSettings.h"

#include "pf/AppSettingsImpl.h"

namespace pf
{

AppSettings::AppSettings() : m_impl(new AppSettingsImpl()) {}

AppSettings::~AppSettings() {}

bool AppSettings::hasKey(const lang::String& key)
{
	lang::String value;
	return m_impl->value(key, &value);
}

bool AppSettings::getBool(const lang::String& key)
{
	lang::String value;
	return m_impl->value(key, &value) && AppSettingsImpl::isTrue(value);
}

} // pf
