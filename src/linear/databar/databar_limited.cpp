#include "linear/databar/databar_limited.h"

#include "linear/databar/block_geometry.h"

namespace NSZentrova::linear {

std::vector<BlockChain> DatabarLimited::ConnectBlocks(std::span<const ZVCharacterBlock> blocks) const {
    std::vector<BlockChain> chains(blocks.size());
    for (int i = 0; i < std::ssize(blocks); ++i) chains[i] = {{i}};
    return chains;
}

DecodedSymbol DatabarLimited::Decode(const SymbolCandidate& candidate) const {
    constexpr int kModulus = 89;
    constexpr int64_t kCharacterValues = 2013571;
    constexpr int64_t kLinkageOffset = 2015133531096;
    constexpr int64_t kNumbers = 2'000'000'000'000;  // the GTIN begins with 0 or 1

    const ZVCharacterBlock& symbol = candidate.Block(0);
    const int checksum = WeightedWidths(symbol.secondNeighbourModuleWidths, kElements, 0, kModulus) +
                         WeightedWidths(symbol.neighbourModuleWidths, kElements, 1, kModulus);
    if (checksum % kModulus != symbol.value) return std::nullopt;

    const int64_t value = symbol.secondNeighbourValue * kCharacterValues + symbol.neighbourValue;
    const bool link = value >= kLinkageOffset;
    const int64_t number = link ? value - kLinkageOffset : value;
    if (number >= kNumbers) return std::nullopt;
    ZVOnedDetectorResult result =
        MakeGs1Result(BarcodeType::kDatabarLimited, "Databar Limited", GtinElement(number), link);
    // The check character that the block stands at is 18 modules wide. The left guard's bar is the module before the
    // first character, the right guard's the second after the last.
    constexpr float kCheckModules = 18;
    result.location = OverGuards(OuterOutline(symbol), symbol.first.Width() / kCheckModules, 1, 2);
    return result;
}

}  // namespace NSZentrova::linear
