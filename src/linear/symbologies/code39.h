// Code 39 (ISO/IEC 16388) as full ASCII or as a vehicle identification number, and Code 32, the Italian pharmaceutical
// code that is printed in it.
#pragma once

#include "linear/matchers/wide_narrow.h"

namespace NSZentrova::linear {

class Code39 : public OnedWideNarrow {
public:
    explicit Code39(const ScanContext& context);

    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;

private:
    DecodedSymbol DecodeCode32(std::string_view text) const;
    DecodedSymbol DecodeVin(std::string text) const;
};

}  // namespace NSZentrova::linear
