#include "linear/databar/expanded_bit_stream.h"

#include <algorithm>
#include <array>

#include "linear/gtin.h"

namespace NSZentrova::databar {
namespace {

constexpr int kBitsPerCharacter = 12;

// Reads the fixed fields of a method one after another, and remembers whether one was out of range.
class FieldReader {
public:
    explicit FieldReader(BitSpan bits) : bits_(bits) {}

    int Read(int length) {
        const int value = GetIntFromBitStream(bits_, 0, length);
        bits_ = bits_.subspan(std::min<size_t>(length, bits_.size()));
        return value;
    }

    std::string Digits(int length, int width) {
        std::string digits = ZeroPadded(Read(length), width);
        valid_ = valid_ && std::ssize(digits) == width;
        return digits;
    }

    // AI (01): twelve digits after the given first one, and the check digit, which the symbol leaves out.
    std::string Gtin(std::string digits) {
        for (int group = 0; group < 4; ++group) digits += Digits(10, 3);
        return "01" + digits + GtinCheckDigit(digits);
    }

    std::string GeneralPurpose() {
        const auto characters = DecodeGeneralPurposeData(bits_);
        valid_ = valid_ && characters;
        return characters.value_or("");
    }

    bool Valid() const { return valid_; }

private:
    BitSpan bits_;
    bool valid_ = true;
};

enum class Content { kGtinAndData, kData, kKilograms, kPounds, kPrice, kPriceAndCurrency, kWeightAndDate };

struct ExpEncodationField {
    int prefixLength;
    int prefix;
    int minCharacters;
    int maxCharacters;
    Content content;
};

// The last row stands for eight methods, told apart by three more bits.
constexpr std::array<ExpEncodationField, 7> EXP_ENCODATIONS{{
    {1, 0b1, 5, 22, Content::kGtinAndData},
    {2, 0b00, 4, 22, Content::kData},
    {4, 0b0100, 6, 6, Content::kKilograms},
    {4, 0b0101, 6, 6, Content::kPounds},
    {5, 0b01100, 6, 22, Content::kPrice},
    {5, 0b01101, 7, 22, Content::kPriceAndCurrency},
    {4, 0b0111, 8, 8, Content::kWeightAndDate},
}};

std::string DecodePounds(FieldReader& fields) {
    constexpr int kThreeDecimals = 10000;
    const int weight = fields.Read(15);
    return weight < kThreeDecimals ? "3202" + ZeroPadded(weight, 6) : "3203" + ZeroPadded(weight - kThreeDecimals, 6);
}

std::string DecodePrice(FieldReader& fields, bool withCurrency) {
    std::string text = (withCurrency ? "393" : "392") + fields.Digits(2, 1);
    if (withCurrency) text += fields.Digits(10, 3);
    return text + fields.GeneralPurpose();
}

std::string DecodeWeightAndDate(FieldReader& fields) {
    constexpr int kNoDate = 38400;
    const int dateAi = 11 + 2 * fields.Read(2);
    const bool pounds = fields.Read(1);
    std::string text = fields.Gtin("9");
    const std::string weight = fields.Digits(20, 6);  // its first digit is the last of the AI
    text += (pounds ? "320" : "310") + weight.substr(0, 1) + "0" + weight.substr(1);
    const int date = fields.Read(16);
    return date == kNoDate ? text : text + std::to_string(dateAi) + DecodeDate(date);
}

std::string DecodeContent(FieldReader& fields, Content content) {
    if (content == Content::kData) return fields.GeneralPurpose();
    if (content == Content::kWeightAndDate) return DecodeWeightAndDate(fields);

    // The methods for variable measures are for GTINs that begin with 9.
    const std::string gtin = fields.Gtin(content == Content::kGtinAndData ? fields.Digits(4, 1) : "9");
    switch (content) {
        case Content::kKilograms: return gtin + "3103" + fields.Digits(15, 6);
        case Content::kPounds: return gtin + DecodePounds(fields);
        case Content::kPrice: return gtin + DecodePrice(fields, false);
        case Content::kPriceAndCurrency: return gtin + DecodePrice(fields, true);
        default: return gtin + fields.GeneralPurpose();
    }
}

}  // namespace

std::optional<std::string> DecodeBitStream(BitSpan bits) {
    // The prefixes form a complete code, so one of them always matches.
    const ExpEncodationField& method = *std::ranges::find_if(EXP_ENCODATIONS, [&](const ExpEncodationField& field) {
        return GetIntFromBitStream(bits, 1, field.prefixLength) == field.prefix;
    });
    const auto characters = std::ssize(bits) / kBitsPerCharacter + 1;
    if (characters < method.minCharacters || characters > method.maxCharacters) return std::nullopt;

    const int lengthField = method.minCharacters == method.maxCharacters ? 0 : 2;
    FieldReader fields(bits.subspan(1 + method.prefixLength + lengthField));
    std::string text = DecodeContent(fields, method.content);
    if (!fields.Valid() || text.empty()) return std::nullopt;
    return text;
}

}  // namespace NSZentrova::databar
