/*
 * Builds an Error from a code, whose number is also the index of its message, so the table must
 * follow the order of the enumerators.
 */
#include "zentrova_sdk/zentrova_error.h"

#include <array>

namespace ZentrovaSDK {

Error nsError(ZentrovaError code) {
    constexpr std::array kMessages{
        "Invalid URL",        "Failed to get data from URL",          "Invalid data format",    "File not found",
        "Invalid ROI format", "Missing roi_x, roi_y, roi_w or roi_h", "Argument out of bounds", "Config not set",
    };
    return {"Zentrova", static_cast<int>(code), kMessages.at(static_cast<std::size_t>(code))};
}

}  // namespace ZentrovaSDK
