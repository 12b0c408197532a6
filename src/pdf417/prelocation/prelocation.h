// Finds where the columns of a stacked symbol lie before any of its codewords is read.
#pragma once

#include <optional>
#include <vector>

#include "pdf417/prelocation/edge_tracing.h"
#include "pdf417/prelocation/magnitude_line.h"

namespace NSZentrova::pdf417 {

// One candidate symbol. Column i lies between lines i and i + 1.
struct ZVPDFPreLocation {
    std::vector<Segment> columnLines;  // in order across the symbol, each from the first side to the second
    ZVLinesBoundary boundary;

    // The columns that the detector has recognised.
    std::optional<int> startPatternLine;
    std::optional<int> stopPatternLine;
    std::optional<int> leftIndicatorLine;
    std::optional<int> rightIndicatorLine;

    int LineCount() const { return static_cast<int>(columnLines.size()); }
    bool HasColumn(int line) const { return line >= 0 && line + 1 < LineCount(); }
};

// At most one candidate for each edge polarity; the arguments are those of ZVFindNormalLines.
std::vector<ZVPDFPreLocation> ZVGetPDFColumns(const EdgeImages& images, const ZVRegion& region, int probeCount,
                                              float minLength, MiddleProbeTraces* middle = nullptr,
                                              Deadline deadline = {});

// Replaces the lines by `count` smoothly spaced ones, from the first edge of the left row indicator to the second edge
// of the right one, and one more at each end. False, with nothing changed, when no indicator column is known or too
// few lines are there to tell the spacing.
bool ZVRecalculateLines(ZVPDFPreLocation& preLocation, int count);

}  // namespace NSZentrova::pdf417
