/*
 * Picks, from the detector's boxes, the face, signature or document page that belongs to a
 * machine-readable zone, and turns it parallel to the zone. The three finders differ only in the
 * classes they accept, the corner they match and their measure of distance; FindAndAlign does the
 * search and the turning for them. The other functions grow a box around its parts and renumber
 * corners. Corner order carries the meaning throughout: 0 is top left, 1 top right, 2 bottom right
 * and 3 bottom left.
 */
#include "documents/detector/alignment.h"

#include <cmath>
#include <limits>

#include "documents/detector/overlap.h"
#include "foundation/geometry.h"

namespace NSZentrova {
namespace {

// A distance that loses each comparison in FindAndAlign, which is how a measure rejects a box.
constexpr float kNever = std::numeric_limits<float>::infinity();

float WidthOf(const ZVQuad& zone) { return Length(zone[1] - zone[0]); }

// In double precision, so that turning a box back and forth brings back its corners.
ZVQuad ZVPointsRotateAroundCenter(ZVQuad quad, float angle) {
    // The mean of the four corners is the pivot, so it stays in place while the corners turn.
    double centreX = 0;
    double centreY = 0;
    for (const ZVPoint corner : quad) {
        centreX += corner.x / 4.0;
        centreY += corner.y / 4.0;
    }
    const double c = std::cos(double{angle});
    const double s = std::sin(double{angle});
    for (ZVPoint& corner : quad) {
        // Both offsets are taken before the corner is overwritten, since each new coordinate needs
        // the old x and y.
        const double x = corner.x - centreX;
        const double y = corner.y - centreY;
        corner.x = static_cast<float>(centreX + x * c - y * s);
        corner.y = static_cast<float>(centreY + x * s + y * c);
    }
    return quad;
}

// Tries each box of the classes with each of its corners k as corner `target`, k = 0 first. The one that `distanceOf`
// puts nearest, and within half the zone's width, is turned so that its bottom edge runs along `direction`.
template <typename Distance>
std::optional<ZVQuad> FindAndAlign(std::span<const ZVAngledBox> boxes, std::initializer_list<DetectorClass> classes,
                                   const ZVQuad& zone, int target, ZVPoint direction, Distance distanceOf) {
    std::optional<ZVQuad> best;
    // Starting from the limit makes one comparison serve for both nearness and reach. It is
    // strict, so a box at exactly half the width is out, and of equal distances the first one
    // found stays.
    float bestDistance = WidthOf(zone) / 2;
    for (const ZVAngledBox& box : boxes) {
        if (std::ranges::count(classes, box.classId) == 0) continue;
        for (int corner = 0; corner < 4; ++corner) {
            // Renumbers the box so that `corner` becomes `target`. With target 3 and corner 1 the
            // shift is 2, and corner 1 lands on 3; adding 4 keeps the shift from going negative.
            const ZVQuad oriented = ZVPointsRotateClockwise(box.imageCorners, (target - corner + 4) % 4);
            if (const float distance = distanceOf(oriented); distance < bestDistance) {
                bestDistance = distance;
                best = oriented;
            }
        }
    }
    if (!best) return std::nullopt;
    // The bottom edge runs from corner 3 to corner 2. The turn comes after the choice, so the
    // distances were measured on the unturned box.
    return ZVPointsRotateAroundCenter(*best, AngleOf(direction) - AngleOf((*best)[2] - (*best)[3]));
}

// Side s joins corners s - 1 and s.
ZVQuad WithSidePushedOut(ZVQuad quad, int side) {
    constexpr float kStep = 2;
    const int previous = (side + 3) % 4;
    // Each end slides along the edge that leads to it, so the neighbouring sides keep their
    // direction. For side 0, the left one, corner 0 moves 2 pixels away from corner 1, and corner
    // 3 moves 2 away from corner 2.
    quad[side] += Normalized(quad[side] - quad[(side + 1) % 4]) * kStep;
    quad[previous] += Normalized(quad[previous] - quad[(side + 2) % 4]) * kStep;
    return quad;
}

}  // namespace

std::optional<ZVQuad> ZVFindAndAlignImageForMRZ(std::span<const ZVAngledBox> boxes, const ZVQuad& zone) {
    // Measures from the face's bottom left corner to the zone's top left one.
    return FindAndAlign(boxes, {DetectorClass::kFace}, zone, 3, zone[1] - zone[0],
                        [&](const ZVQuad& face) { return Length(face[3] - zone[0]); });
}

std::optional<ZVQuad> ZVFindAndAlignSignatureForMRZ(std::span<const ZVAngledBox> boxes, const ZVQuad& zone) {
    const float reach = 0.9f * WidthOf(zone);
    return FindAndAlign(boxes, {DetectorClass::kSignature}, zone, 3, zone[1] - zone[0], [&](const ZVQuad& signature) {
        const float left = Length(signature[3] - zone[0]);
        const float right = Length(signature[2] - zone[1]);
        // Both bottom corners must lie within 0.9 of the zone's width from its top corners, and
        // the nearer one decides. For a width of 100, distances of 30 and 85 give 30, while 30 and
        // 95 rule the signature out.
        return std::max(left, right) < reach ? std::min(left, right) : kNever;
    });
}

std::optional<ZVQuad> ZVFindAndAlignDocumentForMRZ(std::span<const ZVAngledBox> boxes, const ZVQuad& zone) {
    constexpr float kMinimumShareOfZone = 0.7f;
    return FindAndAlign(boxes, {DetectorClass::kDocumentWithZoneAndFace, DetectorClass::kDocumentWithZone}, zone, 2,
                        zone[2] - zone[3], [&](const ZVQuad& page) {
                            // iouMin divides by the smaller area, so a zone wholly inside a much
                            // larger page still scores about 1.
                            if (IOU::iouMin(zone, page) <= kMinimumShareOfZone) return kNever;
                            return std::max(Length(page[2] - zone[2]), Length(page[3] - zone[3]));
                        });
}

void ZVexpandBoxToFitBoxes(ZVQuad& box, std::span<const ZVQuad> parts) {
    constexpr float kContained = 0.999f;
    constexpr float kSmallestGain = 1e-6f;
    for (const ZVQuad& part : parts) {
        float held = IOU::iouMin(part, box);
        for (int side = 0; side < 4; ++side) {
            // Keeps a step of 2 only if it raises the held share, so a side that brings nothing
            // stays put and the loop ends as the share nears 1. Growth made for one part remains
            // for the next.
            while (held < kContained) {
                const ZVQuad grown = WithSidePushedOut(box, side);
                const float heldThen = IOU::iouMin(part, grown);
                if (heldThen <= held + kSmallestGain) break;
                box = grown;
                held = heldThen;
            }
        }
    }
}

ZVQuad ZVPointsRotateClockwise(const ZVQuad& quad, int places) {
    ZVQuad rotated;
    // Brings negative shifts into 0 to 3: -1 becomes 3, and corner 1 then goes to (1 + 3) % 4 = 0.
    const int right = (places % 4 + 4) % 4;
    for (int i = 0; i < 4; ++i) rotated[(i + right) % 4] = quad[i];
    return rotated;
}

ZVQuad StartingNearest(ZVQuad outline, ZVPoint reference) {
    // Swapping corners 1 and 3 reverses the direction and leaves corner 0 in place. It must come
    // before the search, whose iterator marks a position in the final order.
    if (!ZVIsClockwise(outline)) std::swap(outline[1], outline[3]);
    const auto nearest =
        std::ranges::min_element(outline, {}, [&](ZVPoint corner) { return Length(corner - reference); });
    std::rotate(outline.begin(), nearest, outline.end());
    return outline;
}

}  // namespace NSZentrova
