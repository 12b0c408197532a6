#pragma once

#include <optional>

#include "foundation/deadline.h"
#include "matrix/locator/outline/boundary.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// Reads Data Matrix symbols in one grey image. Positions, also those of a result, are its pixels. Borrows the image
// and the settings.
class Datamatrix {
public:
    Datamatrix(const ZVImage& image, const Config& config, Deadline deadline = {})
        : image_(image), config_(config), deadline_(deadline) {}

    // The symbol around the middle of the region, whose sides must run at about the region's angle. In the result's
    // location the clock sides meet at corner 1.
    std::optional<BaseResult> Decode(const ZVRegion& region, Polarity polarity = Polarity::kEither) const;

private:
    const ZVImage& image_;
    const Config& config_;
    Deadline deadline_;
};

}  // namespace NSZentrova
