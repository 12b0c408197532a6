// Code 93 with full ASCII.
#pragma once

#include "linear/matchers/modular.h"

namespace NSZentrova::linear {

class Code93 : public OnedModular {
public:
    explicit Code93(const ScanContext& context);

    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
