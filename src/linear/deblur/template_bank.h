// What every pair of UPC/EAN digits, and every digit beside a guard, looks like under each of a range of blurs.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "linear/deblur/blur_kernel.h"

namespace NSZentrova::linear::Templates {

inline constexpr int kSamplesPerModule = 2;
// A code is a digit, plus kSetB in number set B.
inline constexpr int kCodes = 20;
inline constexpr int kWindowLength = 22;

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

// The templates of one blur, by code.
struct TemplateSet {
    using ByCode = std::array<Window, kCodes>;

    TemplateSet(float blurWidth, ZVKernelType type, float blurParameter);

    float width;  // in samples
    ZVKernelType kernelType;
    float parameter;
    std::array<ByCode, kCodes> pairs;  // two left-half digits; inverted, two right-half ones
    ByCode afterStart;                 // quiet zone, guard and the first digit
    ByCode beforeCentre;               // also the last digit of a UPC-E with its guard
    ByCode afterCentre;                // also the first digit of a UPC-E read backwards
    ByCode beforeEnd;
};

// The sets, likeliest blur first. They are built by the first call, which others wait for.
std::span<const TemplateSet> InitTemplatesSets();

bool CompareDescriptorsInt8(const TMTemplateDescriptor& window, const TMTemplateDescriptor& model, bool inverted);

// The higher the more alike; 15 is poor and 50 good. Only changes of the difference along the window count, so a
// difference in brightness costs nothing. `trim` samples at each end are left out.
float CompareTemplateToSignalInt8(const Window& signal, const Window& model, bool inverted, int trim);

}  // namespace NSZentrova::linear::Templates
