// Compares runs with the digits and guards of the retail symbologies. Colours are not part of a pattern.
#pragma once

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
// Whether the runs may be a start or end guard: a cheap test that every one that `CheckSymbol` accepts passes, and
// most runs fail.
bool MayBeGuard(RunCursor runs);

}  // namespace NSZentrova::linear
