/*
 * Turns the runs of a DataBar character into its value. The runs are scaled to modules, sums of
 * neighbouring elements are rounded, and the whole widths that agree best with them are chosen.
 * Their odd and even elements are then ranked separately among the combinations allowed for each,
 * and a table of groups joins the two ranks into one number. The check character of DataBar
 * Limited takes the same path up to the ranks, but is looked up in a list of permitted
 * combinations. The packed widths in a result from `CheckCharacterDatabar` are in the form that
 * `WeightedWidths` reads.
 */
#include "linear/databar/character_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace NSZentrova::linear {
namespace {

// In these tables a group begins where the values of the one before it end: 4 x 84 = 336, and 336
// + 20 x 35 = 1036. The odd and even modules of a group add up to the character's size, here 5 +
// 10 = 15.
constexpr std::array<DatabarVDT, 4> VDT15_4{
    {{0, 5, 10, 2, 7, 4, 84}, {336, 7, 8, 4, 5, 20, 35}, {1036, 9, 6, 6, 3, 48, 10}, {1516, 11, 4, 8, 1, 81, 1}}};
constexpr std::array<DatabarVDT, 5> VDT16_4{{{0, 12, 4, 8, 1, 161, 1},
                                             {161, 10, 6, 6, 3, 80, 10},
                                             {961, 8, 8, 4, 5, 31, 34},
                                             {2015, 6, 10, 3, 6, 10, 70},
                                             {2715, 4, 12, 1, 8, 1, 126}}};
constexpr std::array<DatabarVDT, 5> VDT17_4{{{0, 12, 5, 7, 2, 87, 4},
                                             {348, 10, 7, 5, 4, 52, 20},
                                             {1388, 8, 9, 4, 5, 30, 52},
                                             {2948, 6, 11, 3, 6, 10, 104},
                                             {3988, 4, 13, 1, 8, 1, 204}}};
constexpr std::array<DatabarVDT, 7> VDT26_7{{{0, 17, 9, 6, 3, 6538, 28},
                                             {183064, 13, 13, 5, 4, 875, 728},
                                             {820064, 9, 17, 3, 6, 28, 6454},
                                             {1000776, 15, 11, 5, 4, 2415, 203},
                                             {1491021, 11, 15, 4, 5, 203, 2408},
                                             {1979845, 19, 7, 8, 1, 17094, 1},
                                             {1996939, 7, 19, 1, 8, 1, 16632}}};

// The combinations that DataBar Limited uses as check characters, in the order of their values.
constexpr std::array<int16_t, 89> LIMITED_SEQUENCES{
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,
    23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  45,  52,
    57,  63,  64,  65,  66,  73,  74,  75,  76,  77,  78,  79,  82,  126, 127, 128, 129, 130, 132, 141, 142, 143, 144,
    145, 146, 210, 211, 212, 213, 214, 215, 216, 217, 220, 316, 317, 318, 319, 320, 322, 323, 326, 337};

// The capacity of the arrays below. Shorter characters leave zeros at the end.
constexpr int kMaxElements = 14;
// 14 elements take 56 bits, which fit into the 64 of a packed character, and a width may be 15 at
// most.
constexpr int kBitsPerWidth = 4;

int ZVcombins(int n, int r) {
    if (n < r) return 0;
    int combinations = 1;
    // The division leaves no remainder, because each step completes a smaller binomial
    // coefficient: 5 over 2 goes 1, 4, 4 x 5 / 2 = 10.
    for (int k = 1; k <= r; ++k) combinations = combinations * (n - r + k) / k;
    return combinations;
}

// In how many ways `modules` divide among `elements` widths within the bounds, by inclusion and exclusion.
int CountWidths(int modules, int elements, int minWidth, int maxWidth) {
    // Each element is given its minimum and the spare modules are spread freely; then the cases
    // with one element too wide are taken off, those with two added back, and so on. 5 modules in
    // 2 elements of 1 to 3 leave 3 spare: 4 ways, less 2 x 1 with an element above 3, are 2,
    // namely 2 + 3 and 3 + 2.
    const int range = maxWidth - minWidth + 1;
    int count = 0;
    for (int tooWide = 0, spare = modules - elements * minWidth; tooWide <= elements && spare >= 0;
         ++tooWide, spare -= range)
        count +=
            (tooWide % 2 == 0 ? 1 : -1) * ZVcombins(elements, tooWide) * ZVcombins(spare + elements - 1, elements - 1);
    return count;
}

// A character's runs in modules, first element first.
struct Measurement {
    int elements = 0;
    int modules = 0;
    std::array<float, kMaxElements> widths{};
    std::array<int, kMaxElements - 1> edges{};  // each element with the next, which ink spread does not change
    float error = 0;
};

// `backwards` delivers the last element first, so the arrays are filled from their ends.
std::optional<Measurement> Measure(RunCursor backwards, int elements, int modules, float scale, int maxEdge) {
    constexpr int kMinEdge = 2;
    Measurement measured{elements, modules};
    std::array<float, kMaxElements - 1> edges{};
    // Spreads the correction evenly over the character: each run is scaled by one more factor of
    // `growth`, from 1 for the last element to nearly `scale` for the first.
    const float growth = scale == 1 ? 1 : std::pow(scale, 1 / static_cast<float>(elements));
    float total = 0;
    float factor = 1;
    for (int run = 0; run < elements; ++run, factor *= growth) {
        const int element = elements - 1 - run;
        total += measured.widths[element] = backwards[run] * factor;
        // Both runs of a pair take the same factor. The first element has no predecessor and so
        // begins no pair here.
        if (element > 0) edges[element - 1] = (backwards[run] + backwards[run + 1]) * factor;
    }

    // 45 samples for 15 modules make a third of a module each, so a pair of 10 samples is 3.33
    // modules and rounds to 3.
    const float perSample = static_cast<float>(modules) / total;
    for (float& width : measured.widths) width *= perSample;
    for (int k = 0; k + 1 < elements; ++k) {
        const int rounded = measured.edges[k] = Round(edges[k] * perSample);
        // Two elements are never narrower than 2 modules together.
        if (rounded < kMinEdge || rounded > maxEdge) return std::nullopt;
        measured.error +=
            std::abs(edges[k] * perSample - static_cast<float>(rounded)) / static_cast<float>(elements - 1);
    }
    return measured;
}

using Widths = std::array<int, kMaxElements>;

// How far whole widths are from those measured; none when they are no character of this size.
std::optional<float> Misfit(const Widths& widths, const Measurement& measured) {
    constexpr float kMaxDifference = 2;
    const auto difference = [&](int k) { return std::abs(measured.widths[k] - static_cast<float>(widths[k])); };
    // The first two elements are judged together, since the choice of the first one decides both.
    if (difference(0) + difference(1) > kMaxDifference) return std::nullopt;
    float misfit = 0;
    for (int k = 0; k < measured.elements; ++k) {
        // An element of one module is exempt from the limit on a single difference, but still adds
        // to the misfit.
        if (widths[k] < 1 || (widths[k] > 1 && difference(k) > kMaxDifference)) return std::nullopt;
        misfit += difference(k);
    }
    // With an even number of elements the sum is that of every second pair, whatever the first
    // width is. It fails when the pairs were rounded to a wrong total. Unused widths are 0 and do
    // not disturb it.
    if (std::accumulate(widths.begin(), widths.end(), 0) != measured.modules) return std::nullopt;
    return misfit;
}

// The edge-to-edge widths fix all elements once the first is chosen. Every character has a narrow element.
std::optional<Widths> ZVWidthsFromNormalized(const Measurement& measured) {
    std::optional<Widths> best;
    float bestMisfit = kNoAgreement;
    // The first element stays below the first pair, so that the second keeps at least one module.
    // For pairs 3 and 4, a first width of 1 gives 1, 2, 2 and a first width of 2 gives 2, 1, 3.
    for (int first = 1; first < measured.edges[0]; ++first) {
        Widths widths{first};
        for (int k = 1; k < measured.elements; ++k) widths[k] = measured.edges[k - 1] - widths[k - 1];
        const auto misfit = Misfit(widths, measured);
        // On equal misfits the smaller first width stays.
        if (!misfit || *misfit >= bestMisfit || std::ranges::count(widths, 1) == 0) continue;
        best = widths;
        bestMisfit = *misfit;
    }
    return best;
}

// The odd or the even elements of a character: all its bars, or all its spaces.
class Half {
public:
    // `first` is 0 for the odd elements and 1 for the even ones, counted from one.
    Half(const Widths& all, int first, int count) : first_(first), count_(count) {
        for (int k = 0; k < count; ++k) modules_ += widths_[k] = all[first + 2 * k];
    }

