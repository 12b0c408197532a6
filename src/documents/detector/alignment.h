// Ties the detector's boxes to a machine-readable zone, which alone tells which way up a document lies. Every
// quadrilateral here runs clockwise from the top left of the document.
#pragma once

#include <optional>
#include <span>

#include "documents/detector/boxes.h"

namespace NSZentrova {

// The box that belongs to the zone, turned parallel to it; none when there is none near enough.
std::optional<ZVQuad> ZVFindAndAlignImageForMRZ(std::span<const ZVAngledBox> boxes, const ZVQuad& zone);
std::optional<ZVQuad> ZVFindAndAlignSignatureForMRZ(std::span<const ZVAngledBox> boxes, const ZVQuad& zone);
std::optional<ZVQuad> ZVFindAndAlignDocumentForMRZ(std::span<const ZVAngledBox> boxes, const ZVQuad& zone);

// Pushes the sides of `box` outward until it holds each of the parts that it touches.
void ZVexpandBoxToFitBoxes(ZVQuad& box, std::span<const ZVQuad> parts);

// The same outline with corner i as corner i + places, modulo 4: -1 brings the second corner first.
ZVQuad ZVPointsRotateClockwise(const ZVQuad& quad, int places);

// The same outline clockwise, from the corner that is nearest to `reference`.
ZVQuad StartingNearest(ZVQuad outline, ZVPoint reference);

}  // namespace NSZentrova
