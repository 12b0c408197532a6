/*
 * Supplies the layout of each version and decodes version and format words. The version table is
 * built at compile time, with alignment centres and codeword counts computed from the version
 * number and the block structure listed. Words are decoded by comparing them with each valid
 * codeword, and up to three wrong bits are forgiven. The lookups return entries of that one table,
 * which last as long as the program, so callers may keep pointers to them and compare versions by
 * address.
 */
#include "matrix/qr/version.h"

#include <algorithm>
#include <bit>
#include <span>

namespace NSZentrova::qr {
namespace {

using Level = ErrorCorrectionLevel;

// Error-correction codewords per block and number of blocks, at levels L, M, Q and H.
constexpr std::array<std::array<ECBlocks, 4>, kVersionM4> kBlockStructure{{
    {{{7, 1}, {10, 1}, {13, 1}, {17, 1}}},       // 1
    {{{10, 1}, {16, 1}, {22, 1}, {28, 1}}},      // 2
    {{{15, 1}, {26, 1}, {18, 2}, {22, 2}}},      // 3
    {{{20, 1}, {18, 2}, {26, 2}, {16, 4}}},      // 4
    {{{26, 1}, {24, 2}, {18, 4}, {22, 4}}},      // 5
    {{{18, 2}, {16, 4}, {24, 4}, {28, 4}}},      // 6
    {{{20, 2}, {18, 4}, {18, 6}, {26, 5}}},      // 7
    {{{24, 2}, {22, 4}, {22, 6}, {26, 6}}},      // 8
    {{{30, 2}, {22, 5}, {20, 8}, {24, 8}}},      // 9
    {{{18, 4}, {26, 5}, {24, 8}, {28, 8}}},      // 10
    {{{20, 4}, {30, 5}, {28, 8}, {24, 11}}},     // 11
    {{{24, 4}, {22, 8}, {26, 10}, {28, 11}}},    // 12
    {{{26, 4}, {22, 9}, {24, 12}, {22, 16}}},    // 13
    {{{30, 4}, {24, 9}, {20, 16}, {24, 16}}},    // 14
    {{{22, 6}, {24, 10}, {30, 12}, {24, 18}}},   // 15
    {{{24, 6}, {28, 10}, {24, 17}, {30, 16}}},   // 16
    {{{28, 6}, {28, 11}, {28, 16}, {28, 19}}},   // 17
    {{{30, 6}, {26, 13}, {28, 18}, {28, 21}}},   // 18
    {{{28, 7}, {26, 14}, {26, 21}, {26, 25}}},   // 19
    {{{28, 8}, {26, 16}, {30, 20}, {28, 25}}},   // 20
    {{{28, 8}, {26, 17}, {28, 23}, {30, 25}}},   // 21
    {{{28, 9}, {28, 17}, {30, 23}, {24, 34}}},   // 22
    {{{30, 9}, {28, 18}, {30, 25}, {30, 30}}},   // 23
    {{{30, 10}, {28, 20}, {30, 27}, {30, 32}}},  // 24
    {{{26, 12}, {28, 21}, {30, 29}, {30, 35}}},  // 25
    {{{28, 12}, {28, 23}, {28, 34}, {30, 37}}},  // 26
    {{{30, 12}, {28, 25}, {30, 34}, {30, 40}}},  // 27
    {{{30, 13}, {28, 26}, {30, 35}, {30, 42}}},  // 28
    {{{30, 14}, {28, 28}, {30, 38}, {30, 45}}},  // 29
    {{{30, 15}, {28, 29}, {30, 40}, {30, 48}}},  // 30
    {{{30, 16}, {28, 31}, {30, 43}, {30, 51}}},  // 31
    {{{30, 17}, {28, 33}, {30, 45}, {30, 54}}},  // 32
    {{{30, 18}, {28, 35}, {30, 48}, {30, 57}}},  // 33
    {{{30, 19}, {28, 37}, {30, 51}, {30, 60}}},  // 34
    {{{30, 19}, {28, 38}, {30, 53}, {30, 63}}},  // 35
    {{{30, 20}, {28, 40}, {30, 56}, {30, 66}}},  // 36
    {{{30, 21}, {28, 43}, {30, 59}, {30, 70}}},  // 37
    {{{30, 22}, {28, 45}, {30, 62}, {30, 74}}},  // 38
    {{{30, 24}, {28, 47}, {30, 65}, {30, 77}}},  // 39
    {{{30, 25}, {28, 49}, {30, 68}, {30, 81}}},  // 40
    {{{2, 1}}},                                  // M1
    {{{5, 1}, {6, 1}}},                          // M2
    {{{6, 1}, {8, 1}}},                          // M3
    {{{8, 1}, {10, 1}, {14, 1}}},                // M4
}};

// For M1 and M3 the half codeword counts as a whole one: the 36 data modules of M1 make four and a
// half codewords, entered as 5.
constexpr std::array kMicroTotalCodewords{5, 10, 17, 24};

// The centres run back from the far finder in equal even steps; the first gap takes up what is left.
constexpr void PlaceAlignmentPatterns(Version& version) {
    constexpr int kIrregularVersion = 32;
    constexpr int kIrregularStep = 26;
    const int count = version.versionNumber / 7 + 2;
    const int last = version.Dimension() - kFinderModules;
    const int gaps = count - 1;
    // Half the mean gap is rounded up and doubled, which gives an even step. Version 15 has 64
    // modules to cover in 3 gaps: 69 / 6 is 11, so the step is 22. Version 32 would come to 28 by
    // this rule but uses 26.
    const int step = version.versionNumber == kIrregularVersion ? kIrregularStep
                                                                : (last - kTimingLine + 2 * gaps - 1) / (2 * gaps) * 2;
    version.alignmentPatternCount = count;
    version.alignmentPatternCenters[0] = kTimingLine;
    // Version 15 gets 26, 48 and 70 after the first centre at 6, so its first gap is 20, not 22.
    for (int i = 1; i < count; ++i) version.alignmentPatternCenters[i] = last - (gaps - i) * step;
}

constexpr int CountDataModules(const Version& version) {
    // Three finders with their borders, 8 by 8 each, then two format words of 15 bits and the
    // fixed dark module.
    constexpr int kFindersAndFormat = 3 * 8 * 8 + 31;
    constexpr int kVersionBlocks = 2 * 18;
    const int dimension = version.Dimension();
    const int centers = version.alignmentPatternCount;
    // Each timing line loses 8 modules at either end to the finders and their borders.
    const int timing = 2 * (dimension - 16);
    // On each of the two timing lines lie all centres but the outer two, and each such pattern
    // covers 5 modules already counted as timing.
    const int sharedWithTiming = 2 * 5 * (centers - 2);
    // Three crossings fall under finders and have no pattern. Version 1 needs the case of its own,
    // as the formula would turn negative for no centres.
    const int alignment = centers == 0 ? 0 : 25 * (centers * centers - 3) - sharedWithTiming;
    // For version 7 this is 2025 - 223 - 58 - 140 - 36 = 1568 modules, or 196 codewords.
    return dimension * dimension - kFindersAndFormat - timing - alignment -
           (version.versionNumber >= kFirstVersionWithVersionBlocks ? kVersionBlocks : 0);
}

constexpr auto kVersions = [] {
    std::array<Version, kVersionM4> versions{};
    for (int number = 1; number <= kVersionM4; ++number) {
        Version& version = versions[number - 1];
        // The number comes first because the dimension and the kind of symbol follow from it; the
        // centres must be placed before the data modules are counted.
        version.versionNumber = number;
        version.ecBlocks = kBlockStructure[number - 1];
        // Version 1 and the Micro versions keep a pattern count of 0, which the sampler takes to
        // mean a single cell.
        if (number > 1 && !version.IsMicro()) PlaceAlignmentPatterns(version);
        version.totalCodewords =
            version.IsMicro() ? kMicroTotalCodewords[number - kVersionM1] : CountDataModules(version) / 8;
    }
    return versions;
}();

// The data followed by the remainder of its division by the generator polynomial.
constexpr uint32_t BchCodeword(uint32_t data, uint32_t generator) {
    const auto length = std::bit_width(generator);
    // Makes room for the check bits, one fewer than the generator has. With generator 0x537, data
    // 1 becomes 0x400, its remainder is 0x137, and the codeword is 0x537. Data 0 skips the loop
    // and gives 0.
    uint32_t remainder = data << (length - 1);
    while (std::bit_width(remainder) >= length) remainder ^= generator << (std::bit_width(remainder) - length);
    return (data << (length - 1)) | remainder;
}

template <size_t kCount>
constexpr std::array<uint32_t, kCount> BchCodewords(uint32_t firstData, uint32_t generator) {
    std::array<uint32_t, kCount> words{};
    // The index counts from `firstData`, so a match in the version words must have 7 added to give
    // a version.
    for (uint32_t i = 0; i < kCount; ++i) words[i] = BchCodeword(firstData + i, generator);
    return words;
}

// One word for each version from 7 to 40, and below one for each value of the five format bits.
constexpr auto kVersionWords = BchCodewords<34>(kFirstVersionWithVersionBlocks, 0x1F25);
constexpr auto kFormatWords = BchCodewords<32>(0, 0x537);
// Valid words of either code differ in at least seven bits, so up to three errors leave the true
// word the nearest.
constexpr int kMaxCorrectedBits = 3;

// Laid over the word by exclusive or, so applying it a second time removes it.
constexpr uint32_t FormatMask(bool micro) { return micro ? 0x4445 : 0x5412; }

// The bits set. The baseline instruction set has no instruction for it, and std::popcount then calls a library routine,
// which a finder's format search would call thousands of times.
constexpr int CountOnes(uint32_t bits) {
    // Turns each pair of bits into its own count: 11 is 3, less 1 makes 2. The next two lines add
    // up neighbours to counts of 4 and then 8 bits.
    bits -= bits >> 1 & 0x55555555U;
    bits = (bits & 0x33333333U) + (bits >> 2 & 0x33333333U);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0FU;
    // The product gathers the sum of the four bytes in the top one: with all bits set, 4 times 8
    // gives 32.
    return static_cast<int>((bits * 0x01010101U) >> 24);
}
static_assert(CountOnes(0) == 0 && CountOnes(0x80000001U) == 2 && CountOnes(0xFFFFFFFFU) == 32);

FormatMatch Nearest(std::span<const uint32_t> codewords, uint32_t word) {
    // Starts from the first codeword, so the list must not be empty. On a tie the lower index
    // stays.
    FormatMatch best{.data = 0, .distance = CountOnes(codewords[0] ^ word)};
    for (size_t i = 1; i < codewords.size(); ++i)
        if (const int distance = CountOnes(codewords[i] ^ word); distance < best.distance)
            best = {.data = static_cast<int>(i), .distance = distance};
    return best;
}

FormatInformation FormatOf(int data, bool micro) {
    // Indexed by the bits as printed, whose order is not that of the levels' strength.
    constexpr std::array kLevelOfBits{Level::kM, Level::kL, Level::kH, Level::kQ};
    constexpr std::array kLevelOfMicroSymbol{Level::kL, Level::kL, Level::kM, Level::kL,
                                             Level::kM, Level::kL, Level::kM, Level::kQ};
    // Micro symbols have four masks, given here by their standard numbers so that one mask
    // function serves both kinds.
    constexpr std::array kStandardMaskOfMicroMask{1, 4, 6, 7};
    // Data 22 is 10110 in binary: symbol number 5 means level L, and mask 2 becomes 6.
    if (micro) return {kLevelOfMicroSymbol[data >> 2], kStandardMaskOfMicroMask[data & 3]};
    // Data 13 is 01101 in binary: level bits 01 mean L, and the mask is 5.
    return {kLevelOfBits[data >> 3], data & 7};
}

}  // namespace

const Version* VersionForNumber(int versionNumber) {
    // The Micro versions follow version 40 as 41 to 44. Numbers outside the table give null.
    return versionNumber >= 1 && versionNumber <= kVersionM4 ? &kVersions[versionNumber - 1] : nullptr;
}

const Version* ProvisionalVersionForDimension(int dimension) {
    // Sides differ between versions, so the first match is the only one. A side that no version
    // has, such as 22, gives null.
    const auto* found = std::find_if(kVersions.begin(), kVersions.end(),
                                     [&](const Version& version) { return version.Dimension() == dimension; });
    return found == kVersions.end() ? nullptr : found;
}

const Version* DecodeVersionInformation(uint32_t versionBits) {
    const FormatMatch match = Nearest(kVersionWords, versionBits);
    // The best match always exists, however poor, so its distance must be tested before it is
    // believed.
    return match.distance <= kMaxCorrectedBits ? VersionForNumber(kFirstVersionWithVersionBlocks + match.data)
                                               : nullptr;
}

FormatMatch NearestFormat(uint32_t word, bool micro) { return Nearest(kFormatWords, word ^ FormatMask(micro)); }

std::optional<FormatInformation> DecodeFormatInformation(uint32_t first, uint32_t second, bool micro) {
    // The first pass takes the word as masked in the usual way. In the second the two masks
    // cancel, which reads symbols printed without one. The second pass is reached only when
    // neither copy is within three bits in the first.
    for (const uint32_t forgottenMask : {0U, FormatMask(micro)}) {
        const FormatMatch best =
            std::min(NearestFormat(first ^ forgottenMask, micro), NearestFormat(second ^ forgottenMask, micro),
                     [](FormatMatch a, FormatMatch b) {
                         // When both copies are equally close but disagree, the lower data value
                         // is taken, so the result does not depend on their order.
                         return a.distance != b.distance ? a.distance < b.distance : a.data < b.data;
                     });
        if (best.distance <= kMaxCorrectedBits) return FormatOf(best.data, micro);
    }
    return std::nullopt;
}

const Version& MicroVersionOfFormat(int data) {
    constexpr std::array kVersionOfSymbolNumber{0, 1, 1, 2, 2, 3, 3, 3};
    // The upper three of the five bits are the symbol number: 0 is M1, 1 and 2 are M2, 3 and 4 are
    // M3, the rest M4. Data 22 has number 5 and gives M4. The data must lie in 0 to 31.
    return kVersions[kVersionM1 - 1 + kVersionOfSymbolNumber[data >> 2]];
}

}  // namespace NSZentrova::qr
