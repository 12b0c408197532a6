// Finds where a blurred UPC/EAN symbol begins and ends on a scan line, and reads it there.
#pragma once

#include <optional>

#include "imaging/scan_line.h"
#include "linear/deblur/signal_reader.h"

namespace NSZentrova::linear::Templates {

struct TMLineScanResult {
    TMSignalResult symbol;
    const TemplateSet* set = nullptr;  // the blur under which it was read
    ZVPoint startPoint;                // in the line's direction
    ZVPoint endPoint;
};

// What other lines have already shown.
struct LineHints {
    const TMLineScanResult* accumulated = nullptr;  // sets the direction and, roughly, the blur
    std::optional<ZVQuad> outline;                  // the symbol begins at its side 0-3 and ends at its side 1-2
    bool secondSweep = false;                       // only the accumulated symbol may be read
};

std::optional<TMLineScanResult> TMDecodeLine(const ScanLine& line, std::span<const BarcodeType> types,
                                             const LineHints& hints);

}  // namespace NSZentrova::linear::Templates
