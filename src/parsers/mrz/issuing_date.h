// The estimate of when a document was issued.
#pragma once

#include <optional>
#include <string_view>

#include "parsers/mrz/dates.h"

namespace NSZentrova::mrz {

// Zones carry no date of issue, but it follows from the expiry and from how long the state's documents last.
class MRZIssuingDate {
public:
    // Takes the zone's values without trailing fillers and with those inside as blanks, the dates as YYMMDD. Gives a
    // date with its century, or nothing when a date is incomplete or no rule covers the document.
    static std::optional<ZoneDate> Calculate(std::string_view documentType, std::string_view country,
                                             std::string_view dateOfBirth, std::string_view dateOfExpiry,
                                             int currentYear);
};

}  // namespace NSZentrova::mrz
