// Compares a window of a signal with many templates at once.
#pragma once

#include <cstdint>
#include <span>

#include "linear/deblur/template_bank.h"

namespace NSZentrova::linear::Templates {

// How a window is compared with templates. `inverted` compares it with their negatives, `trim` samples at each end are
// left out.
struct Comparison {
    bool inverted = false;
    int trim = 0;
};

// Whether the descriptors of a window and of each template from `first` to `end` are alike enough for the two to be
// compared: most templates are ruled out so. Writes 1 or 0 at each template's index.
void ScreenTemplates(const TMTemplateDescriptor& window, const TemplateColumns& models, bool inverted, int first,
                     int end, std::span<uint8_t> alike);

// Only changes of the difference along the window count, so a difference in brightness costs nothing. Writes the sum
// of their sizes for each template from `first` to `end` at its index.
void MeasureRoughness(const Window& window, const TemplateColumns& models, Comparison how, int first, int end,
                      std::span<uint16_t> roughness);

// Whether any template from `first` to `end` that `admitted` marks with 1, and whose descriptor is alike where
// `screened`, differs from the window by a roughness from `least` to `most`. Templates are given up as soon as their
// roughness passes `most`, which makes the search much cheaper than measuring them all.
bool IsAnyAsSmooth(const Window& window, const TemplateColumns& models, Comparison how, bool screened, int first,
                   int end, std::span<const uint8_t> admitted, int least, int most);

// The higher the more alike; 15 is poor and 50 good.
inline float ScoreOfRoughness(int roughness, int trim) {
    constexpr float kIdentical = 100;
    return roughness == 0 ? kIdentical : static_cast<float>(kWhite * (kWindowLength + 2 * trim)) / roughness;
}

}  // namespace NSZentrova::linear::Templates
