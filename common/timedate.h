#ifndef COMMON_TIMEDATE_H
#define COMMON_TIMEDATE_H

// Conversions between broken-down dates and seconds since 1970-01-01 00:00, without any
// time zone: the program keeps local times as they are.

#include "common/str.h"
#include "common/system.h"

namespace Common {

int64 convertTimeDateToUnixTime(const TimeDate &td);
// seconds must not be negative.
TimeDate convertUnixTimeToTimeDate(int64 seconds);
// "Mar 1 at 09:05".
String formatUnixTimeShort(int64 seconds);
// The system's local date and time, in seconds since 1970.
int64 currentUnixTime();

} // End of namespace Common

#endif
