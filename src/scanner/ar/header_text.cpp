#include "scanner/ar/header_text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace NSZentrova::scanner {
namespace {

// A regular expression in which \w and \s have their Unicode meaning.
class Pattern {
public:
    explicit Pattern(std::string_view source) {
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        code_.reset(pcre2_compile(Units(source), source.size(), PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error,
                                  &errorOffset, nullptr));
    }

    // Replaces each match, which must not be empty, by replacement(group), where group(n) gives the text of group n.
    template <class Replacement>
    std::string ReplaceAll(std::string_view text, Replacement replacement) const {
        const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
            pcre2_match_data_create_from_pattern(code_.get(), nullptr), pcre2_match_data_free);
        const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(match.get());
        const auto group = [&](std::size_t n) {
            return std::string(
                bounds[2 * n] == PCRE2_UNSET ? "" : text.substr(bounds[2 * n], bounds[2 * n + 1] - bounds[2 * n]));
        };
        std::string result;
        std::size_t done = 0;
        while (pcre2_match(code_.get(), Units(text), text.size(), done, 0, match.get(), nullptr) > 0) {
            result.append(text.substr(done, bounds[0] - done)).append(replacement(group));
            done = bounds[1];
        }
        return result.append(text.substr(done));
    }

private:
    static PCRE2_SPTR Units(std::string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.data()); }

    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code_{nullptr, pcre2_code_free};
};

std::string ValueOfToken(const ZVDecoderResult& result, const std::string& name) {
    if (name == "barcode_text") return result.textualData().value_or("");
    if (name == "barcode_type") return result.barcodeTypeName();
    return result.getStringForKey(name).value_or("");
}

}  // namespace

std::string formatHeaderText(const ZVDecoderResult& result, std::string_view format) {
    static const Pattern kLabelledToken(R"(([\w\s]++:\s*+)?\[(\w+)\])");
    static const Pattern kTwoSpaces("  ");
    static const Pattern kSpaceAtEitherEnd(R"(^\s+|(?<!\s)\s++\z)");

    std::string text = kLabelledToken.ReplaceAll(format, [&](const auto& group) {
        const std::string value = ValueOfToken(result, group(2));
        return value.empty() ? value : group(1) + value;
    });
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    text = kTwoSpaces.ReplaceAll(text, [](const auto& /*group*/) { return " "; });
    return kSpaceAtEitherEnd.ReplaceAll(text, [](const auto& /*group*/) { return ""; });
}

}  // namespace NSZentrova::scanner
