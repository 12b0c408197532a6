/*
 * Corrects a symbol's quadrilateral in two independent ways, from the image or from an outline of
 * points. The first compares scan lines: a walker takes a reference line just inside a side, steps
 * outward and moves the corners to the farthest line still like it, first coarsely, then finely,
 * then one end at a time. The second uses geometry alone: it fits a straight strip when the two
 * ends are nearly parallel, and otherwise, or when the fit fails, encloses the points in a
 * rectangle. Both rely on corners 0 and 1 lying on one long side and 3 and 2 facing them.
 */
#include "linear/scan/location.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "foundation/fit.h"
#include "foundation/geometry.h"
#include "imaging/scan_line.h"
#include "imaging/similarity.h"

namespace NSZentrova::linear {
namespace {

// How one side is walked outward.
struct Walk {
    bool movesStart = true;
    bool movesEnd = true;
    bool coarse = false;
    // Lower is stricter: at 0.2 the limit of 24 on the difference from the reference becomes 4.8.
    float tolerance = 0;  // scales the dissimilarities that are accepted
};

constexpr float kMinHeight = 5;
constexpr float kCoarseStep = 0.02f;  // of the height, like the two limits
constexpr float kCoarseLimit = 0.06f;
constexpr float kFineLimit = 0.5f;

// The three lines are buffers reused from walk to walk. Each walk builds its own reference before
// reading any of them, so nothing carries over.
class SideWalker {
public:
    explicit SideWalker(const ZVImage& image) : image_(image) {}

    void WalkBothSides(ZVQuad& corners, const Walk& walk) {
        WalkSide(corners[0], corners[1], corners[3], corners[2], walk);
        // The opposite side is the one just walked, so height, step and limit are measured from
        // its moved corners.
        WalkSide(corners[3], corners[2], corners[0], corners[1], walk);
    }

private:
    void WalkSide(ZVPoint& start, ZVPoint& end, ZVPoint oppositeStart, ZVPoint oppositeEnd, const Walk& walk) {
        constexpr int kMaxFailures = 2;
        constexpr float kWindowShare = 0.05f;
        constexpr int kMaxWindow = 7;
        const float height = ZVDistanceBetweenTwoPoints(start, oppositeStart);
        // Also keeps the divisions by the height below away from zero.
        if (height < kMinHeight) return;
        const float step = walk.coarse ? std::max(kCoarseStep * height, 1.f) : 1;
        // A fine walk on a height of 100 takes at most 50 steps of one pixel. A coarse one on a
        // height of 30 has a limit of 1.8, so only its first step fits, and that one never moves a
        // corner.
        const float limit = (walk.coarse ? kCoarseLimit : kFineLimit) * height;
        // Setting the lowest bit keeps the window odd: a side of 120 pixels gives 6, which becomes
        // 7.
        const int window = std::min(Truncate(kWindowShare * Length(end - start)) | 1, kMaxWindow);
        // Each end moves along its own edge, in proportion to that edge's length, so the side
        // keeps the slant of a skewed quadrilateral.
        const ZVPoint startStep = (start - oppositeStart) * (step / height);
        const ZVPoint endStep = (end - oppositeEnd) * (step / height);
        if (!reference_.ConstructQuick(image_, start - 2 * startStep, end - 2 * endStep, window)) return;

        previous_ = reference_;
        ZVPoint from = start;
        ZVPoint to = end;
        int failures = 0;
        // Only failures in a row count, and the third ends the walk. One or two unlike lines, such
        // as a scratch, are stepped over.
        for (int k = 1; failures <= kMaxFailures && static_cast<float>(k) * step <= limit; ++k) {
            if (walk.movesStart) from += startStep;
            if (walk.movesEnd) to += endStep;
            // Asks for as many samples as the reference has, since the two are compared with each
            // other.
            if (!line_.ConstructQuick(image_, from, to, window, reference_.samplesCount()) ||
                !ShowsSameBars(walk.tolerance)) {
                ++failures;
                continue;
            }
            failures = 0;
            // The matching line becomes the previous one without a copy; the old buffer is
            // overwritten at the next step.
            std::swap(previous_, line_);
            if (k == 1) continue;  // a single step may be noise
            // Set only on a match, so failed steps at the end of a walk leave the corners at the
            // last line that matched.
            start = from;
            end = to;
        }
    }

    // Like the reference, or nearly so and like the last line that was.
    bool ShowsSameBars(float tolerance) const {
        constexpr float kAlike = 24;
        constexpr float kNearlyAlike = 30;
        constexpr float kAlikePrevious = 12;
        // Used as a dissimilarity, where smaller means more alike. At a tolerance of 0.2, a
        // difference of 5.5 exceeds 4.8 but not 6, so it passes only if the previous line differs
        // by at most 2.4. The cap against the reference stops slow drift from adding up.
        const float difference = ZV_calculateSSIM(reference_.pixels(), line_.pixels());
        return difference <= kAlike * tolerance ||
               (difference <= kNearlyAlike * tolerance &&
                ZV_calculateSSIM(previous_.pixels(), line_.pixels()) <= kAlikePrevious * tolerance);
    }

