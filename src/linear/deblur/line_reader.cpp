/*
 * Reads one scan line by trying pairs of places where a symbol could start and stop. Groups of
 * edges set apart by quiet stretches supply the candidates, and hints from earlier lines thin them
 * out. Between two ends the line is resampled once for each symbol length that a wanted type has,
 * and that signal is checked under one blur after another. The first symbol found is returned. The
 * caller's budget is charged for each check, so it carries over from line to line.
 */
#include "linear/deblur/line_reader.h"

#include <algorithm>
#include <numeric>

namespace NSZentrova::linear::Templates {
namespace {

using enum BarcodeType;

// Blur moves the outer edges of the short guards outward, which makes the longer symbols two modules wider.
struct SymbolLength {
    int modules;
    std::array<BarcodeType, 2> types;
};
// A 95-module EAN-13 is thus measured as 97 modules and a 67-module EAN-8 as 69. EAN-8 stands
// twice only to fill its pair.
constexpr SymbolLength kLengths[] = {{97, {kUpcA, kEan13}}, {69, {kEan8, kEan8}}, {51, {kUpcE, kUpcE1}}};

// Samples of the line.
struct Ends {
    std::vector<int> starts;
    std::vector<int> stops;
};

// The first and last edge of each group of edges that is followed by a quiet stretch.
Ends GetPossibleStartsStopsOnLine(std::span<const uint8_t> samples) {
    constexpr int kReach = 10;
    constexpr int kWeakEdge = 10;  // greys between the means on either side
    constexpr int kGap = 30;
    std::vector<int> before(samples.size() + 1, 0);  // the sum of the samples before each
    std::inclusive_scan(samples.begin(), samples.end(), before.begin() + 1, std::plus<int>(), 0);
    const auto sum = [&before](int first) { return before[first + kReach] - before[first]; };

    Ends ends;
    std::optional<std::pair<int, int>> group;
    int previous = 0;
    int weakRun = 0;
    bool rising = false;
    for (int i = kReach; i < std::ssize(samples) - kReach - 1; ++i) {
        // Compares the ten samples after `i` with the ten up to and including it, so a step in
        // brightness peaks where it lies between `i` and `i + 1`.
        const int strength = std::abs(sum(i + 1) - sum(i + 1 - kReach));
        if (strength > kWeakEdge * kReach) {
            // The peak was one sample back, so `i` is the first sample beyond the edge. A flat top
            // keeps `rising` and counts once, at its far end.
            if (rising && strength < previous) group = {group ? group->first : i, i};
            if (strength != previous) rising = strength > previous;
            weakRun = 0;
        } else {
            rising = false;
            // The 31st weak position in a row closes the group. A group still open when the loop
            // ends is dropped, as no quiet stretch followed it.
            if (++weakRun > kGap && group) {
                ends.starts.push_back(group->first);
                ends.stops.push_back(group->second);
                group.reset();
            }
        }
        previous = strength;
    }
    return ends;
}

// How much lighter the line gets over `count` samples from `position` in the direction `step`.
int ZVGetSlopeLevel(std::span<const uint8_t> samples, int position, int step, int count) {
    return samples[std::clamp(position + step * count, 0, static_cast<int>(samples.size()) - 1)] - samples[position];
}

// None when the symbol and its margins do not fit on the line.
std::optional<Signal> SampleLine(std::span<const uint8_t> samples, int start, int stop, int modules, bool invert) {
    static const std::vector<float> samplesKernel = ZVMakeKernel(0.66f, ZVKernelType::kGaussian, 0, 0.005f);
    const float moduleLength = static_cast<float>(stop - start) / modules;
    const float inset = moduleLength / (kSamplesPerModule + 1);
    // Spreads the symbol's samples evenly from `start + inset` to `stop - inset`, so that none
    // falls on an outer edge. `first` then goes back by the margin in the same steps.
    const float step = (stop - start - 2 * inset) / (modules * kSamplesPerModule - 1);
    const float first = start + inset - kMarginModules * kSamplesPerModule * step;
    const int allModules = modules + 2 * kMarginModules;
    if (first < 1 || first + moduleLength * allModules > std::ssize(samples) - 3) return std::nullopt;

    std::vector<float> values(allModules * kSamplesPerModule);
    const ZVImage row = ZVImage::Borrow(samples.data(), static_cast<int>(samples.size()), 1);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = Bilinear(row, {first + step * i, 0}) * (invert ? -1 : 1);
    // Padding with the nearest value suits inverted samples too, which are negative.
    ZVApplyKernel(samplesKernel, values, std::nullopt);
    return Signal(std::move(values));
}

bool IsSimilarBlur(const TemplateSet& a, const TemplateSet& b) {
    // Discs of widths 3 and 4 pass as similar, Gaussians of those widths do not.
    const float tolerance = a.kernelType == ZVKernelType::kDisc ? 1.1f : 0.6f;
    return a.kernelType == b.kernelType && a.parameter == b.parameter && std::abs(a.width - b.width) <= tolerance;
}

class LineReader {
public:
    LineReader(const ScanLine& line, std::span<const BarcodeType> types, const LineHints& hints, MatchBudget& budget)
        : line_(line), samples_(line.rawPixels()), types_(types), hints_(hints), budget_(budget) {}

