// How long passports and identity cards last, by issuing state.
#pragma once

#include <array>
#include <chrono>
#include <span>
#include <string_view>

namespace NSZentrova::mrz {

// For how long one state issues one kind of document.
struct ValidityRule {
    struct Term {
        int minimumAge = 0;  // of the holder, at issue
        int years = 0;       // 0 in the unused places
    };

    std::string_view country;  // the zone's code without its fillers
    std::chrono::year_month_day firstIssue;
    int dayOffset;              // from the expiry date, moved back by whole years, to the date of issue
    std::array<Term, 6> terms;  // oldest holders first
};

std::span<const ValidityRule> PassportValidities();
std::span<const ValidityRule> IdValidities();

}  // namespace NSZentrova::mrz
