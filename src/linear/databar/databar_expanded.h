#pragma once

#include "linear/databar/start_matchers.h"

namespace NSZentrova::linear {

// GS1 DataBar Expanded, in one row or stacked: 2 to 11 finders, each between two characters.
class DatabarExpanded : public FinderMatcher {
public:
    explicit DatabarExpanded(const ScanContext& context);

    std::vector<BlockChain> ConnectBlocks(std::span<const ZVCharacterBlock> blocks) const override;
    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
