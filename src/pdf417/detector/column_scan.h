#pragma once

#include <optional>

#include "pdf417/detector/column.h"
#include "pdf417/detector/container.h"
#include "pdf417/prelocation/prelocation.h"

namespace NSZentrova::pdf417 {

enum class ZVPDFSymbolType { kStart, kStop, kLeftIndicator, kRightIndicator };

struct ColumnQuery {
    ZVPDFSymbolType type;
    int scanCount;
    std::optional<bool> inverted;  // none accepts either polarity
    bool wideExtension = false;    // the pattern may be twice as wide as the column
    // For a second, closer scan of a row indicator column: only readings that agree with these count, and the scan
    // goes on past the end of the column for as long as there are any.
    std::optional<IndicatorParameters> restrictions;
};

// Scans across the column after line `lineIndex`. None unless enough scan lines read the pattern, in one polarity, and
// row indicators also agree on the symbol's size and count their rows one way.
std::optional<ZVPDFColumnResult> CheckColumnForType(const PDFContainer& container, const ZVPDFPreLocation& preLocation,
                                                    int lineIndex, const ColumnQuery& query);

}  // namespace NSZentrova::pdf417
