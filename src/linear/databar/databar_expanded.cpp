#include "linear/databar/databar_expanded.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "linear/databar/block_geometry.h"
#include "linear/databar/expanded_bit_stream.h"

namespace NSZentrova::linear {
namespace {

constexpr std::array<FinderTable::Pattern, 6> DEXP_FINDER_WIDTHS{
    {{1, 8, 4, 1, 1}, {3, 6, 4, 1, 1}, {3, 4, 6, 1, 1}, {3, 2, 8, 1, 1}, {2, 6, 5, 1, 1}, {2, 2, 9, 1, 1}}};
// The patterns in symbols of 2 to 11 finders. Every second finder is printed the other way round.
constexpr std::array<std::string_view, 10> DEXP_FINDERS_ORDER{
    "AA", "ABB", "ACBD", "AEBDC", "AEBDDF", "AEBDEFF", "AABBCCDD", "AABBCCDEE", "AABBCCDEFF", "AABBCDDEEFF"};
constexpr float kWidthTolerance = 1.2f;
constexpr float kMinFinderHeight = 5;  // pixels

// The check character holds the checksum and the size of the symbol.
constexpr int kModulus = 211;
constexpr int kMinCharacters = 4;
constexpr int kMaxCharacters = 22;

int CharacterCount(const ZVCharacterBlock& first) { return first.secondNeighbourValue / kModulus + kMinCharacters; }

// The value that the finder at `place` has when its row is read in the symbol's direction.
int FinderValue(std::string_view order, size_t place) { return 2 * (order[place] - 'A') + static_cast<int>(place % 2); }

// Follows the finders that a check character announces, across rows that may run in either direction.
class FinderChain {
public:
    FinderChain(std::span<const ZVCharacterBlock> blocks, int first)
        : blocks_(blocks), chain_{{.blockIndex = first, .mirrored = blocks[first].value % 2 != 0}}, rowStart_(first) {}

    std::optional<BlockChain> Follow(std::string_view order) && {
        while (chain_.size() < order.size()) {
            const int finder = FinderValue(order, chain_.size());
            const auto next = FindNext(finder);
            if (!next) return std::nullopt;
            Append(*next, blocks_[*next].value != finder);
        }
        return TurnsEvenly() ? std::optional(std::move(chain_)) : std::nullopt;
    }

private:
    const ZVCharacterBlock& Last() const { return blocks_[chain_.back().blockIndex]; }

    // Finders alternate in colour, which tells a pattern from its mirrored twin. Of several readings of one finder,
    // one that adjoins the chain comes first, as another symbol of the same size has the same finders; then the most
    // complete, and then the most often seen.
    std::optional<int> FindNext(int finder) const {
        const auto merit = [&](const ZVCharacterBlock& block) {
            const bool adjoins = BlocksNearbyWithDirection(Last(), block).AreNeighbours() ||
                                 BlocksNearbyWithDirection(blocks_[rowStart_], block).AreNeighbours();
            return std::tuple(adjoins, (block.value != finder) == chain_.back().mirrored, HasBothCharacters(block),
                              block.resultCount);
        };
        std::optional<int> best;
        for (int i = 0; i < std::ssize(blocks_); ++i) {
            const ZVCharacterBlock& block = blocks_[i];
            if (block.value / 2 != finder / 2 || block.firstIsDark == Last().firstIsDark) continue;
            if (!best || merit(block) > merit(blocks_[*best])) best = i;
        }
        return best;
    }

    void Append(int index, bool mirrored) {
        const Neighbourhood toLast = BlocksNearbyWithDirection(Last(), blocks_[index]);
        const Neighbourhood toRowStart = BlocksNearbyWithDirection(blocks_[rowStart_], blocks_[index]);
        const bool sameRow =
            toLast.stacked == 0 && toRowStart.stacked == 0 && (toLast.alongside != 0 || toRowStart.alongside != 0);
        const ZVBlockPositionInfo last = chain_.back();
        chain_.push_back({index, mirrored, sameRow ? last.positionInRow + 1 : 0, sameRow ? last.row : last.row + 1});
        if (!sameRow) rowStart_ = index;
    }