    std::optional<TMLineScanResult> Read() const {
        Ends ends = GetPossibleStartsStopsOnLine(samples_);
        if (hints_.outline) KeepOnOutline(ends, *hints_.outline);
        // Any start may go with any stop, so a symbol that a weak stretch split into two groups
        // can still be spanned.
        for (const int start : ends.starts)
            for (const int stop : ends.stops)
                if (SpansTheMiddle(start, stop) && !budget_.IsSpent())
                    if (auto result = ReadBetween(start, stop)) return result;
        return std::nullopt;
    }

private:
    ZVPoint PointAt(int sample) const {
        return Lerp(line_.startPoint(), line_.endPoint(), static_cast<float>(sample) / samples_.size());
    }

    void KeepOnOutline(Ends& ends, const ZVQuad& outline) const {
        // For a symbol 400 pixels long, an end may lie up to 20 pixels off the outline's side.
        const float tolerance = 0.05f * Length(outline[1] - outline[0]);
        std::erase_if(ends.starts,
                      [&](int s) { return ZVPointDistanceFromLine(PointAt(s), outline[0], outline[3]) > tolerance; });
        std::erase_if(ends.stops,
                      [&](int s) { return ZVPointDistanceFromLine(PointAt(s), outline[1], outline[2]) > tolerance; });
    }

    bool SpansTheMiddle(int start, int stop) const {
        constexpr int kShortest = 100;
        const int middle = line_.samplesCount() / 2;
        // On a line of 1000 samples, the start must be at most 400 and the stop at least 600.
        return stop - start >= kShortest && start <= middle - middle / 5 && stop >= middle + middle / 5;
    }

    std::optional<TMLineScanResult> ReadBetween(int start, int stop) const {
        // Both ends lead out to the paper, be it light or dark.
        const int oneModule = std::max(2, (stop - start) / kLengths[0].modules);
        const int before = ZVGetSlopeLevel(samples_, start, -1, oneModule);
        // A product of zero or less means that one end gets lighter outward and the other darker,
        // or that one is flat.
        if (before * ZVGetSlopeLevel(samples_, stop, 1, oneModule) <= 0) return std::nullopt;

        for (const SymbolLength& length : kLengths) {
            std::vector<BarcodeType> types(types_.begin(), types_.end());
            std::erase_if(types, [&length](BarcodeType type) { return std::ranges::count(length.types, type) == 0; });
            auto signal = types.empty() ? std::nullopt : SampleLine(samples_, start, stop, length.modules, before < 0);
            if (!signal) continue;
            // Must bind to the set itself, not a copy: the signal reader works out its index from
            // its address, and the result keeps a pointer to it.
            for (const TemplateSet& set : InitTemplatesSets()) {
                // Comes before the budget is charged, so blurs ruled out by the hint cost nothing.
                if (hints_.accumulated && !IsSimilarBlur(set, *hints_.accumulated->set)) continue;
                if (!budget_.Spend()) return std::nullopt;
                if (auto symbol = CheckSignalForBarcode(*signal, set, QueryFor(types)))
                    return TMLineScanResult{*std::move(symbol), &set, PointAt(start), PointAt(stop)};
            }
        }
        return std::nullopt;
    }

    SignalQuery QueryFor(std::span<const BarcodeType> types) const {
        if (!hints_.accumulated) return {types};
        const TMSignalResult& known = hints_.accumulated->symbol;
        // The codes are in the order in which they were read, not the symbol's own, so they hold
        // only together with the same direction.
        return {types, known.reversed, hints_.secondSweep ? known.codes : std::span<const int>()};
    }

    // The line, types, hints and budget are borrowed and must outlive the reader, which is made
    // for a single call.
    const ScanLine& line_;
    std::span<const uint8_t> samples_;
    std::span<const BarcodeType> types_;
    const LineHints& hints_;
    MatchBudget& budget_;
};

}  // namespace

std::optional<TMLineScanResult> TMDecodeLine(const ScanLine& line, std::span<const BarcodeType> types,
                                             const LineHints& hints, MatchBudget& budget) {
    return LineReader(line, types, hints, budget).Read();
}

}  // namespace NSZentrova::linear::Templates
