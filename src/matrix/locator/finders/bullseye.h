// Concentric rings: square ones at the centre of an Aztec symbol, round ones in MaxiCode.
#pragma once

#include <optional>

#include "foundation/image.h"
#include "foundation/transform.h"
#include "matrix/locator/finders/finder.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::ZVCommon2D {

// Runs on a line through the centre, up to the inside of an Aztec symbol's outermost ring.
constexpr int kFullBullseyeRuns = 11;
constexpr int kCompactBullseyeRuns = 7;

struct BullseyeCandidate {
    const ZVImage& image;
    ZVPoint center;
    float size;  // a guess at the width of the runs, right within a factor of two
    int runs;
};

// Judges candidates at as many thresholds as asked. The lines through one are sampled once for all of them, so one
// check serves one candidate after another.
class BullseyeCheck {
public:
    explicit BullseyeCheck(const ZVImage& image);

    // The candidate lies in the image given above.
    void Aim(const BullseyeCandidate& candidate);

    // What the candidate is at a threshold, judged by 48 lines through its centre.
    std::optional<FinderKind> Classify(int threshold);

    // The same verdict with the measurements: size, colour, edge and, for square rings, corners.
    std::optional<ZVFinder> Measure(int threshold);

private:
    std::optional<BullseyeCandidate> candidate_;
    SampledFan lines_;
};

// The transform from the unit circle to the edge of a bull's-eye seen at a slant. None when it is nearly round, or too
// small for its slant to be measured.
std::optional<TransformationMatrix> GetTransformFromFinder(const ZVFinder& finder);

// Replaces the edge points by the image of the unit circle.
void TransformFinderEdgePoints(ZVFinder& finder, const TransformationMatrix& transform);

// Moves a point to the middle of the run of its own colour that it lies in, alternately along `step` and along `step`
// with its two components swapped, three times each. Ink is darker than `threshold`. A step that is no step returns
// the point.
ZVPoint FindBetterCenter(const ZVImage& image, ZVPoint point, ZVPoint step, int threshold);

}  // namespace NSZentrova::ZVCommon2D
