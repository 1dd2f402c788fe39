// The text form of the notification schedule: a badge line, then one escaped record per line.
#pragma once

#include "pf/LocalNotification.h"

#include <string>
#include <vector>

namespace pf
{

/**
 * "badge<TAB>n", then per notification: fire date, sound name, badge
 * number, 1 or 0 for an event name, the event name and the text, separated
 * by tabs; backslash, tab, line feed and carriage return inside a field are
 * written \\, \t, \n and \r.
 */
std::string formatSchedule(const std::vector<LocalNotification>& notifications, int badge);

/**
 * Reads a schedule. A record whose fields cannot be parsed (its date or
 * event name included) is skipped with a debug message; the others stay.
 * A missing or unparsable badge line leaves *badge at 0.
 */
void parseSchedule(const std::string& text, std::vector<LocalNotification>* notifications, int* badge);

} // pf
