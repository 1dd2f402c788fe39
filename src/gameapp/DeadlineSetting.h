// A time limit read from the settings: seconds in the file, milliseconds for the code that waits.
#pragma once

/**
 * The setting key as a number of seconds, in whole milliseconds. A value that
 * is no number of seconds of at least a millisecond gives defaultSeconds; one
 * above maxSeconds gives maxSeconds.
 */
int deadlineSettingMillis(const char* key, float defaultSeconds, float maxSeconds);
