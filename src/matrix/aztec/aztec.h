#pragma once

#include <optional>

#include "foundation/image.h"
#include "matrix/locator/finders/finder.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// Reads Aztec and Aztec Compact symbols whose bull's-eyes have been found in one grey image. Positions, also those of
// a result, are its pixels. Borrows the image and the settings.
class Aztec {
public:
    Aztec(const ZVImage& image, const Config& config) : image_(image), config_(config) {}

    std::optional<BaseResult> Decode(const ZVFinder& finder) const;

private:
    const ZVImage& image_;
    const Config& config_;
};

}  // namespace NSZentrova
