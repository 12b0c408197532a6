#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/fit.h"
#include "foundation/geometry.h"

namespace NSZentrova::pdf417 {

// Two points of the image; also the infinite line through them.
struct Segment {
    ZVPoint start;
    ZVPoint end;

    float Length() const { return ZVDistanceBetweenTwoPoints(start, end); }
    ZVPoint Direction() const { return Normalized(end - start); }
    ZVPoint Middle() const { return ZVMiddlePoint(start, end); }
    float DistanceFromLine(ZVPoint p) const { return ZVPointDistanceFromLine(p, start, end); }

    // Where the two lines meet; a point outside the image when they do not.
    ZVPoint Meet(const Segment& other) const {
        return ZVLineIntersection(start, end, other.start, other.end).value_or(ZVPoint{-1, -1});
    }
    Segment Lengthened(float pixels) const {
        const ZVPoint margin = Direction() * pixels;
        return {start - margin, end + margin};
    }
};

// One of the two ends, for work that is done alike on both.
using SegmentEnd = ZVPoint Segment::*;

// The segment a fraction t of the way from a to b; t may lie outside 0 to 1.
inline Segment Lerp(const Segment& a, const Segment& b, float t) {
    return {Lerp(a.start, b.start, t), Lerp(a.end, b.end, t)};
}

// The segment that joins the points a fraction t along a and along b.
inline Segment Across(const Segment& a, const Segment& b, float t) {
    return {Lerp(a.start, a.end, t), Lerp(b.start, b.end, t)};
}

inline std::optional<Segment> FitSegment(std::span<const ZVPoint> points) {
    const auto line = ZVLineFromPointsArray(points);
    if (!line) return std::nullopt;
    return Segment{line->start, line->end};
}

// The line through one end of each of the segments.
template <typename Segments>
std::optional<Segment> FitThroughEnds(const Segments& segments, SegmentEnd end) {
    std::vector<ZVPoint> points;
    points.reserve(segments.size());
    for (const Segment& segment : segments) points.push_back(segment.*end);
    return FitSegment(points);
}

}  // namespace NSZentrova::pdf417
