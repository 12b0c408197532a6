#include "parsers/mrz/issuing_date.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "parsers/mrz/validity_rules.h"
#include "parsers/text.h"

namespace NSZentrova::mrz {
namespace {

namespace chrono = std::chrono;

constexpr double kDaysPerYear = 365.25;
constexpr std::size_t kDateLength = 6;

// A two-character part of a date as far as it holds digits, after blanks and a sign: a filler inside a date of birth
// comes as a blank, and "1 " or " 1" is the first. Nothing when the part holds no digit there.
std::optional<int> ReadPart(std::string_view part) {
    std::size_t at = std::min(part.find_first_not_of(' '), part.size());
    const bool negative = at < part.size() && part[at] == '-';
    if (at < part.size() && (part[at] == '-' || part[at] == '+')) ++at;
    if (at == part.size() || !IsDigit(part[at])) return std::nullopt;
    int value = 0;
    for (; at < part.size() && IsDigit(part[at]); ++at) value = value * 10 + (part[at] - '0');
    return negative ? -value : value;
}

// YYMMDD, with a month or day out of range left for the calendar to carry over.
std::optional<ZoneDate> ReadDateLeniently(std::string_view date) {
    if (date.size() != kDateLength) return std::nullopt;
    const auto year = ReadPart(date.substr(0, 2));
    const auto month = ReadPart(date.substr(2, 2));
    const auto day = ReadPart(date.substr(4, 2));
    if (!year || !month || !day) return std::nullopt;
    return ZoneDate{*year, *month, *day};
}

const ValidityRule* FindRule(std::string_view documentType, std::string_view country) {
    std::span<const ValidityRule> rules;
    if (documentType.starts_with('P')) rules = PassportValidities();
    if (documentType.starts_with('I') || documentType.starts_with('A')) rules = IdValidities();
    for (const ValidityRule& rule : rules)
        if (rule.country == country) return &rule;
    return nullptr;
}

// A month or day out of range runs on into the next: 29 February of a common year is 1 March.
chrono::sys_days DayOf(const ZoneDate& date) {
    const auto month = chrono::year(date.year) / chrono::January + chrono::months(date.month - 1);
    return chrono::sys_days(month / 1) + chrono::days(date.day - 1);
}

ZoneDate DateOf(chrono::sys_days day) {
    const chrono::year_month_day date(day);
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::optional<int> YearsOfValidity(const ValidityRule& rule, chrono::days ageAtExpiry) {
    const long age = std::lround(static_cast<double>(ageAtExpiry.count()) / kDaysPerYear);
    for (const ValidityRule::Term& term : rule.terms)
        if (term.years > 0 && age - term.years >= term.minimumAge) return term.years;
    return std::nullopt;
}

}  // namespace

std::optional<ZoneDate> MRZIssuingDate::Calculate(std::string_view documentType, std::string_view country,
                                                  std::string_view dateOfBirth, std::string_view dateOfExpiry,
                                                  int currentYear) {
    const ValidityRule* rule = FindRule(documentType, country);
    const auto birth = ReadDateLeniently(dateOfBirth);
    const auto expiry = ReadDateLeniently(dateOfExpiry);
    if (rule == nullptr || !birth || !expiry) return std::nullopt;

    const chrono::sys_days lastDay = DayOf(AsExpiryDate(*expiry));
    const auto years = YearsOfValidity(*rule, lastDay - DayOf(AsBirthDate(*birth, currentYear)));
    if (!years) return std::nullopt;

    ZoneDate anniversary = DateOf(lastDay);
    anniversary.year -= *years;
    const chrono::sys_days issue = DayOf(anniversary) + chrono::days(rule->dayOffset);
    if (issue < chrono::sys_days(rule->firstIssue)) return std::nullopt;
    return DateOf(issue);
}

}  // namespace NSZentrova::mrz
