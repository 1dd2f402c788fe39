// The player's persistent settings (user defaults), read only: whether reminders are on and whether they sound.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class AppSettingsImpl;

/** Cheap to make; every read sees the store as it is now, also when it changed outside the game. */
class AppSettings : public lang::Object
{
public:
	AppSettings();
	~AppSettings() override;

	/** Whether the store holds any value under the key (keys are case-sensitive). */
	bool hasKey(const lang::String& key);

	/** The key's value as a boolean; false when the key is missing or its value is no truth value. */
	bool getBool(const lang::String& key);

private:
	lang::Ptr<AppSettingsImpl> m_impl;
};

} // pf
