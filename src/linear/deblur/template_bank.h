// What every pair of UPC/EAN digits, and every digit beside a guard, looks like under each of a range of blurs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "linear/deblur/blur_kernel.h"
#include "model/config.h"

namespace NSZentrova::linear::Templates {

inline constexpr int kSamplesPerModule = 2;
// A code is a digit, plus kSetB in number set B.
inline constexpr int kCodes = 20;
inline constexpr int kWindowLength = 22;
inline constexpr int kWhite = 127;  // the lightest sample of a window

// A rough outline of a window, which rules most templates out before they are compared.
struct TMTemplateDescriptor {
    int meanSlope = 0;
    int drop = 0;
    int lineDeviation = 0;
    int peakCount = 0;
    int valleyCount = 0;
};

// The middle eleven of fourteen modules, stretched over 0 (dark) to 127. Templates and signals both take this form.
struct Window {
    Window() = default;
    // A flat signal gives a flat window.
    explicit Window(std::span<const float, kWindowLength> signal);

    std::array<int8_t, kWindowLength> samples{};
    TMTemplateDescriptor descriptor;
};

// Templates laid out sample by sample, so that a window is compared with many of them at once.
struct TemplateColumns {
    TemplateColumns() = default;
    explicit TemplateColumns(std::span<const Window> models);

    int count = 0;
    std::vector<int16_t> samples;  // sample k of template i at k * count + i
    // The fields of the descriptors, by template.
    std::vector<int16_t> meanSlopes;
    std::vector<int16_t> drops;
    std::vector<int16_t> lineDeviations;
    std::vector<int16_t> peakCounts;
    std::vector<int16_t> valleyCounts;
};

// The templates of one blur, by code.
struct TemplateSet {
    TemplateSet(float blurWidth, ZVKernelType type, float blurParameter);

    float width;  // in samples
    ZVKernelType kernelType;
    float parameter;
    TemplateColumns pairs;         // by first code times kCodes plus second: two left-half digits; inverted, two right
    TemplateColumns afterStart;    // quiet zone, guard and the first digit
    TemplateColumns beforeCentre;  // also the last digit of a UPC-E with its guard
    TemplateColumns afterCentre;   // also the first digit of a UPC-E read backwards
    TemplateColumns beforeEnd;
};

// The sets, likeliest blur first. They are built, with the templates of all sets below, by the first call of either,
// which others wait for.
std::span<const TemplateSet> InitTemplatesSets();

// The templates after the start guard and those after the centre guard of every set, set after set in the order above.
struct AllSetsStarts {
    TemplateColumns afterStart;
    TemplateColumns afterCentre;
};
const AllSetsStarts& TemplatesOfAllSetsStarts();

// Builds the templates now where `config` reads blurred retail symbols with them, so that no frame pays for them; where
// it does not, they are built only by the first frame that needs them, and never on frames of other symbols.
void PrepareTemplatesFor(const Config& config);

}  // namespace NSZentrova::linear::Templates
