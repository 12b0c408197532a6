// Code 128 (ISO/IEC 15417), with GS1-128 and its linkage flag.
#pragma once

#include "linear/matchers/modular.h"

namespace NSZentrova::linear {

class Code128 : public OnedModular {
public:
    explicit Code128(const ScanContext& context);

    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