    // The direction changes only from row to row, and all rows but the last are equally long.
    bool TurnsEvenly() const {
        size_t rowLength = 0;
        size_t lastTurn = 0;
        for (size_t i = 1; i < chain_.size(); ++i) {
            if (chain_[i].mirrored == chain_[i - 1].mirrored) continue;
            if (rowLength != 0 && i - lastTurn != rowLength) return false;
            rowLength = i - lastTurn;
            lastTurn = i;
        }
        return true;
    }

    std::span<const ZVCharacterBlock> blocks_;
    BlockChain chain_;
    int rowStart_;
};

// Twelve bits for each character after the check character; none when one is missing or the checksum fails.
std::optional<std::vector<uint8_t>> CheckedBits(const SymbolCandidate& candidate) {
    constexpr int kBitsPerCharacter = 12;
    std::vector<uint8_t> bits;
    int checksum = 0;
    for (int character = 1; character < CharacterCount(candidate.Block(0)); ++character) {
        const int place = character / 2;
        const int side = character % 2;
        const ZVCharacterBlock& block = candidate.Block(place);
        const bool atNarrowEnd = side != place % 2;
        const int value = atNarrowEnd ? block.neighbourValue : block.secondNeighbourValue;
        if (value == kNoValue || value >> kBitsPerCharacter != 0) return std::nullopt;

        const int finder = block.value ^ (candidate.positions[place].mirrored ? 1 : 0);
        checksum += WeightedWidths(atNarrowEnd ? block.neighbourModuleWidths : block.secondNeighbourModuleWidths,
                                   kExpandedCharacters.elements, 2 * finder + side - 1, kModulus);
        for (int bit = kBitsPerCharacter - 1; bit >= 0; --bit) bits.push_back(value >> bit & 1);
    }
    if (checksum % kModulus != candidate.Block(0).secondNeighbourValue % kModulus) return std::nullopt;
    return bits;
}

}  // namespace

DatabarExpanded::DatabarExpanded(const ScanContext& context)
    : FinderMatcher(context, {DEXP_FINDER_WIDTHS, kExpandedCharacters, kExpandedCharacters, kWidthTolerance, true},
                    kMinFinderHeight) {}

std::vector<BlockChain> DatabarExpanded::ConnectBlocks(std::span<const ZVCharacterBlock> blocks) const {
    std::vector<BlockChain> chains;
    for (int first = 0; first < std::ssize(blocks); ++first) {
        const ZVCharacterBlock& block = blocks[first];
        if (block.value / 2 != 0 || !HasBothCharacters(block) || CharacterCount(block) > kMaxCharacters) continue;
        const std::string_view order = DEXP_FINDERS_ORDER[(CharacterCount(block) + 1 - kMinCharacters) / 2];
        if (auto chain = FinderChain(blocks, first).Follow(order)) chains.push_back(*std::move(chain));
    }
    return chains;
}

DecodedSymbol DatabarExpanded::Decode(const SymbolCandidate& candidate) const {
    const auto bits = CheckedBits(candidate);
    if (!bits) return std::nullopt;
    auto elements = databar::DecodeBitStream(*bits);
    if (!elements) return std::nullopt;
    ZVOnedDetectorResult result =
        MakeGs1Result(BarcodeType::kDatabarExpanded, "Databar Expanded", *std::move(elements), bits->front() != 0);
    result.rows = LargestRow(candidate.positions);
    // The left guard's bar is the module before the first character. Bars and spaces alternate from it on, and each
    // finder is five of them, so the right guard begins with its bar after an odd count of finders.
    const int finders = (CharacterCount(candidate.Block(0)) + 1) / 2;
    const float after = finders % 2 == 0 ? 2 : 1;
    result.location = OverGuards(MergeBlocksLocations(candidate.symbolBlocks, candidate.positions),
                                 FinderModule(candidate.Block(0)), 1, after);
    return result;
}

}  // namespace NSZentrova::linear
