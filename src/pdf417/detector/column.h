// What scan lines across one column of a symbol have read.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "imaging/scan_line.h"
#include "pdf417/segment.h"

namespace NSZentrova::pdf417 {

// The size of a PDF417 symbol, of which each row indicator carries a share.
struct IndicatorParameters {
    static constexpr int kUnknown = -1;

    int rowsGroup = kUnknown;      // (rows - 1) / 3
    int rowsRemainder = kUnknown;  // (rows - 1) % 3
    int ecLevel = kUnknown;
    int columnsMinusOne = kUnknown;

    int Rows() const { return 3 * rowsGroup + rowsRemainder + 1; }
    bool operator==(const IndicatorParameters&) const = default;
};

// One pattern on one scan line, from its first edge to its last.
struct ZVPDFSymbolResult : Segment {
    float error = 0;
    bool inverted = false;  // it begins with a light element
    int threshold = 0;
    int rowNumber = 0;  // of a row indicator; the index of a row address pattern
    IndicatorParameters parameters;
};
using Symbols = std::vector<ZVPDFSymbolResult>;

struct ZVPDFColumnResult {
    Symbols symbols;  // in the order of the scan lines
    float hitRatio = 0;
    float averageSymbolWidth = 0;
    bool inverted = false;
    bool rowsDescend = false;        // the first scan line crosses the last row
    IndicatorParameters parameters;  // of a row indicator column, all known
};

// True when the reading has replaced the best so far.
inline bool KeepBetter(std::optional<ZVPDFSymbolResult>& best, const ZVPDFSymbolResult& reading) {
    if (best && best->error <= reading.error) return false;
    best = reading;
    return true;
}

inline int CountInverted(const Symbols& symbols) {
    return static_cast<int>(std::ranges::count(symbols, true, &ZVPDFSymbolResult::inverted));
}

// Calls `improves` with thresholds on alternate sides of the line's mid-grey, `step` apart and up to `range` from it.
// Once it returns true for one beside mid-grey, only that side is pursued. A line too short for a pattern gets no call.
template <typename Improves>
void SearchThresholds(const ScanLine& line, int step, int range, Improves improves) {
    constexpr int kMinSamples = 18;
    constexpr int kIgnoredAtEnds = 3;
    if (line.samplesCount() < kMinSamples) return;
    const auto [darkest, lightest] =
        std::ranges::minmax(line.pixels().subspan(kIgnoredAtEnds, line.samplesCount() - 2 * kIgnoredAtEnds));
    const int midGrey = (darkest + lightest) / 2;

    bool oneSided = false;
    for (int offset = 0; std::abs(offset) <= range;) {
        if (improves(midGrey + offset) && offset != 0) oneSided = true;
        if (oneSided)
            offset += offset > 0 ? step : -step;
        else
            offset = offset > 0 ? -offset : step - offset;
    }
}

}  // namespace NSZentrova::pdf417
