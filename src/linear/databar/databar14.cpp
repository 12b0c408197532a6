/*
 * Pairs finder blocks into the two halves of a symbol and turns each pair into a GTIN element.
 * ConnectBlocks proposes pairs from colour and position alone, so a block may end up in several
 * chains. Decode then lets the checksum decide: the four characters' weighted widths must agree
 * with the number that the two finders spell. Both steps share one convention, that entry 0 of a
 * chain is the left half and entry 1 the right.
 */
#include "linear/databar/databar14.h"

#include "linear/databar/block_geometry.h"

namespace NSZentrova::linear {
namespace {

// Widths in modules, 15 in each row. The number of rows is also the base in which
// ChecksumOfFinders reads a pair.
constexpr std::array<FinderTable::Pattern, 9> D14_FINDER_WIDTHS{{{3, 8, 2, 1, 1},
                                                                 {3, 5, 5, 1, 1},
                                                                 {3, 3, 7, 1, 1},
                                                                 {3, 1, 9, 1, 1},
                                                                 {2, 7, 4, 1, 1},
                                                                 {2, 5, 6, 1, 1},
                                                                 {2, 3, 8, 1, 1},
                                                                 {1, 5, 7, 1, 1},
                                                                 {1, 3, 9, 1, 1}}};
constexpr float kWidthTolerance = 1.3f;
constexpr float kMinHalfHeight = 1;  // pixels; the rows of the stacked form are only five and seven modules tall

// The two finders spell the checksum in base nine, skipping the pairs that one misplaced edge would confuse.
std::optional<int> ChecksumOfFinders(int left, int right) {
    constexpr int kFirstSkipped = 8;
    constexpr int kSecondSkipped = 72;
    const int pair = static_cast<int>(D14_FINDER_WIDTHS.size()) * left + right;
    if (pair == kFirstSkipped || pair == kSecondSkipped) return std::nullopt;
    // Closes the two gaps, so that the 81 pairs less two give 0 to 78, the remainders of 79: pair
    // 9 becomes 8, 73 becomes 71 and 80 becomes 78.
    return pair - (pair > kFirstSkipped ? 1 : 0) - (pair > kSecondSkipped ? 1 : 0);
}

bool ChecksumHolds(const ZVCharacterBlock& left, const ZVCharacterBlock& right) {
    constexpr int kModulus = 79;
    int sum = 0;
    int index = 0;
    // The order fixes each character's weights through `index`, so it must stay as it is.
    for (const uint64_t widths : {left.secondNeighbourModuleWidths, left.neighbourModuleWidths,
                                  right.secondNeighbourModuleWidths, right.neighbourModuleWidths})
        sum += WeightedWidths(widths, kInsideCharacters.elements, index++, kModulus);
    // A skipped pair gives an empty optional, which equals no remainder, so it fails here too.
    return ChecksumOfFinders(left.value, right.value) == sum % kModulus;
}

// A number of mixed base. With 1 and 2 as its two character values, the left half is 1 * 1597 + 2
// = 1599 and adds 1599 * 4537077 = 7254786123, already too much for 32 bits.
int64_t SymbolValue(const ZVCharacterBlock& left, const ZVCharacterBlock& right) {
    constexpr int64_t kInsideValues = 1597;
    constexpr int64_t kHalfValues = 4537077;
    const auto value = [](const ZVCharacterBlock& half) {
        return half.secondNeighbourValue * kInsideValues + half.neighbourValue;
    };
    return value(left) * kHalfValues + value(right);
}

}  // namespace

Databar14::Databar14(const ScanContext& context)
    : FinderMatcher(context, {D14_FINDER_WIDTHS, kInsideCharacters, kOutsideCharacters, kWidthTolerance},
                    kMinHalfHeight) {}

// In dark print the left finder begins with a space, and the right one with a bar.
std::vector<BlockChain> Databar14::ConnectBlocks(std::span<const ZVCharacterBlock> blocks) const {
    constexpr float kMaxOverlap = 0.1f;
    std::vector<BlockChain> chains;
    for (int i = 0; i < std::ssize(blocks); ++i) {
        for (int j = 0; j < std::ssize(blocks); ++j) {
            // Fixes the order within the pair: `i` begins with a space and `j` with a bar, so no
            // pair is proposed twice.
            if (blocks[i].firstIsDark || !blocks[j].firstIsDark) continue;
            Neighbourhood place = BlocksNearbyWithDirection(blocks[i], blocks[j]);
            // The neighbour test depends on the order of its arguments, so a pair that fails one
            // way is tried the other way.
            if (!place.AreNeighbours()) place = BlocksNearbyWithDirection(blocks[j], blocks[i]);
            if (place.AreNeighbours() && BlocksOverlapPercentage(blocks[i], blocks[j]) <= kMaxOverlap)
                chains.push_back({{i}, {.blockIndex = j, .positionInRow = place.alongside, .row = place.stacked}});
        }
    }
    return chains;
}

DecodedSymbol Databar14::Decode(const SymbolCandidate& candidate) const {
    constexpr int64_t kLinkageFlag = 10'000'000'000'000;
    BlockChain halves = candidate.positions;
    const auto half = [&](int i) -> const ZVCharacterBlock& { return candidate.symbolBlocks[halves[i].blockIndex]; };
    if (!ChecksumHolds(half(0), half(1))) {
        // Only the indices trade places; the positions stay with their entries. `half` looks
        // blocks up through `halves`, so everything below sees the new order.
        std::swap(halves[0].blockIndex, halves[1].blockIndex);  // light bars on a dark ground
        if (!ChecksumHolds(half(0), half(1))) return std::nullopt;
    }
    const int64_t value = SymbolValue(half(0), half(1));
    // The linkage flag is added to the number as 10^13: 10000000000123 means 123 with the flag
    // set. Two halves can spell slightly more than 2 * 10^13, which no symbol uses.
    if (value >= 2 * kLinkageFlag) return std::nullopt;

    ZVOnedDetectorResult result =
        MakeGs1Result(BarcodeType::kDatabar14, "Databar 14", GtinElement(value % kLinkageFlag), value >= kLinkageFlag);
    result.rows = LargestRow(halves);
    // The left guard's bar is the module before the first character, the right guard's the second after the last.
    result.location = OverGuards(MergeBlocksLocations(candidate.symbolBlocks, halves), FinderModule(half(0)), 1, 2);
    return result;
}

}  // namespace NSZentrova::linear
