#pragma once

#include <vector>

#include "pdf417/segment.h"

namespace NSZentrova::pdf417 {

// A straight edge that runs along the bars of a symbol. The lines of one region all point the same way.
struct ZVMagnitudeLine : Segment {
    ZVPoint direction;  // this and `length` follow the ends: they are compared for every pair of lines
    float length = 0;
    float weight = 0;       // how much it is believed in; 0 when it has been removed
    float groupScore = 0;   // its support among the column edges; 0 when it is not one of them
    bool polarity = false;  // true when it leads from light to dark on the way across the region

    void SetEnds(const Segment& ends) {
        static_cast<Segment&>(*this) = ends;
        direction = ends.Direction();
        length = ends.Length();
    }
};

using MagnitudeLines = std::vector<ZVMagnitudeLine>;

// The two sides of a symbol on which its column edges start and end: along its first row and its last, in either order.
struct ZVLinesBoundary {
    Segment firstSide;
    Segment secondSide;

    // The part of the line between the sides.
    Segment Clip(const Segment& line) const { return {line.Meet(firstSide), line.Meet(secondSide)}; }
};

// True when the lines of two unit directions differ by less than `radians`.
inline bool AreParallel(ZVPoint a, ZVPoint b, float radians) { return std::abs(Cross(a, b)) < std::sin(radians); }

}  // namespace NSZentrova::pdf417
