/*
 * Turns the six characters of a zone's date into year, month and day and back into text. ReadDate
 * leaves the year at two digits; the caller then picks one of the three As functions, which differ
 * only in the pivot they hand to WithCentury. formatDate needs that century, while ZoneText drops
 * it again.
 */
#include "parsers/mrz/dates.h"

#include "parsers/mrz/characters.h"
#include "parsers/text.h"

namespace NSZentrova::mrz {
namespace {

constexpr size_t kDateLength = 6;
constexpr int kLastMonthOrDay = 31;  // months share the limit: it is the check digit that vouches for a date
constexpr int kFirstExpiryYear = 80;
constexpr int kFirstShownYear = 50;

std::optional<int> ReadMonthOrDay(std::string_view part) {
    // One filler is enough: "<<" and "1<" both read as 1.
    if (part.find(kFiller) != std::string_view::npos) return 1;
    const auto number = StrToInt(part);
    // An empty optional compares less than any number, so unreadable digits pass this test and are
    // still returned as nothing.
    return number <= kLastMonthOrDay ? number : std::nullopt;
}

// Years below the pivot fall in the 2000s, the rest in the 1900s: with pivot 80, 79 becomes 2079
// and 80 becomes 1980.
ZoneDate WithCentury(ZoneDate date, int pivot) {
    date.year += date.year < pivot ? 2000 : 1900;
    return date;
}

// Holds for 0 to 99 only; a larger number would give a character that is no digit.
std::string TwoDigits(int number) {
    return {static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10)};
}

}  // namespace

std::optional<ZoneDate> ReadDate(std::string_view value, DateFormat format) {
    if (value.size() != kDateLength) return std::nullopt;
    const bool dayFirst = format == DateFormat::kDDMMYY;
    const auto year = StrToInt(value.substr(dayFirst ? 4 : 0, 2));
    const auto month = ReadMonthOrDay(value.substr(2, 2));
    const auto day = ReadMonthOrDay(value.substr(dayFirst ? 0 : 4, 2));
    if (!year || !month || !day) return std::nullopt;
    return ZoneDate{*year, *month, *day};
}

// With 2025 as the current year the pivot is 25, so 24 becomes 2024 and 25 becomes 1925.
ZoneDate AsBirthDate(ZoneDate date, int currentYear) { return WithCentury(date, currentYear % 100); }
ZoneDate AsExpiryDate(ZoneDate date) { return WithCentury(date, kFirstExpiryYear); }
ZoneDate AsShownDate(ZoneDate date) { return WithCentury(date, kFirstShownYear); }

std::string formatDate(const ZoneDate& date) {
    return std::to_string(date.year) + '-' + TwoDigits(date.month) + '-' + TwoDigits(date.day);
}

std::string ZoneText(const ZoneDate& date, DateFormat format) {
    const std::string year = TwoDigits(date.year % 100);
    const std::string day = TwoDigits(date.day);
    return (format == DateFormat::kDDMMYY ? day : year) + TwoDigits(date.month) +
           (format == DateFormat::kDDMMYY ? year : day);
}

}  // namespace NSZentrova::mrz
