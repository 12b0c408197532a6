/*
 * Draws the modules of digit pairs and of digits beside guards, blurs them with each kernel of a
 * fixed list and keeps the results as template banks. A module string goes through Render into a
 * Window, which stretches and outlines it, and the windows are then laid out in TemplateColumns.
 * The two banks for the start of a symbol are also joined over all sets. Everything is built once,
 * in a function-local static behind the public functions, and is only read afterwards.
 */
#include "linear/deblur/template_bank.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "linear/upc_ean/tables.h"

namespace NSZentrova::linear::Templates {
namespace {

constexpr int kLast = kWindowLength - 1;

struct Blur {
    float width;
    ZVKernelType type = ZVKernelType::kGaussian;
    float parameter = 0;
};
constexpr Blur Disc(float width, float parameter) { return {width, ZVKernelType::kDisc, parameter}; }

// The order here is also that of the sets and of the columns in the joined banks, so code 5 of the
// third set is column 2 * 20 + 5 = 45 there.
constexpr Blur commonKernels[] = {
    {2},         {2.5f},        Disc(8, 1),    {1.5f},         Disc(11, 1),    Disc(10, 1),    {3},
    Disc(9, 1),  Disc(8, 0.5f), Disc(7, 0.5f), Disc(9, 0.5f),  Disc(11, 0.5f), Disc(10, 0.5f), Disc(13, 1),
    Disc(12, 1), Disc(7, 1),    Disc(6, 1),    Disc(13, 0.5f), Disc(6, 0.5f),  Disc(12, 0.5f), {1},
};

// Modules are written '#' for dark and '.' for light. A right-half digit is the negative of a left-half one.
std::string DigitModules(int code, bool rightHalf) {
    std::string modules;
    bool dark = rightHalf;
    // The runs alternate in colour and add up to seven modules. Digit 0 of number set A has the
    // runs 3, 2, 1, 1, which gives "...##.#" in the left half and "###..#." in the right.
    for (const int run : UpcEanSetsSingle[code]) {
        modules.append(run, dark ? '#' : '.');
        dark = !dark;
    }
    return modules;
}

// Needs fourteen modules, which make 28 samples, and keeps samples 3 to 24. The three cut off at
// either end lie nearest to the unknown neighbours, for which a grey halfway between dark 0 and
// light 1 stands in.
Window Render(const std::string& modules, std::span<const float> kernel) {
    constexpr int kFirstSample = 3;
    constexpr float kUnknownNeighbours = 0.5f;
    std::array<float, kWindowLength + 2 * kFirstSample> samples{};
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = modules[i / kSamplesPerModule] == '.';
    ZVApplyKernel(kernel, samples, kUnknownNeighbours);
    return Window(std::span(samples).subspan<kFirstSample, kWindowLength>());
}

// An extreme counts only once the samples have moved more than kSwing away from it, so small
// ripples are ignored. The samples 0, 127, 60, 100 give a peak on reaching 60 and a valley on
// reaching 100.
void CountSwings(std::span<const int8_t> samples, TMTemplateDescriptor& descriptor) {
    constexpr int kSwing = 20;
    enum { kUndecided, kRising, kFalling } trend = kUndecided;
    int low = samples.front();
    int high = low;
    for (const int value : samples.subspan(1, kLast - 2)) {
        if (value - low > kSwing) {
            if (trend == kFalling) {
                ++descriptor.valleyCount;
                // The new high starts from the valley. With the old peak still in place, the test
                // below could count a second peak at this same sample.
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
    // Sums the distances from the straight line through samples 1 and kLast, so an even ramp gives
    // almost 0 and a bar or space in the middle gives much more.
    for (int k = 2; k < kLast; ++k) deviation += std::abs(t[1] + (k - 1) * (t[kLast] - t[1]) / (kLast - 1.f) - t[k]);
    // The slope is an integer division that truncates towards zero: a fall from 100 to 5 gives a
    // drop of 95 and a slope of -5, and a difference below 19 gives a slope of 0.
    TMTemplateDescriptor descriptor{.meanSlope = (t[kLast - 1] - t[1]) / (kLast - 2),
                                    .drop = t[1] - t[kLast - 1],
                                    .lineDeviation = static_cast<int>(deviation / kLast)};
    CountSwings(t, descriptor);
    return descriptor;
}

}  // namespace

Window::Window(std::span<const float, kWindowLength> signal) {
    const auto [darkest, brightest] = std::ranges::minmax(signal);
    // Without contrast the scaling below would divide by zero, so the samples and the descriptor
    // keep their zeros.
    if (brightest <= darkest) return;
    for (int k = 0; k < kWindowLength; ++k)
        samples[k] = static_cast<int8_t>((signal[k] - darkest) * kWhite / (brightest - darkest));
    descriptor = CreateTemplateDescriptor(samples);
}

TemplateColumns::TemplateColumns(std::span<const Window> models)
    : count(static_cast<int>(models.size())), samples(kWindowLength * models.size()) {
    for (int i = 0; i < count; ++i) {
        const Window& model = models[i];
        for (int k = 0; k < kWindowLength; ++k) samples[k * count + i] = model.samples[k];
        meanSlopes.push_back(static_cast<int16_t>(model.descriptor.meanSlope));
        drops.push_back(static_cast<int16_t>(model.descriptor.drop));
        lineDeviations.push_back(static_cast<int16_t>(model.descriptor.lineDeviation));
        peakCounts.push_back(static_cast<int16_t>(model.descriptor.peakCount));
        valleyCounts.push_back(static_cast<int16_t>(model.descriptor.valleyCount));
    }
}

TemplateSet::TemplateSet(float blurWidth, ZVKernelType type, float blurParameter)
    : width(blurWidth), kernelType(type), parameter(blurParameter) {
    constexpr float kCutoff = 0.005f;
    const std::vector<float> kernel = ZVMakeKernel(width, type, parameter, kCutoff);
    const auto byCode = [&](auto modules) {
        std::array<Window, kCodes> models;
        for (int code = 0; code < kCodes; ++code) models[code] = Render(modules(code), kernel);
        return TemplateColumns(models);
    };
    // Code 3 followed by code 12 is at 3 * 20 + 12 = 72.
    std::array<Window, kCodes * kCodes> pairModels;
    for (int code = 0; code < kCodes; ++code)
        for (int next = 0; next < kCodes; ++next)
            pairModels[code * kCodes + next] = Render(DigitModules(code, false) + DigitModules(next, false), kernel);
    pairs = TemplateColumns(pairModels);
    // Each guard string has seven modules, which with a digit's seven fill the fourteen that
    // Render reads.
    afterStart = byCode([](int code) { return "....#.#" + DigitModules(code, false); });
    // The five modules of the centre guard are followed by a dark and a light one for the next
    // digit. In a UPC-E the same seven are the six of its end guard and one of the margin.
    beforeCentre = byCode([](int code) { return DigitModules(code, false) + ".#.#.#."; });
    afterCentre = byCode([](int code) { return ".#.#.#." + DigitModules(code, true); });
    beforeEnd = byCode([](int code) { return DigitModules(code, true) + "#.#...."; });
}

namespace {

// One bank of every set, set after set.
TemplateColumns Joined(std::span<const TemplateSet> sets, TemplateColumns TemplateSet::*bank) {
    TemplateColumns joined;
    for (const TemplateSet& set : sets) joined.count += (set.*bank).count;
    joined.samples.resize(kWindowLength * joined.count);
    int offset = 0;
    for (const TemplateSet& set : sets) {
        const TemplateColumns& part = set.*bank;
        // The joined bank has longer rows than its parts, so each row is copied to its own place;
        // appending whole parts would break the k * count + i layout.
        for (int k = 0; k < kWindowLength; ++k)
            std::copy_n(&part.samples[k * part.count], part.count, &joined.samples[k * joined.count + offset]);
        for (const auto field :
             {&TemplateColumns::meanSlopes, &TemplateColumns::drops, &TemplateColumns::lineDeviations,
              &TemplateColumns::peakCounts, &TemplateColumns::valleyCounts})
            (joined.*field).insert((joined.*field).end(), (part.*field).begin(), (part.*field).end());
        offset += part.count;
    }
    return joined;
}

struct Bank {
    std::vector<TemplateSet> sets;
    AllSetsStarts starts;
};

const Bank& TheBank() {
    static const Bank bank = [] {
        std::vector<TemplateSet> sets;
        sets.reserve(std::size(commonKernels));
        for (const Blur& blur : commonKernels) sets.emplace_back(blur.width, blur.type, blur.parameter);
        // The joined banks are copies of the columns, so they have to be made before the sets are
        // moved into the bank.
        AllSetsStarts starts{Joined(sets, &TemplateSet::afterStart), Joined(sets, &TemplateSet::afterCentre)};
        return Bank{std::move(sets), std::move(starts)};
    }();
    return bank;
}

}  // namespace

std::span<const TemplateSet> InitTemplatesSets() { return TheBank().sets; }

void PrepareTemplatesFor(const Config& config) {
    const bool readsBlurredRetail =
        config.upcEanDeblur && std::ranges::any_of(AllDecoderTypes(), [&](DecoderType type) {
            return IsRetail(BarcodeTypeOf(type)) && config.IsEnabled(type);
        });
    // Called only for its side effect of building the bank; the span is not needed here.
    if (readsBlurredRetail) InitTemplatesSets();
}

const AllSetsStarts& TemplatesOfAllSetsStarts() { return TheBank().starts; }

}  // namespace NSZentrova::linear::Templates
