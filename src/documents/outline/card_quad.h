#pragma once

#include <optional>
#include <span>

#include "documents/outline/hough.h"

namespace NSZentrova::DocumentDetection {

// The four segments' lines that best enclose something with the shape of an ID-1 card, as the corners where they meet.
// The corners go round in either sense.
std::optional<ZVQuad> constructDocumentQuadAngled(std::span<const LineSeg> segments, const ZVImage& edges,
                                                  SideDirections directions);

}  // namespace NSZentrova::DocumentDetection
