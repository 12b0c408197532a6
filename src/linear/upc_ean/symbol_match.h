// Compares runs with the digits and guards of the retail symbologies. Colours are not part of a pattern.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "linear/scan/run_cursor.h"

namespace NSZentrova::linear {

enum UpcEanSymbolType {
    UpcEanGuard,  // the start, and the end of all but UPC-E
    UpcEanCentreGuard,
    UpcEanUpceEndGuard,
    UpcEanAddOnStart,
    UpcEanAddOnSeparator,
    UpcEanDigit,
};

// A guard has the value kFirstGuard plus its type.
inline constexpr int kFirstGuard = 100;

struct UpcEanSymbolMatch {
    int value = 0;
    int elementCount = 0;
    float moduleWidth = 0;  // in samples
    float error = 0;
};

// The pattern must be followed by another run and, when `expectedModuleWidth` is given, be of about that scale.
std::optional<UpcEanSymbolMatch> CheckSymbol(UpcEanSymbolType type, RunCursor runs, float expectedModuleWidth = 0);
// The most by which the module width of a pattern may differ from the one expected, as a ratio.
inline constexpr float kMaxModuleDeviation = 1.3f;
// A pattern fits when each of its runs is this close to its width in modules, or each sum of two neighbouring runs.
inline constexpr float kMaxSingleError = 0.4f;
inline constexpr float kMaxPairError = 0.3f;

// Whether the runs may be a start or end guard: a cheap test that every one that `CheckSymbol` accepts passes, and
// most runs fail. The three runs add up to three modules, so where the pairs of neighbours fit, each outer run is off
// by as much as the pair on its other side. Either way an outer run is off by no more than the larger error; the slack
// is for rounding.
inline bool MayBeGuard(RunCursor runs) {
    constexpr float kMostOff = std::max(kMaxSingleError, kMaxPairError) + 0.01f;
    constexpr int kRuns = 3;
    if (!runs.Has(kRuns)) return false;
    const float modules = runs[0] + runs[1] + runs[2];
    const auto isNearOne = [&](float run) { return std::abs(kRuns * run - modules) <= kMostOff * modules; };
    return isNearOne(runs[0]) && isNearOne(runs[2]);
}

}  // namespace NSZentrova::linear
