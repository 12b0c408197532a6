/*
 * Turns a reading of 65 bar states into tracking and routing digits. The bars set bits in ten
 * characters, a table built at compile time maps each character to a codeword, and the codewords
 * are folded into one large number. Ten bits of the frame check come from which characters are
 * complemented, the eleventh from the range of the first codeword. The check has to be compared
 * before digits are taken, because taking digits divides the number down in place. A step that
 * fails ends the decoding with no result.
 */
#include "linear/postal/intelligent_mail.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "linear/postal/measured_tables.h"

namespace NSZentrova::linear::PostalIMB {
namespace {

// A bar gives two bits, one for each side it can reach, so 65 bars give 130 bits: ten characters
// of 13.
constexpr int kBars = 65;
constexpr int kCharacters = 10;
constexpr int kCharacterBits = 13;
constexpr int kAllBits = (1 << kCharacterBits) - 1;
// There are 1287 ways to set five of 13 bits and 78 ways to set two, together 1365.
constexpr int kCodewords = 1365;
constexpr int kFirstCodewords = 659;  // values of codeword A; the frame check's top bit adds as many again
constexpr int kLastCodewords = 636;   // values of codeword J, which is printed doubled

constexpr int Reversed13(int value) {
    int reversed = 0;
    for (int bit = 0; bit < kCharacterBits; ++bit) reversed |= (value >> bit & 1) << (kCharacterBits - 1 - bit);
    return reversed;
}

// The characters of codewords 0 to 1286 have five of their 13 bits set, the rest two. Each character is followed by
// its mirror image; those that are their own mirror image fill the table from the end of their range.
struct CodewordTables {
    std::array<int16_t, kAllBits + 1> codeword{};  // of a character or of its complement; -1 for neither
    std::array<bool, kAllBits + 1> complemented{};
};

constexpr void PlaceCharacters(CodewordTables& tables, int bitCount, int lower, int upper) {
    const auto place = [&](int character, int codeword) {
        // A complement has eight or eleven bits set, so it cannot land on a character with five or
        // two. Values with other bit counts keep -1.
        tables.codeword[character] = tables.codeword[character ^ kAllBits] = static_cast<int16_t>(codeword);
        tables.complemented[character ^ kAllBits] = true;
    };
    for (int value = 0; value <= kAllBits; ++value) {
        if (std::popcount(static_cast<unsigned>(value)) != bitCount) continue;
        const int reversed = Reversed13(value);
        // The smaller of a mirrored pair has already placed both, and placing them again would
        // shift the codewords that follow. With five bits, 31 becomes codeword 0 and its mirror
        // image 7936 becomes codeword 1.
        if (reversed < value) continue;
        if (reversed == value) {
            place(value, upper--);
        } else {
            place(value, lower++);
            place(reversed, lower++);
        }
    }
}

constexpr CodewordTables MakeCodewordTables() {
    CodewordTables tables;
    tables.codeword.fill(-1);
    PlaceCharacters(tables, 5, 0, 1286);
    PlaceCharacters(tables, 2, 1287, kCodewords - 1);
    return tables;
}

constexpr CodewordTables kCodewordTables = MakeCodewordTables();

// The symbol's 102-bit number as ten limbs of 11 bits, the most significant first.
class Number {
public:
    // Works from the lowest limb up and drops a carry out of the top one. The number built from
    // the codewords stays below 2^102, within the 110 bits of the limbs.
    void MultiplyAdd(int factor, int addend) {
        uint32_t carry = static_cast<uint32_t>(addend);
        for (auto limb = limbs_.rbegin(); limb != limbs_.rend(); ++limb) {
            const uint32_t product = *limb * static_cast<uint32_t>(factor) + carry;
            *limb = product & kLimbMask;
            carry = product >> kLimbBits;
        }
    }
    // Long division from the top limb: the quotient replaces the number and the remainder is
    // returned. As the remainder is below the divisor, each new limb still fits 11 bits.
    int DivideBy(int divisor) {
        uint32_t remainder = 0;
        for (uint32_t& limb : limbs_) {
            const uint32_t dividend = remainder << kLimbBits | limb;
            limb = dividend / static_cast<uint32_t>(divisor);
            remainder = dividend % static_cast<uint32_t>(divisor);
        }
        return static_cast<int>(remainder);
    }
    bool IsZero() const {
        return std::ranges::all_of(limbs_, [](uint32_t limb) { return limb == 0; });
    }
    // The number must not be zero.
    void Decrement() {
        for (auto limb = limbs_.rbegin(); limb != limbs_.rend(); ++limb) {
            // A limb that was not zero ends the borrow. A zero limb wraps around, is set to 2047,
            // and the borrow moves on to the next higher limb.
            if ((*limb)-- != 0) return;
            *limb = kLimbMask;
        }
    }

