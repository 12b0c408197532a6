/*
 * Turns the bits of a GS1 general-purpose field into an element string. A loop takes one code at a
 * time off the front of the bits: the current mode picks the decoder, and the code it returns
 * gives the characters, the number of bits to drop and the next mode. Composite data first goes
 * through its method bits, which can put a packed date and a lot number ahead of the field. No
 * state is kept between calls.
 */
#include "linear/databar/general_purpose.h"

#include <string_view>

namespace NSZentrova::databar {
namespace {

// kInvalid occurs only as the mode after a code; DecodeCodes gives up before it could become the
// current one.
enum class Mode { kNumeric, kAlphanumeric, kIso646, kInvalid };

// One code of the field: how long it is, what it stands for (0 for nothing) and the mode that follows it.
struct Code {
    int length;
    Mode next;
    char first = 0;
    char second = 0;
};

constexpr char kSymbolSeparator = '^';

char Offset(char base, int offset) { return static_cast<char>(base + offset); }

char DigitOrFnc1(int value) { return value < 10 ? Offset('0', value) : kGroupSeparator; }

Code DecodeNumeric(BitSpan bits) {
    constexpr int kPairLength = 7;
    const int head = GetIntFromBitStream(bits, 0, 4);
    if (head == 0) return {4, Mode::kAlphanumeric};
    if (bits.size() < kPairLength) return {4, Mode::kNumeric, DigitOrFnc1(head - 1)};  // a last, unpaired digit
    // The head is not 0 here, so the seven bits are at least 8 and the pair runs from 0 to 119. It
    // is two base-11 digits, with 10 for FNC1: 0010101 is 21, less 8 is 13, which gives 1 and 2.
    const int pair = GetIntFromBitStream(bits, 0, kPairLength) - 8;
    return {kPairLength, Mode::kNumeric, DigitOrFnc1(pair / 11), DigitOrFnc1(pair % 11)};
}

// The codes that begin with a 0 bit mean the same in both character modes.
Code DecodeLatchOrDigit(BitSpan bits, Mode mode) {
    // Callers have seen the leading 0, so this is at most 15, and 5 to 14 are the digits 0 to 9.
    // Below 4, only the three 0 bits belong to the latch; the other two already start the next
    // code.
    const int value = GetIntFromBitStream(bits, 0, 5);
    if (value < 4) return {3, Mode::kNumeric};
    if (value == 4) return {5, mode == Mode::kIso646 ? Mode::kAlphanumeric : Mode::kIso646};
    if (value == 15) return {5, Mode::kNumeric, kGroupSeparator};
    return {5, mode, Offset('0', value - 5)};
}

Code DecodeAlphaNumeric(BitSpan bits) {
    constexpr std::string_view kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ*,-./";
    const int value = GetIntFromBitStream(bits, 0, 6);
    if (value < 32) return DecodeLatchOrDigit(bits, Mode::kAlphanumeric);
    if (value == 63) return {6, Mode::kNumeric, kSymbolSeparator};
    return {6, Mode::kAlphanumeric, kCharacters[value - 32]};
}

Code DecodeISO646(BitSpan bits) {
    constexpr std::string_view kPunctuation = "!\"%&'()*+,-./:;<=>?_ ";
    const int letter = GetIntFromBitStream(bits, 0, 7);
    if (letter < 64) return DecodeLatchOrDigit(bits, Mode::kIso646);
    if (letter < 90) return {7, Mode::kIso646, Offset('A', letter - 64)};
    if (letter < 116) return {7, Mode::kIso646, Offset('a', letter - 90)};
    // Seven bits of 116 or more begin an eight-bit code, which is then at least 232. The 21 marks
    // take 232 to 252.
    const int value = GetIntFromBitStream(bits, 0, 8);
    if (value < 253) return {8, Mode::kIso646, kPunctuation[value - 232]};
    return {8, value == 253 ? Mode::kNumeric : Mode::kInvalid, kSymbolSeparator};
}

Code DecodeNext(BitSpan bits, Mode mode) {
    if (mode == Mode::kNumeric) return DecodeNumeric(bits);
    return mode == Mode::kAlphanumeric ? DecodeAlphaNumeric(bits) : DecodeISO646(bits);
}

std::optional<std::string> DecodeCodes(BitSpan bits, bool fnc1LatchesToNumeric) {
    std::string characters;
    for (Mode mode = Mode::kNumeric;;) {
        const Code code = DecodeNext(bits, mode);
        // This must come before the test for an invalid code. Bits past the end read as 0, so
        // seven last 1 bits in ISO 646 mode look like 254, though they are only a code cut short.
        if (code.length > std::ssize(bits)) break;  // padding is cut off wherever the symbol ends
        if (code.next == Mode::kInvalid) return std::nullopt;
        if (code.first) characters += code.first;
        if (code.second) characters += code.second;
        bits = bits.subspan(code.length);
        if (fnc1LatchesToNumeric || code.first != kGroupSeparator) mode = code.next;
    }
    // With nothing but separators the search gives npos, and one more wraps to 0, which clears the
    // string.
    characters.erase(characters.find_last_not_of(kGroupSeparator) + 1);
    return characters;
}

bool SeparatorsPrecedeAis(std::string_view elements) {
    constexpr size_t kShortestAi = 2;
    // Two digits must follow each separator: with one at 5, a non-digit at 7 fails and one at 8
    // passes. Digits up to the end give npos, which passes.
    for (size_t at = 0; at < elements.size(); ++at)
        if (elements[at] == kGroupSeparator && elements.find_first_not_of("0123456789", at + 1) <= at + kShortestAi)
            return false;
    return true;
}

// The date method: an optional AI (11) or (17), then a lot number without its AI (10). A leading FNC1 says that there
// is no lot number.
std::optional<std::string> DecodeDateAndLot(BitSpan bits) {
    constexpr int kDateLength = 16;
    constexpr int kNoDate = 0b11;
    if (bits.size() <= kDateLength) return std::nullopt;

    std::string date;
    // The last day of year 99 packs to 99 * 384 + 11 * 32 + 31 = 38399, below 49152, so a real
    // date never begins with 11.
    if (GetIntFromBitStream(bits, 0, 2) != kNoDate)
        date = (bits[kDateLength] ? "17" : "11") + DecodeDate(GetIntFromBitStream(bits, 0, kDateLength));
    const auto rest = DecodeGeneralPurposeData(bits.subspan(date.empty() ? 2 : kDateLength + 1));
    if (!rest) return std::nullopt;
    if (rest->empty()) return date;
    // A field of ABC becomes 10ABC after the date, while FNC1 and 21X become just 21X.
    return rest->front() == kGroupSeparator ? date + rest->substr(1) : date + "10" + *rest;
}

}  // namespace

int GetIntFromBitStream(BitSpan bits, int position, int count) {
    int value = 0;
    for (int i = position; i < position + count; ++i) value = value << 1 | (i < std::ssize(bits) ? bits[i] : 0);
    return value;
}

std::string ZeroPadded(int value, int width) {
    std::string digits = std::to_string(value);
    if (std::ssize(digits) < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// The year counts 384, the month from 0 counts 32 and the day 1: 10065 is 26 * 384 + 2 * 32 + 17,
// hence 260317.
std::string DecodeDate(int packed) {
    constexpr int kMonth = 32;
    constexpr int kYear = 12 * kMonth;
    return ZeroPadded(packed / kYear, 2) + ZeroPadded(packed % kYear / kMonth + 1, 2) + ZeroPadded(packed % kMonth, 2);
}

// Some encoders stay in a character mode after FNC1, where the standard returns to numeric mode. Read by the standard,
// their next AI comes out as rubbish.
std::optional<std::string> DecodeGeneralPurposeData(BitSpan bits) {
    auto standard = DecodeCodes(bits, true);
    if (standard && SeparatorsPrecedeAis(*standard)) return standard;
    // The second reading wins only if its own separators hold up. Otherwise the first stands, even
    // if it is none.
    auto unlatched = DecodeCodes(bits, false);
    return unlatched && SeparatorsPrecedeAis(*unlatched) ? unlatched : standard;
}

std::optional<std::string> DecodeCompositeData(BitSpan bits) {
    if (bits.size() < 2 || (bits[0] && bits[1])) return std::nullopt;
    auto characters = bits[0] ? DecodeDateAndLot(bits.subspan(2)) : DecodeGeneralPurposeData(bits.subspan(1));
    if (characters && characters->empty()) return std::nullopt;
    return characters;
}

}  // namespace NSZentrova::databar