    const ZVImage& image_;
    ScanLine reference_;
    ScanLine previous_;
    ScanLine line_;
};

// Lines fitted to the two long sides, cut by the two ends.
std::optional<ZVQuad> FitStrip(std::span<const ZVPoint> outline) {
    // The first half of the outline runs in reading direction, and the second half comes back
    // along the other side.
    const size_t half = outline.size() / 2;
    const auto top = ZVLineFromPointsArray(outline.first(half));
    const auto bottom = ZVLineFromPointsArray(outline.subspan(half));
    if (!top || !bottom) return std::nullopt;
    const auto atStart = [&](const ZVLine& side) {
        return ZVLineIntersection(side.start, side.end, outline.front(), outline.back());
    };
    const auto atEnd = [&](const ZVLine& side) {
        return ZVLineIntersection(side.start, side.end, outline[half - 1], outline[half]);
    };
    const std::array corners{atStart(*top), atEnd(*top), atEnd(*bottom), atStart(*bottom)};
    // One missing intersection is enough to give up the strip.
    if (std::ranges::find(corners, std::optional<ZVPoint>()) != corners.end()) return std::nullopt;
    return ZVQuad(*corners[0], *corners[1], *corners[2], *corners[3]);
}

// The rectangle around the outline that lies along its two farthest points.
ZVQuad EncloseBend(std::span<const ZVPoint> outline) {
    ZVPoint axis;
    // Compares every pair of points by squared length, so the cost grows with the square of their
    // number.
    for (size_t i = 0; i < outline.size(); ++i)
        for (const ZVPoint other : outline.subspan(i + 1))
            if (const ZVPoint chord = other - outline[i]; Dot(chord, chord) > Dot(axis, axis)) axis = chord;
    // The corners keep their order: the first side runs in reading direction.
    if (Dot(axis, outline[outline.size() / 2 - 1] - outline.front()) < 0) axis = -axis;
    return OrientedBounds(outline, Normalized(axis));
}

// Where two blocks meet, each side has two points; the outer one stays.
std::vector<ZVPoint> Thinned(std::span<const ZVPoint> outline) {
    // With eight points, 0 and 7 stay, one of 1 and 2 and one of 6 and 5 are kept, then 3 and 4
    // stay: six remain.
    const size_t last = outline.size() - 1;
    const size_t half = outline.size() / 2;
    const auto farther = [](ZVPoint a, ZVPoint b, ZVPoint from) { return Length(a - from) > Length(b - from) ? a : b; };
    std::vector<ZVPoint> top{outline.front()};
    std::vector<ZVPoint> bottom{outline.back()};
    for (size_t i = 1; i + 1 < half; i += 2) {
        top.push_back(farther(outline[i], outline[i + 1], outline[last - i]));
        bottom.push_back(farther(outline[last - i], outline[last - i - 1], outline[i]));
    }
    // An even half leaves its last point without a partner; in an odd half the last pair already
    // includes it.
    if (half % 2 == 0) {
        top.push_back(outline[half - 1]);
        bottom.push_back(outline[last - (half - 1)]);
    }
    // The bottom was gathered from the start backward, so it is appended reversed. Both sides have
    // equally many points, so point i still faces point n - 1 - i.
    top.insert(top.end(), bottom.rbegin(), bottom.rend());
    return top;
}

}  // namespace

void ExpandLocationByLinesSimilarity(const ZVImage& image, ZVQuad& corners) {
    constexpr float kSideTolerance = 0.2f;
    constexpr float kCornerTolerance = 0.3f;
    constexpr float kMinStepToRefine = 1.5f;
    SideWalker walker(image);
    // Measured before the coarse walk moves the corners; true from a height of about 75 pixels.
    const bool refine = kCoarseStep * ZVDistanceBetweenTwoPoints(corners[0], corners[3]) >= kMinStepToRefine;
    walker.WalkBothSides(corners, {.coarse = true, .tolerance = kSideTolerance});
    if (refine) walker.WalkBothSides(corners, {.tolerance = kSideTolerance});

    // A side that was read at a slant has one corner further to go than the other.
    ZVQuad starts = corners;
    // Both one-ended walks set out from the same corners, so neither end's result affects the
    // other. The line pivots about the fixed end.
    walker.WalkBothSides(starts, {.movesEnd = false, .tolerance = kCornerTolerance});
    walker.WalkBothSides(corners, {.movesStart = false, .tolerance = kCornerTolerance});
    corners[0] = starts[0];
    corners[3] = starts[3];
}

bool CorrectLocation(ZVQuad& corners, std::vector<ZVPoint>& outline) {
    constexpr size_t kMinPoints = 8;
    constexpr float kMaxParallelAngle = kPi / 16;
    if (outline.size() < kMinPoints) return false;
    const size_t half = outline.size() / 2;
    // Both directions point from the bottom side to the top one, so a straight symbol gives an
    // angle near zero; the limit is 11.25 degrees.
    const bool parallelEnds = ZVMinAnglesDifference2Pi(AngleOf(outline.front() - outline.back()),
                                                       AngleOf(outline[half - 1] - outline[half])) <= kMaxParallelAngle;
    const auto strip = parallelEnds ? FitStrip(outline) : std::nullopt;
    corners = strip ? *strip : EncloseBend(outline);
    // Thinned last, because the corners are worked out from all the points.
    outline = Thinned(outline);
    return true;
}

}  // namespace NSZentrova::linear
