// Test pictures and results in the types of the public interface.
#pragma once

#include <string>
#include <vector>

#include "support/render.h"
#include "zentrova/zentrova.h"

namespace NSZentrova {

// Copies row by row into one tightly packed buffer, which the bitmap then takes over, so it does
// not depend on the grey image afterwards.
inline ZentrovaCore::Bitmap ToBitmap(const ZVImage& grey) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < grey.height; ++y) pixels.insert(pixels.end(), grey.Row(y), grey.Row(y) + grey.width);
    return {ZentrovaCore::Bitmap::Format::kGrey, grey.width, grey.height, std::move(pixels)};
}

inline std::vector<std::string> TextsOf(const ZentrovaCore::Results& results) {
    std::vector<std::string> texts;
    for (const auto& result : results) texts.push_back(result.textualData().value_or("(no text)"));
    return texts;
}

}  // namespace NSZentrova
