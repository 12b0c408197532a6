#pragma once

#include <array>
#include <optional>

#include "foundation/transform.h"
#include "matrix/qr/detector/container.h"

namespace NSZentrova::qr {

struct ZVQRAlign {
    ZVPoint center;  // in the image
    ModuleSizes moduleSizes;
};

// Indexed by the column and then the row of the version's alignment centres; empty where nothing was found. The three
// crossings under the finders hold estimates.
using AlignmentGrid = std::array<std::array<std::optional<ZVQRAlign>, kMaxAlignmentCenters>, kMaxAlignmentCenters>;

// Seeks each pattern where its neighbours suggest, or else where `estimate` puts it.
AlignmentGrid FindAlignPatterns(const QRContainer& symbol, const TransformationMatrix& estimate);

}  // namespace NSZentrova::qr
