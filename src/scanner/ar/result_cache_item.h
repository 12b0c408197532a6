#pragma once

#include <optional>
#include <string>

#include "scanner/names.h"

namespace NSZentrova::scanner {

/// One distinct result of an AR scan. It outlasts its time on screen, and so does its selection.
struct ResultCacheItem {
    std::string id;
    ZVDecoderResult zvResult;  ///< the latest reading; its location is where the outline is heading
    MainLoop::Time timeLastDetected;
    bool visible = true;
    Quad currentLocation;  ///< where the outline is now, in image coordinates

    std::optional<MainLoop::Time> selectedAt;  ///< none while it is not selected
    std::optional<Bitmap> thumbnail;
    bool wasThumbnailSent = false;

    [[nodiscard]] bool selected() const { return selectedAt.has_value(); }
};

}  // namespace NSZentrova::scanner
