#include "pdf417/detector/symbol_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "pdf417/detector/container.h"

namespace NSZentrova::pdf417 {
namespace {

constexpr int kCodewordsPerCluster = 929;

// Patterns and keys have one hexadecimal digit for each width or sum of two, the first in the highest.
constexpr std::array<uint32_t, 3 * kCodewordsPerCluster> kSymbolPatterns{
#include "pdf417/detector/symbol_patterns.inc"
};

// Finds a pattern by the sums of its neighbouring widths.
class PatternIndex {
public:
    // The last `unusedSums` are left out of the keys.
    PatternIndex(std::span<const uint32_t> patterns, int elements, int unusedSums) {
        const uint32_t sumsMask = (1U << 4 * (elements - 1)) - 1;
        for (int i = 0; i < std::ssize(patterns); ++i)
            entries_.push_back({((patterns[i] >> 4) + (patterns[i] & sumsMask)) >> 4 * unusedSums, i});
        std::ranges::sort(entries_, {}, &Entry::key);
    }

    std::optional<int> Find(uint32_t key) const {
        const auto entry = std::ranges::lower_bound(entries_, key, {}, &Entry::key);
        if (entry == entries_.end() || entry->key != key) return std::nullopt;
        return entry->index;
    }

private:
    struct Entry {
        uint32_t key;
        int index;
    };
    std::vector<Entry> entries_;
};

float Total(std::span<const float> widths) { return std::accumulate(widths.begin(), widths.end(), 0.f); }

struct RoundedSums {
    uint32_t key = 0;
    float error = 0;

    int Digit(int fromLast) const { return static_cast<int>(key >> 4 * fromLast & 0xF); }
};

// The sums of neighbouring widths in whole modules; none when one of them is below 2 or above `largest`. `total` is
// that of the widths, where the caller already has it.
std::optional<RoundedSums> RoundSums(std::span<const float> widths, int modules, int largest,
                                     std::optional<float> total = {}) {
    const float scale = modules / total.value_or(Total(widths));
    RoundedSums sums;
    for (size_t i = 0; i + 1 < widths.size(); ++i) {
        const float exact = (widths[i] + widths[i + 1]) * scale;
        if (!(exact >= 1.5f && exact < largest + 0.5f)) return std::nullopt;
        const int rounded = static_cast<int>(exact + 0.5f);
        sums.key = sums.key << 4 | rounded;
        sums.error += std::abs(exact - rounded);
    }
    return sums;
}

std::optional<float> MeanDeviation(std::span<const float> widths, std::span<const int> expected, int modules,
                                   float tolerance) {
    const float scale = modules / Total(widths.first(expected.size() + 1));
    float total = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const float deviation = std::abs((widths[i] + widths[i + 1]) * scale - expected[i]);
        if (!(deviation <= (i == 0 ? 2 * tolerance : tolerance))) return std::nullopt;  // the first holds the wide bar
        total += deviation;
    }
    return total / expected.size();
}

}  // namespace

std::optional<CodewordMatch> CheckSymbol(CodewordWidths widths) {
    // The odd sums add up to 17 modules, so six sums tell a pattern and the seventh only confirms it.
    static const PatternIndex patterns(kSymbolPatterns, kCodewordElements, 1);
    const auto sums = RoundSums(widths, kCodewordModules, 10);
    if (!sums) return std::nullopt;
    const auto sum = [&sums](int number) { return sums->Digit(7 - number); };
    if ((sum(1) - sum(2) + sum(5) - sum(6)) % 3 != 0) return std::nullopt;  // in none of the three clusters
    const auto index = patterns.Find(sums->key >> 4);
    if (!index) return std::nullopt;
    const bool confirmed = sum(1) + sum(3) + sum(5) + sum(7) == kCodewordModules;
    return CodewordMatch{*index % kCodewordsPerCluster, *index / kCodewordsPerCluster,
                         sums->error / (confirmed ? 4 : 2)};
}

std::optional<float> CheckStartStop(CodewordWidths widths, Guard guard, float tolerance) {
    static constexpr std::array kStartSums{9, 2, 2, 2, 2, 2, 4};
    static constexpr std::array kStopSums{8, 2, 4, 4, 2};  // of its first 14 modules
    return guard == Guard::kStart ? MeanDeviation(widths, kStartSums, kCodewordModules, tolerance)
                                  : MeanDeviation(widths, kStopSums, 14, tolerance);
}

std::optional<RapMatch> CheckIndicatorMicro(RapWidths widths, ZVMicroRAPType type, float quietZone) {
    constexpr float kMaxCentreFirstBar = 1.7f;
    constexpr float kMinSideFirstBar = 1.5f;
    // The symbology asks for a quiet zone of one module, of which blur and ink spread may take half. Most printers
    // leave five or more, which a pattern inside the data rarely has beside it.
    constexpr float kMinQuietZone = 0.5f;
    constexpr float kAmpleQuietZone = 5;
    const float total = Total(widths);
    const float module = total / kRapModules;
    const bool centre = type == ZVMicroRAPType::kCentre;
    if (centre ? widths[0] > kMaxCentreFirstBar * module
               : widths[0] < kMinSideFirstBar * module || quietZone < kMinQuietZone * module)
        return std::nullopt;
    const auto sums = RoundSums(widths, kRapModules, 6, total);
    if (!sums) return std::nullopt;
    static const PatternIndex sides(kSideRaps, kRapElements, 0);
    static const PatternIndex centres(kCentreRaps, kRapElements, 0);
    const auto index = (centre ? centres : sides).Find(sums->key);
    if (!index) return std::nullopt;
    return RapMatch{*index, sums->error, centre || quietZone >= kAmpleQuietZone * module};
}

}  // namespace NSZentrova::pdf417
