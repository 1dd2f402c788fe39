// A time limit read from the settings: seconds in the file, milliseconds for the code that waits.
#include "gameapp/DeadlineSetting.h"

#include "pf/PlatformInfo.h"

namespace
{

const float MILLIS_PER_SECOND = 1000.f;

} // namespace

int deadlineSettingMillis(const char* key, float defaultSeconds, float maxSeconds)
{
	float millis = pf::PlatformInfo::get().settingFloat(key, defaultSeconds) * MILLIS_PER_SECOND;
	if (!(millis >= 1.f))
		millis = defaultSeconds * MILLIS_PER_SECOND;
	if (millis > maxSeconds * MILLIS_PER_SECOND)
		millis = maxSeconds * MILLIS_PER_SECOND;
	return static_cast<int>(millis);
}
