// From a located standard symbol to the grey levels of its modules.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "matrix/locator/outline/edge_alignment.h"
#include "matrix/qr/decoder.h"
#include "matrix/qr/detector/alignment.h"

namespace NSZentrova::qr {

// The transform fitted to the symbol's outer edges, when these agree with it at the three finders; else the same one.
// The edges are sought at the symbol's threshold and at those around it, taking the closest agreement. The symbol must
// outlive the fit.
class OutlineFit {
public:
    OutlineFit(const QRContainer& symbol, const TransformationMatrix& toImage);

    const TransformationMatrix& Best() const { return best_; }

private:
    void Fit(std::span<const int> offsets);

    const QRContainer& symbol_;
    ZVQuad square_;
    ZVQuad expected_;
    ZVQuad around_;
    ZVCommon2D::ProximityProbes probes_;  // of `around_`
    TransformationMatrix best_;
    float leastDisplacement_;
};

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
