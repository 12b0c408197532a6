#include "linear/deblur/template_bank.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "linear/upc_ean/tables.h"

namespace NSZentrova::linear::Templates {
namespace {

constexpr int kWhite = 127;
constexpr int kLast = kWindowLength - 1;

struct Blur {
    float width;
    ZVKernelType type = ZVKernelType::kGaussian;
    float parameter = 0;
};
constexpr Blur Disc(float width, float parameter) { return {width, ZVKernelType::kDisc, parameter}; }

constexpr Blur commonKernels[] = {
    {2},         {2.5f},        Disc(8, 1),    {1.5f},         Disc(11, 1),    Disc(10, 1),    {3},
    Disc(9, 1),  Disc(8, 0.5f), Disc(7, 0.5f), Disc(9, 0.5f),  Disc(11, 0.5f), Disc(10, 0.5f), Disc(13, 1),
    Disc(12, 1), Disc(7, 1),    Disc(6, 1),    Disc(13, 0.5f), Disc(6, 0.5f),  Disc(12, 0.5f), {1},
};

// Modules are written '#' for dark and '.' for light. A right-half digit is the negative of a left-half one.
std::string DigitModules(int code, bool rightHalf) {
    std::string modules;
    bool dark = rightHalf;
    for (const int run : UpcEanSetsSingle[code]) {
        modules.append(run, dark ? '#' : '.');
        dark = !dark;
    }
    return modules;
}

Window Render(const std::string& modules, std::span<const float> kernel) {
    constexpr int kFirstSample = 3;
    constexpr float kUnknownNeighbours = 0.5f;
    std::array<float, kWindowLength + 2 * kFirstSample> samples{};
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = modules[i / kSamplesPerModule] == '.';
    ZVApplyKernel(kernel, samples, kUnknownNeighbours);
    return Window(std::span(samples).subspan<kFirstSample, kWindowLength>());
}

void CountSwings(std::span<const int8_t> samples, TMTemplateDescriptor& descriptor) {
    constexpr int kSwing = 20;
    enum { kUndecided, kRising, kFalling } trend = kUndecided;
    int low = samples.front();
    int high = low;
    for (const int value : samples.subspan(1, kLast - 2)) {
        if (value - low > kSwing) {
            if (trend == kFalling) {
                ++descriptor.valleyCount;
                high = low;
            }
            trend = kRising;
        }
        if (high - value > kSwing) {
            if (trend == kRising) {
                ++descriptor.peakCount;
                low = high;
            }
            trend = kFalling;
        }
        if (trend == kRising) high = std::max(high, value);
        if (trend == kFalling) low = std::min(low, value);
    }
}

TMTemplateDescriptor CreateTemplateDescriptor(std::span<const int8_t, kWindowLength> t) {
    float deviation = 0;
    for (int k = 2; k < kLast; ++k) deviation += std::abs(t[1] + (k - 1) * (t[kLast] - t[1]) / (kLast - 1.f) - t[k]);
    TMTemplateDescriptor descriptor{.meanSlope = (t[kLast - 1] - t[1]) / (kLast - 2),
                                    .drop = t[1] - t[kLast - 1],
                                    .lineDeviation = static_cast<int>(deviation / kLast)};
    CountSwings(t, descriptor);
    return descriptor;
}

}  // namespace

Window::Window(std::span<const float, kWindowLength> signal) {
    const auto [darkest, brightest] = std::ranges::minmax(signal);
    if (brightest <= darkest) return;
    for (int k = 0; k < kWindowLength; ++k)
        samples[k] = static_cast<int8_t>((signal[k] - darkest) * kWhite / (brightest - darkest));
    descriptor = CreateTemplateDescriptor(samples);
}

TemplateSet::TemplateSet(float blurWidth, ZVKernelType type, float blurParameter)
    : width(blurWidth), kernelType(type), parameter(blurParameter) {
    constexpr float kCutoff = 0.005f;
    const std::vector<float> kernel = ZVMakeKernel(width, type, parameter, kCutoff);
    for (int code = 0; code < kCodes; ++code) {
        const std::string left = DigitModules(code, false);
        const std::string right = DigitModules(code, true);
        for (int next = 0; next < kCodes; ++next) pairs[code][next] = Render(left + DigitModules(next, false), kernel);
        afterStart[code] = Render("....#.#" + left, kernel);
        beforeCentre[code] = Render(left + ".#.#.#.", kernel);
        afterCentre[code] = Render(".#.#.#." + right, kernel);
        beforeEnd[code] = Render(right + "#.#....", kernel);
    }
}

std::span<const TemplateSet> InitTemplatesSets() {
    static const std::vector<TemplateSet> templatesSets = [] {
        std::vector<TemplateSet> sets;
        sets.reserve(std::size(commonKernels));
        for (const Blur& blur : commonKernels) sets.emplace_back(blur.width, blur.type, blur.parameter);
        return sets;
    }();
    return templatesSets;
}

bool CompareDescriptorsInt8(const TMTemplateDescriptor& window, const TMTemplateDescriptor& model, bool inverted) {
    constexpr TMTemplateDescriptor kTolerance{
        .meanSlope = 8, .drop = 78, .lineDeviation = 30, .peakCount = 2, .valleyCount = 2};
    const int sign = inverted ? -1 : 1;
    return std::abs(window.drop - sign * model.drop) <= kTolerance.drop &&
           std::abs(window.meanSlope - sign * model.meanSlope) <= kTolerance.meanSlope &&
           std::abs(window.peakCount - (inverted ? model.valleyCount : model.peakCount)) <= kTolerance.peakCount &&
           std::abs(window.valleyCount - (inverted ? model.peakCount : model.valleyCount)) <= kTolerance.valleyCount &&
           std::abs(window.lineDeviation - model.lineDeviation) <= kTolerance.lineDeviation;
}

float CompareTemplateToSignalInt8(const Window& signal, const Window& model, bool inverted, int trim) {
    constexpr float kIdentical = 100;
    // In bytes and over whole windows, which compiles to a handful of vector instructions.
    std::array<int8_t, kWindowLength> errors{};
    const int8_t flip = inverted ? kWhite : 0;
    for (int k = 0; k < kWindowLength; ++k)
        errors[k] = static_cast<int8_t>(std::abs(signal.samples[k] - (model.samples[k] ^ flip)));
    const auto change = [&errors](int k) { return std::abs(errors[k] - errors[k - 1]); };
    int roughness = 0;
    for (int k = 1; k < kWindowLength; ++k) roughness += change(k);
    for (int k = 0; k < trim; ++k) roughness -= change(1 + k) + change(kLast - k);
    return roughness == 0 ? kIdentical : static_cast<float>(kWhite * (kWindowLength + 2 * trim)) / roughness;
}

}  // namespace NSZentrova::linear::Templates
