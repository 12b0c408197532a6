// Telepen, in its ASCII and numeric modes.
#pragma once

#include "linear/matchers/wide_narrow.h"

namespace NSZentrova::linear {

class Telepen : public OnedWideNarrow {
public:
    explicit Telepen(const ScanContext& context);

    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