    int modules() const { return modules_; }

    // Scaled by themselves, which takes out much of the ink spread.
    bool Fits(const Measurement& measured) const {
        constexpr float kMaxDeviation = 0.7f;
        float total = 0;
        for (int k = 0; k < count_; ++k) total += measured.widths[first_ + 2 * k];
        // Bars of 1, 2, 1 and 3 modules that measure 1.2, 2.2, 1.2 and 3.2 are scaled by 7 / 7.8
        // to about 1.08, 1.97, 1.08 and 2.87, which removes most of the spread.
        const float scale = static_cast<float>(modules_) / total;
        for (int k = 0; k < count_; ++k)
            if (std::abs(measured.widths[first_ + 2 * k] * scale - static_cast<float>(widths_[k])) > kMaxDeviation)
                return false;
        return true;
    }

    // None for a combination that is not among the first `total` of its kind.
    std::optional<int> Value(int widest, bool requireNarrow, int total) const {
        // Leaves out the unused slots, whose zeros would pass for the narrowest element.
        const auto widths = std::span(widths_).first(count_);
        const auto [smallest, largest] = std::ranges::minmax(widths);
        if (largest > widest || (requireNarrow && smallest > 1)) return std::nullopt;
        const int value = ZVgetRSSvalue(widths, widest, requireNarrow);
        return value < total ? std::optional(value) : std::nullopt;
    }

private:
    std::array<int, kMaxElements / 2> widths_{};
    int first_;
    int count_;
    int modules_ = 0;
};

// The first element ends up in the highest bits in use: 1, 2, 3 become 0x123.
uint64_t Pack(const Widths& widths, int elements) {
    uint64_t packed = 0;
    for (int k = 0; k < elements; ++k) packed = packed << kBitsPerWidth | static_cast<uint64_t>(widths[k]);
    return packed;
}

}  // namespace

