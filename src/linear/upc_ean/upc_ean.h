// EAN-13, UPC-A, EAN-8, UPC-E and UPC-E1, each with an optional add-on of two or five digits.
#pragma once

#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

class UpcEan : public OnedBase {
public:
    explicit UpcEan(const ScanContext& context);

    void CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const override;
    Match CheckStart(RunCursor runs, const MatchQuery& query) const override;
    Match CheckStop(RunCursor runs, const MatchQuery& query) const override;
    // Looks for the kind of character that the query names, if a symbol can have one at that position.
    Match CheckCharacter(RunCursor runs, const MatchQuery& query) const override;
    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;
    bool ShouldCancel(std::span<const int> values) const override;
    bool IsStopExpectedAtPosition(int position) const override;

    // The twelve digits that the eight of a UPC-E stand for; none for any other text.
    static std::optional<std::string> UpceToUpca(std::string_view upce);
    // The result for all digits of a symbol without its add-on (eight for a UPC-E), in the form that the settings ask
    // for. None when the type is disabled or the check digit is wrong.
    static DecodedSymbol FromDigits(BarcodeType type, std::string digits, const Config& config);

private:
    bool StandsApartFromAnEan13(const SymbolCandidate& candidate, size_t end) const;
};

}  // namespace NSZentrova::linear
