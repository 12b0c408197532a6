// How much two convex quadrilaterals overlap, from 0 to 1. One that is twisted, concave or without area overlaps
// nothing.
#pragma once

#include "foundation/point.h"

namespace NSZentrova::IOU {

// The common area over the area of the union.
float iou(const ZVQuad& a, const ZVQuad& b);
// The common area over the smaller area: 1 when one holds the other.
float iouMin(const ZVQuad& a, const ZVQuad& b);

}  // namespace NSZentrova::IOU
