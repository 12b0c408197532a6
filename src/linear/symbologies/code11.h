// Code 11, with as many check characters as its checksum setting says: none, C, or C and K.
#pragma once

#include "linear/matchers/wide_narrow.h"

namespace NSZentrova::linear {

class Code11 : public OnedWideNarrow {
public:
    explicit Code11(const ScanContext& context);

    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
