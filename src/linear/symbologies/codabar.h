// Codabar (EN 798). The start and stop characters are part of the text.
#pragma once

#include "linear/matchers/wide_narrow.h"

namespace NSZentrova::linear {

class Codabar : public OnedWideNarrow {
public:
    explicit Codabar(const ScanContext& context);

    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
