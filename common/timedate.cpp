/*
 * Converts between calendar fields and seconds since 1970 by integer arithmetic alone. Both
 * directions count years from March 1, which puts the leap day at the end of a year, and group
 * them in eras of 400 years or 146097 days. The short format and the current time are built on
 * these two conversions.
 */
#include "common/timedate.h"

namespace Common {

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar; month 1 to 12.
int64 daysFromCivil(int64 year, int month, int day) {
	// January and February belong to the March-based year before.
	year -= month <= 2;
	// Division truncates toward zero, so negative years are shifted by 399 to round down: year -1
	// falls in era -1.
	const int64 era = (year >= 0 ? year : year - 399) / 400;
	const int64 yoe = year - era * 400;
	const int64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
	const int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
	// For 1970-01-01 the year is 1969, era 4 and doe 135080; 584388 + 135080 - 719468 gives 0.
	return era * 146097 + doe - 719468;
}

} // End of anonymous namespace

int64 convertTimeDateToUnixTime(const TimeDate &td) {
	// Months and days outside their ranges carry over as whole months and days.
	int64 year = 1900 + (int64)td.tm_year + td.tm_mon / 12;
	int month = td.tm_mon % 12;
	// The remainder keeps the sign: month -1 becomes 11, December of the year before.
	if (month < 0) {
		month += 12;
		--year;
	}
	int64 days = daysFromCivil(year, month + 1, 1) + td.tm_mday - 1;
	return days * 86400 + (int64)td.tm_hour * 3600 + (int64)td.tm_min * 60 + td.tm_sec;
}

TimeDate convertUnixTimeToTimeDate(int64 seconds) {
	assert(seconds >= 0);
	TimeDate td;
	int64 days = seconds / 86400;
	int64 rest = seconds % 86400;
	td.tm_hour = (int)(rest / 3600);
	td.tm_min = (int)(rest % 3600 / 60);
	td.tm_sec = (int)(rest % 60);
	td.tm_wday = (int)((days + 4) % 7); // 1970-01-01 was a Thursday
	// The inverse of daysFromCivil.
	const int64 z = days + 719468;
	const int64 era = z / 146097;
	const int64 doe = z - era * 146097;
	// Takes the leap days out of doe before dividing by 365. Day 0 has doe 135080, so (135080 - 92
	// + 3) / 365 gives 369, the March-based year 1969.
	const int64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
	const int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
	const int64 mp = (5 * doy + 2) / 153;
	const int day = (int)(doy - (153 * mp + 2) / 5 + 1);
	const int month = (int)(mp < 10 ? mp + 3 : mp - 9);
	const int64 year = yoe + era * 400 + (month <= 2);
	td.tm_mday = day;
	td.tm_mon = month - 1;
	td.tm_year = (int)(year - 1900);
	return td;
}

String formatUnixTimeShort(int64 seconds) {
	static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
	                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
	TimeDate td = convertUnixTimeToTimeDate(seconds);
	return String::format("%s %d at %.2d:%.2d", kMonths[td.tm_mon], td.tm_mday, td.tm_hour, td.tm_min);
}

int64 currentUnixTime() {
	TimeDate td;
	g_system->getTimeAndDate(td);
	return convertTimeDateToUnixTime(td);
}

} // End of namespace Common