    // The CRC-11 of the number, most significant bit first.
    int FrameCheck() const {
        constexpr uint32_t kGenerator = 0xF35;
        constexpr uint32_t kStart = 0x1F0;  // the 11 set bits of the initial value, after the 8 unused top bits
        uint32_t check = kStart;
        for (const uint32_t limb : limbs_) {
            check ^= limb;
            // The generator includes bit 11, which clears the bit just shifted out, so the check
            // stays within 11 bits without a mask.
            for (int bit = 0; bit < kLimbBits; ++bit) check = (check << 1) ^ ((check & 0x400) != 0 ? kGenerator : 0);
        }
        return static_cast<int>(check & kLimbMask);
    }

private:
    static constexpr int kLimbBits = 11;
    static constexpr uint32_t kLimbMask = (1u << kLimbBits) - 1;
    std::array<uint32_t, 10> limbs_{};
};

std::optional<std::array<int, kCharacters>> CharactersOf(BarReading bars) {
    std::array<int, kCharacters> characters{};
    for (int bar = 0; bar < kBars; ++bar) {
        const BarBits& bits = kIntelligentMailBars[bar];
        const ZVPostalBarType type = bars[bar];
        // A tall bar's side is unknown, so its two bits cannot be told.
        if (type == ZVPostalBarTypeTall) return std::nullopt;
        if (type == ZVPostalBarTypeDescender || type == ZVPostalBarTypeFull)
            characters[bits.descenderCharacter] |= 1 << bits.descenderBit;
        if (type == ZVPostalBarTypeAscender || type == ZVPostalBarTypeFull)
            characters[bits.ascenderCharacter] |= 1 << bits.ascenderBit;
    }
    return characters;
}

// The number and its frame check as printed, from the characters; none for a character or codeword out of range.
std::optional<std::pair<Number, int>> NumberOf(const std::array<int, kCharacters>& characters) {
    std::array<int, kCharacters> codewords{};
    int printedCheck = 0;
    for (int k = 0; k < kCharacters; ++k) {
        codewords[k] = kCodewordTables.codeword[characters[k]];
        if (codewords[k] < 0) return std::nullopt;
        if (kCodewordTables.complemented[characters[k]]) printedCheck |= 1 << k;
    }
    int& first = codewords.front();
    int& last = codewords.back();
    if (first >= 2 * kFirstCodewords || last % 2 != 0 || last >= 2 * kLastCodewords) return std::nullopt;
    last /= 2;
    // A first codeword of 700 stands for 41 with the top check bit set. The offset must come off
    // before the number is built.
    if (first >= kFirstCodewords) {
        first -= kFirstCodewords;
        printedCheck |= 1 << kCharacters;
    }
    Number number;
    // The first codeword is the most significant. The last is added with its own factor, 636,
    // since it has fewer values.
    for (int k = 0; k < kCharacters - 1; ++k) number.MultiplyAdd(kCodewords, codewords[k]);
    number.MultiplyAdd(kLastCodewords, last);
    return std::pair(number, printedCheck);
}

std::string Digits(Number& number, int count) {
    std::string digits(count, '0');
    // Division yields the lowest digit first, so the string is filled from its end and keeps
    // leading zeros.
    for (int k = count - 1; k >= 0; --k) digits[k] = static_cast<char>('0' + number.DivideBy(10));
    return digits;
}

// The routing code is stored as one more than itself, above the room of every shorter routing code.
std::optional<std::string> RoutingCode(Number& number) {
    std::string code;
    for (const int digits : {5, 4, 2}) {
        // A stored 0 means no routing code, 1 means "00000" and 100000 means "99999". For 100001,
        // the first pass takes "00000" and leaves 1, and the second takes "0000", giving nine
        // zeros. Later digits go in front because they are more significant.
        if (number.IsZero()) return code;
        number.Decrement();
        code.insert(0, Digits(number, digits));
    }
    return number.IsZero() ? std::optional(code) : std::nullopt;
}

}  // namespace

std::optional<ZVPostalIMBDecodedInfo> Parse(BarReading bars) {
    if (bars.size() != kBars) return std::nullopt;
    const auto characters = CharactersOf(bars);
    if (!characters) return std::nullopt;
    auto decoded = NumberOf(*characters);
    if (!decoded) return std::nullopt;
    auto& [number, printedCheck] = *decoded;
    if (number.FrameCheck() != printedCheck) return std::nullopt;

    std::string tracking = Digits(number, 18);
    // This digit is taken modulo 5, so it runs from 0 to 4, unlike the other tracking digits.
    tracking.insert(0, 1, static_cast<char>('0' + number.DivideBy(5)));
    tracking.insert(0, 1, static_cast<char>('0' + number.DivideBy(10)));
    const auto routing = RoutingCode(number);
    if (!routing) return std::nullopt;

    ZVPostalIMBDecodedInfo info;
    // A mailer identifier starting with 9 has nine digits and leaves six for the serial number;
    // otherwise the split is six and nine.
    const int mailerLength = tracking[5] == '9' ? 9 : 6;
    info.barcodeId = tracking.substr(0, 2);
    info.serviceType = tracking.substr(2, 3);
    info.mailerId = tracking.substr(5, mailerLength);
    info.serialNumber = tracking.substr(5 + mailerLength);
    info.zip = routing->substr(0, 5);
    // The length test is needed because substr throws when its start lies beyond the end, as with
    // an empty routing code.
    if (routing->size() > 5) info.plus4 = routing->substr(5, 4);
    if (routing->size() > 9) info.deliveryPoint = routing->substr(9, 2);
    info.text = tracking + *routing;
    return info;
}

DecodedSymbol Decode(BarReading bars) {
    const auto info = Parse(bars);
    if (!info) return std::nullopt;
    ZVOnedDetectorResult result{
        .barcodeType = BarcodeType::kPostalIMB, .name = "Intelligent Mail", .bytes = info->text, .text = info->text};
    for (const auto& [key, value] : {std::pair{"barcode_id", &info->barcodeId},
                                     {"service_type", &info->serviceType},
                                     {"serial_num", &info->serialNumber},
                                     {"delivery_pt", &info->deliveryPoint},
                                     {"mailer_id", &info->mailerId},
                                     {"plus4", &info->plus4},
                                     {"zip", &info->zip}})
        if (!value->empty()) result.extras.emplace(key, *value);
    return result;
}

}  // namespace NSZentrova::linear::PostalIMB
