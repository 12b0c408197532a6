// A Hough transform that looks only where the sides of a roughly known rectangle can be.
#pragma once

#include <vector>

#include "documents/outline/segments.h"

namespace NSZentrova::DocumentDetection {

// The directions of a rectangle's sides: `reference` and its perpendicular, give or take `tolerance`. In degrees.
struct SideDirections {
    float reference = 0;
    float tolerance = 0;
};

// The steps of the search: between the distances of lines from the origin, in pixels, and between their directions,
// in radians.
struct HoughSteps {
    float rho = 1;
    float theta = kRadiansPerDegree;
};

// The segments in those directions, strongest line first. A line needs `minimumVotes` non-zero pixels of `edges`.
std::vector<LineSeg> ZVHoughLinesP(const ZVImage& edges, HoughSteps steps, int minimumVotes, SegmentLimits limits,
                                   SideDirections directions);

}  // namespace NSZentrova::DocumentDetection
