#pragma once

#include "linear/databar/start_matchers.h"

namespace NSZentrova::linear {

// GS1 DataBar Limited. Each block is a whole symbol.
class DatabarLimited : public LimitedMatcher {
public:
    explicit DatabarLimited(const ScanContext& context) : LimitedMatcher(context) {}

    std::vector<BlockChain> ConnectBlocks(std::span<const ZVCharacterBlock> blocks) const override;
    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