// The number of elements must be even, as the halves share them equally, and no more than
// `kMaxElements`.
const DatabarCharacterSet kInsideCharacters{15, 8, VDT15_4, true, true};
const DatabarCharacterSet kOutsideCharacters{16, 8, VDT16_4, false};
const DatabarCharacterSet kExpandedCharacters{17, 8, VDT17_4, true};
const DatabarCharacterSet kLimitedCharacters{26, kMaxElements, VDT26_7, false};

std::optional<DatabarCharacter> CheckCharacterDatabar(RunCursor runs, const DatabarCharacterSet& set, float scale) {
    constexpr int kMaxEdge = 9;
    const auto measured = Measure(runs, set.elements, set.modules, scale, kMaxEdge);
    const auto widths = measured ? ZVWidthsFromNormalized(*measured) : std::nullopt;
    if (!measured || !widths) return std::nullopt;

    const Half odd(*widths, 0, set.elements / 2);
    const Half even(*widths, 1, set.elements / 2);
    // The odd modules alone identify the group, since the even ones are what remains of the fixed
    // total.
    const auto group = std::ranges::find(set.groups, odd.modules(), &DatabarVDT::oddModules);
    if (group == set.groups.end() || !odd.Fits(*measured) || !even.Fits(*measured)) return std::nullopt;
    const auto oddValue = odd.Value(group->oddWidest, set.oddHasNarrow, group->oddTotal);
    // Exactly one of the halves has to contain an element of one module.
    const auto evenValue = even.Value(group->evenWidest, !set.oddHasNarrow, group->evenTotal);
    if (!oddValue || !evenValue) return std::nullopt;

    // The ranks are the digits of a number in a mixed base, so no two pairs of a group share a
    // value. Where the odd rank counts first, an even rank of 2 and an odd rank of 3 with 20 odd
    // combinations give 2 x 20 + 3 = 43, and 336 + 43 = 379 in the group from 336.
    const int inGroup =
        set.oddCountsFirst ? *evenValue * group->oddTotal + *oddValue : *oddValue * group->evenTotal + *evenValue;
    return DatabarCharacter{group->groupSum + inGroup, Pack(*widths, set.elements), measured->error};
}

// Six spaces and six bars of eight modules each, and then two narrow elements.
WidthFit CompareWidths(std::span<const float> measured, std::span<const int> widths) {
    constexpr float kMaxWidthError = 1;
    constexpr float kMaxMeanWidthError = 0.7f;
    float sum = 0;
    bool strays = false;
    for (size_t k = 0; k < measured.size() && k < widths.size(); ++k) {
        const float error = std::abs(measured[k] - static_cast<float>(widths[k]));
        if (error > kMaxWidthError) {
            strays = true;
            break;
        }
        sum += error;
    }
    // Errors are summed up to the first stray and tested before it. As each counts at most 1,
    // exceeding 0.7 x 14 = 9.8 takes at least ten elements.
    if (sum > kMaxMeanWidthError * static_cast<float>(measured.size())) return WidthFit::kEndsLine;
    return strays ? WidthFit::kStrays : WidthFit::kFits;
}

