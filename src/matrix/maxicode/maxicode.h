#pragma once

#include <optional>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "matrix/locator/finders/finder.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// Reads MaxiCode symbols whose bull's-eyes have been found in one grey image. Positions, also those of a result, are
// its pixels. Borrows the image and the settings.
class MaxiCode {
public:
    MaxiCode(const ZVImage& image, const Config& config, Deadline deadline = {})
        : image_(image), config_(config), deadline_(deadline) {}

    // The first of the best placements of the grid around the bull's-eye that decodes. The result's extra "mode"
    // holds the symbol's mode.
    std::optional<BaseResult> Decode(const ZVFinder& finder) const;

private:
    const ZVImage& image_;
    const Config& config_;
    Deadline deadline_;
};

}  // namespace NSZentrova
