// MSI, with the check digits that its checksum setting selects.
#pragma once

#include "linear/matchers/wide_narrow.h"

namespace NSZentrova::linear {

class Msi : public OnedWideNarrow {
public:
    explicit Msi(const ScanContext& context);

    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
