#pragma once

#include "linear/databar/start_matchers.h"

namespace NSZentrova::linear {

// GS1 DataBar in its omnidirectional, truncated and stacked forms: two halves, each a finder between two characters.
class Databar14 : public FinderMatcher {
public:
    explicit Databar14(const ScanContext& context);

    std::vector<BlockChain> ConnectBlocks(std::span<const ZVCharacterBlock> blocks) const override;
    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
