#pragma once

#include <optional>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "matrix/locator/finders/finder.h"
#include "matrix/locator/outline/boundary.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// Reads QR and Micro QR symbols that have been found in one grey image, in which ink and paper should lie on either
// side of 128. Positions, also those of a result, are its pixels. Borrows the image and the settings. Past the
// deadline, a symbol whose attempts are not all made yet gives nothing.
class QR {
public:
    QR(const ZVImage& image, const Config& config, Deadline deadline = {})
        : image_(image), config_(config), deadline_(deadline) {}

    std::optional<BaseResult> DecodeStandard(const ZVFindersQR& finders) const;
    std::optional<BaseResult> DecodeMicro(const ZVFinder& finder) const;
    // Either kind, if it is enabled.
    std::optional<BaseResult> DecodeByBoundary(const Boundary2DResult& boundary) const;

private:
    const ZVImage& image_;
    const Config& config_;
    Deadline deadline_;
};

}  // namespace NSZentrova
