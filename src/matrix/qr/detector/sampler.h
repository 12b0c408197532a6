// From a located standard symbol to the grey levels of its modules.
#pragma once

#include <optional>
#include <vector>

#include "matrix/qr/decoder.h"
#include "matrix/qr/detector/alignment.h"

namespace NSZentrova::qr {

// The transform fitted to the symbol's outer edges, when these agree with it at the three finders; else the same one.
// The edges are sought at the symbol's threshold alone, or also at those around it, taking the closest agreement.
enum class OutlineThresholds { kOwn, kAll };
TransformationMatrix RefitToOutline(const QRContainer& symbol, const TransformationMatrix& toImage,
                                    OutlineThresholds thresholds = OutlineThresholds::kAll);

// Where in the image each column and each row crosses its timing pattern or a finder. A point that is not `valid` was
// not measured.
struct TimingPoints {
    std::vector<ZVPoint> columns;
    std::vector<ZVPoint> rows;
};

std::optional<TimingPoints> TrackTimingPatterns(const QRContainer& symbol, const TransformationMatrix& toImage);

// Samples each cell between alignment patterns through a transform of its own, and bends the rows and columns towards
// the timing points if there are any.
SampledSymbol SampleGrid(const QRContainer& symbol, const TransformationMatrix& toImage,
                         const AlignmentGrid& alignments, const std::optional<TimingPoints>& timing);

}  // namespace NSZentrova::qr