LimitedCheck CheckLimitedCheckCharacter(RunCursor runs) {
    // Two elements of the widest kind, 3 modules each.
    constexpr int kMaxEdge = 6;
    constexpr int kHalfElements = 6;
    constexpr int kHalfModules = 8;
    constexpr int kWidest = 3;
    // 8 modules divide among 6 elements in 21 ways: 2 spare modules are spread over 6 places, and
    // none can exceed 3.
    constexpr int kCombinations = 21;
    // `Measure` expects the last element first, hence the mirrored cursor.
    const auto measured = Measure(runs.Mirrored(kMaxElements), kMaxElements, kLimitedCheckModules, 1, kMaxEdge);
    const auto widths = measured ? ZVWidthsFromNormalized(*measured) : std::nullopt;
    if (!measured || !widths) return {};

    // The halves cover the first twelve elements. The two after them are bound by the total and by
    // the comparison of widths.
    const Half odd(*widths, 0, kHalfElements);
    const Half even(*widths, 1, kHalfElements);
    if (odd.modules() != kHalfModules || even.modules() != kHalfModules) return {};
    const auto oddValue = odd.Value(kWidest, true, kCombinations);
    const auto evenValue = even.Value(kWidest, true, kCombinations);
    if (!oddValue || !evenValue) return {};
    // Ranks 2 and 3 give 2 x 21 + 3 = 45, which is entry 44 and therefore value 44. Ranks 2 and 2
    // give 44, which is not listed, and there is no character.
    const auto* sequence = std::ranges::find(LIMITED_SEQUENCES, *oddValue * kCombinations + *evenValue);
    if (sequence == LIMITED_SEQUENCES.end()) return {};

    // Comes last, so that `endsLine` is reported just for widths that spell a listed combination.
    switch (CompareWidths(measured->widths, *widths)) {
        case WidthFit::kEndsLine: return {.endsLine = true};
        case WidthFit::kStrays: return {};
        case WidthFit::kFits: break;
    }
    return {
        DatabarCharacter{.value = static_cast<int>(sequence - LIMITED_SEQUENCES.begin()), .error = measured->error}};
}

// Ranks widths among all combinations of the same sum in ascending order, by counting those that
// have a narrower element at the first place where they differ. For 2, 2, 1 with widths up to 3,
// three combinations begin with 1 and one with 2, 1, so the rank is 4.
int ZVgetRSSvalue(std::span<const int> widths, int maxWidth, bool requireNarrow) {
    int modules = std::accumulate(widths.begin(), widths.end(), 0);
    int rank = 0;
    // The last element follows from the sum and adds nothing.
    for (int k = 0; k + 1 < std::ssize(widths); ++k) {
        const int following = static_cast<int>(widths.size()) - k - 1;
        for (int narrower = 1; narrower < widths[k]; ++narrower) {
            rank += CountWidths(modules - narrower, following, 1, maxWidth);
            // Takes off the combinations without an element of one module. With `narrower` at 1
            // there is one already.
            if (requireNarrow && narrower > 1) rank -= CountWidths(modules - narrower, following, 2, maxWidth);
        }
        // Once an element of one module has been passed, the rest is free of the requirement.
        requireNarrow = requireNarrow && widths[k] > 1;
        modules -= widths[k];
    }
    return rank;
}

int WeightedWidths(uint64_t packedModuleWidths, int elements, int index, int modulus) {
    constexpr uint64_t kWidthMask = (1 << kBitsPerWidth) - 1;
    // The last element lies in the lowest bits and is taken first, which leaves weight 1 for the
    // first element, 3 for the second and 9 for the third: 1, 2, 3 go 3, 11, 34 = 1 + 6 + 27,
    // before the modulus.
    int sum = 0;
    for (int k = 0; k < elements; ++k, packedModuleWidths >>= kBitsPerWidth)
        sum = (3 * sum + static_cast<int>(packedModuleWidths & kWidthMask)) % modulus;
    // Moves the weights on past the elements of the `index` characters before this one. Reducing
    // at each step keeps the numbers small.
    for (int k = 0; k < index * elements; ++k) sum = 3 * sum % modulus;
    return sum;
}

}  // namespace NSZentrova::linear
