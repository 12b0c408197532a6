// Straight pieces of an edge image.
#pragma once

#include <span>
#include <vector>

#include "foundation/image.h"

namespace NSZentrova::DocumentDetection {

inline constexpr float kRadiansPerDegree = kPi / 180;

// Between two whole pixels.
struct LineSeg {
    ZVPoint a;
    ZVPoint b;
};

// The points p with Dot(p, normal) == distance.
struct HoughLine {
    ZVPoint normal;
    float distance = 0;
};

struct SegmentLimits {
    int minLineLength = 0;
    int maxLineGap = 0;  // this many pixels without an edge end a segment
};

// Follows each line in turn over the non-zero pixels of `edges` and cuts out the pieces that are long, dense and
// straight. A pixel serves the first piece that takes it.
std::vector<LineSeg> TraceSegments(const ZVImage& edges, std::span<const HoughLine> lines, SegmentLimits limits);

// Joins the pieces of one line that lie close together.
std::vector<LineSeg> MergeSegments(std::span<const LineSeg> segments);

// The number of pixels along the segment that have an edge next to them.
int calculateLineSupport(const LineSeg& segment, const ZVImage& edges);

}  // namespace NSZentrova::DocumentDetection
