#include "documents/detector/overlap.h"

#include "foundation/geometry.h"

namespace NSZentrova::IOU {
namespace {

bool IsProper(const ZVQuad& quad) {
    bool turnsLeft = false;
    bool turnsRight = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const float turn = Cross(quad[i] - quad[(i + 3) % 4], quad[(i + 1) % 4] - quad[i]);
        if (!std::isfinite(turn)) return false;
        turnsLeft |= turn < 0;
        turnsRight |= turn > 0;
    }
    return turnsLeft != turnsRight;
}

float CommonArea(const ZVQuad& a, const ZVQuad& b) { return IsProper(a) && IsProper(b) ? IntersectionArea(a, b) : 0; }

float Share(float part, float whole) { return part > 0 && whole > 0 ? part / whole : 0; }

}  // namespace

float iou(const ZVQuad& a, const ZVQuad& b) {
    const float common = CommonArea(a, b);
    return Share(common, ZVPolygonArea(a) + ZVPolygonArea(b) - common);
}

float iouMin(const ZVQuad& a, const ZVQuad& b) {
    return Share(CommonArea(a, b), std::min(ZVPolygonArea(a), ZVPolygonArea(b)));
}

}  // namespace NSZentrova::IOU
