// The six-character dates of a zone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "parsers/mrz/config.h"

namespace NSZentrova::mrz {

// A date as a zone writes it. Month and day are whatever stood there, so neither need exist in the calendar.
struct ZoneDate {
    int year = 0;  // 0 to 99 until its century is known
    int month = 0;
    int day = 0;
};

// Nothing unless the six characters are a plausible date. A month or day given as fillers is the first.
std::optional<ZoneDate> ReadDate(std::string_view value, DateFormat format);

// Give the date its century. A birth lies in one of the hundred years before this one. An expiry lies in 1980 to 2079
// when the issue date is estimated from it; any other date, as it is shown, in 1950 to 2049.
ZoneDate AsBirthDate(ZoneDate date, int currentYear);
ZoneDate AsExpiryDate(ZoneDate date);
ZoneDate AsShownDate(ZoneDate date);

// "YYYY-MM-DD"
std::string formatDate(const ZoneDate& date);
// "YYMMDD" or "DDMMYY"
std::string ZoneText(const ZoneDate& date, DateFormat format = DateFormat::kYYMMDD);

}  // namespace NSZentrova::mrz
