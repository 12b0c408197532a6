#pragma once

#include <vector>

#include "scanner/names.h"

namespace NSZentrova::scanner {

enum class Icon { kCross, kBolt, kBoltSlashed, kMagnifierMinus, kMagnifierPlus };

/// The shapes of a button icon that fills the square `frame`.
std::vector<Shape> IconShapes(Icon icon, const Rect& frame, const Color& color);

}  // namespace NSZentrova::scanner
