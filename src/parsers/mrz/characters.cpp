/*
 * Repairs characters that OCR has confused and verifies weighted check digits.
 */
#include "parsers/mrz/characters.h"

#include <optional>

#include "parsers/text.h"

namespace NSZentrova::mrz {
namespace {

// Needs `to` to be at least as long as `from`, as both are read at the same index.
void Translate(std::string& value, std::string_view from, std::string_view to) {
    for (char& c : value)
        if (const size_t index = from.find(c); index != std::string_view::npos) c = to[index];
}

std::optional<int> charValue(char c) {
    if (c == kFiller) return 0;
    if (IsDigit(c)) return c - '0';
    if (IsCapital(c)) return c - 'A' + 10;
    return std::nullopt;
}

}  // namespace

void applyReplacementRules(std::string& value, std::string_view characterSet) {
    if (characterSet == "letters" || characterSet == "letters_or_filler") Translate(value, "01258", "OIZSB");
    // D and G have no way back in the rule for letters.
    if (characterSet == "digits" || characterSet == "digits_or_filler") Translate(value, "OIZSBDG", "0125806");
}

bool validateChecksum(std::string_view value, std::span<const int> weights, std::string_view checkDigit) {
    if (checkDigit.size() != 1 || weights.empty()) return false;
    int sum = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const auto term = charValue(value[i]);
        if (!term) return false;
        // The weights repeat along the value. With 7, 3, 1 the value "520727" gives 35 + 6 + 0 +
        // 49 + 6 + 7 = 103, so its check digit is 3.
        sum += *term * weights[i % weights.size()];
    }
    return charValue(checkDigit[0]) == sum % 10;
}

}  // namespace NSZentrova::mrz
