// The numeric symbologies in which a digit is five elements, two of them wide.
#pragma once

#include "linear/matchers/wide_narrow.h"

namespace NSZentrova::linear {

struct TwoOfFiveVariant;

// Code 25 and IATA 25 have a digit in five bars; Matrix, DataLogic and COOP 2 of 5 in three bars and two spaces.
class Code25 : public OnedWideNarrow {
public:
    Code25(const ScanContext& context, BarcodeType variant);

    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;

protected:
    DecodedSymbol DecodeDigits(std::string digits, bool atPictureEdge) const;
    // Whether the picture's edge may stand for a quiet zone of the candidate.
    bool EndsAtPictureEdge(const SymbolCandidate& candidate) const;

private:
    const TwoOfFiveVariant& variant_;
};

// Interleaved 2 of 5 (ISO/IEC 16390) has one digit in five bars and the next in their spaces. ITF 14 is such a symbol
// of fourteen digits, the last of them a check digit.
class Interleaved25 : public Code25 {
public:
    explicit Interleaved25(const ScanContext& context) : Code25(context, BarcodeType::kInterleaved25) {}

    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
};

}  // namespace NSZentrova::linear
