#include "matrix/aztec/bit_stream.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/eci.h"
#include "foundation/text.h"

namespace NSZentrova::aztec {
namespace {

enum class Table { kUpper, kLower, kMixed, kDigit, kPunct, kBinary };

// A code that moves to another table: for good when it latches, else for one code.
struct Control {
    Table from;
    uint32_t code;
    Table to;
    bool latches;
};

using enum Table;
constexpr bool kLatch = true;
constexpr bool kShift = false;
// clang-format off
constexpr auto kControls = std::to_array<Control>({
    {kUpper, 0, kPunct, kShift},  {kUpper, 28, kLower, kLatch}, {kUpper, 29, kMixed, kLatch},
    {kUpper, 30, kDigit, kLatch}, {kUpper, 31, kBinary, kShift},
    {kLower, 0, kPunct, kShift},  {kLower, 28, kUpper, kShift}, {kLower, 29, kMixed, kLatch},
    {kLower, 30, kDigit, kLatch}, {kLower, 31, kBinary, kShift},
    {kMixed, 0, kPunct, kShift},  {kMixed, 28, kLower, kLatch}, {kMixed, 29, kUpper, kLatch},
    {kMixed, 30, kPunct, kLatch}, {kMixed, 31, kBinary, kShift},
    {kDigit, 0, kPunct, kShift},  {kDigit, 14, kUpper, kLatch}, {kDigit, 15, kUpper, kShift},
    {kPunct, 31, kUpper, kLatch},
});
// clang-format on

const Control* FindControl(Table table, uint32_t code) {
    const auto* found = std::find_if(kControls.begin(), kControls.end(),
                                     [&](const Control& c) { return c.from == table && c.code == code; });
    return found == kControls.end() ? nullptr : found;
}

// What a code stands for when it is neither a control nor the flag.
std::string_view GetCharacter(Table table, uint32_t code) {
    constexpr std::array<std::string_view, 5> kFromCodeOne{
        " ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        " abcdefghijklmnopqrstuvwxyz",
        " \1\2\3\4\5\6\a\b\t\n\v\f\r\x1B\x1C\x1D\x1E\x1F@\\^_`|~\x7F",
        " 0123456789,.",
        "\r    !\"#$%&'()*+,-./:;<=>?[]{}",
    };
    constexpr std::array<std::string_view, 4> kPunctPairsFromCodeTwo{"\r\n", ". ", ", ", ": "};
    if (table == kPunct && code >= 2 && code < 2 + kPunctPairsFromCodeTwo.size())
        return kPunctPairsFromCodeTwo[code - 2];
    return kFromCodeOne[static_cast<size_t>(table)].substr(code - 1, 1);
}

// Each step returns false at the end of the data.
class BitStreamParser {
public:
    explicit BitStreamParser(Bits bits) : bits_(bits) {}

    std::optional<BaseResult> Decode(std::string_view characterSet) && {
        if (!SkipStructuredAppendHeader()) return std::nullopt;
        while (table_ == kBinary ? DecodeBinaryRun() : DecodeCode()) {
        }
        if (invalid_) return std::nullopt;
        result_.textualData = eci_.Text(result_.binaryData, characterSet, characterSet);
        if (result_.gs1) result_.extra["gs1"] = "1";
        return std::move(result_);
    }

private:
    // A symbol of a sequence opens with M/L U/L, which no encoder writes otherwise, and then upper-case text: an
    // optional message identity between spaces, and the letters of its position and of the number of symbols.
    bool SkipStructuredAppendHeader() {
        constexpr uint32_t kMixedThenUpperLatch = 29 << 5 | 29;
        if (bits_.PreviewBits(10) != kMixedThenUpperLatch) return true;
        bits_.ReadBits(10);
        const auto& header = result_.binaryData;
        const auto isComplete = [&] {
            const bool hasIdentity = !header.empty() && header.front() == ' ';
            const auto end = hasIdentity ? std::find(header.begin() + 1, header.end(), ' ') : header.begin();
            return end != header.end() && header.end() - end >= (hasIdentity ? 3 : 2);
        };
        while (!isComplete())
            if (table_ == kBinary || !DecodeCode() || invalid_) return false;
        const auto isLetter = [](uint8_t c) { return c >= 'A' && c <= 'Z'; };
        const uint8_t position = header[header.size() - 2];
        const uint8_t count = header.back();
        const bool valid = isLetter(position) && isLetter(count) && position <= count;
        result_.binaryData.clear();
        return valid;
    }

    bool DecodeCode() {
        const uint32_t code = bits_.ReadBits(table_ == kDigit ? 4 : 5);
        if (code == Bits::kUnderrun) return false;
        if (const Control* control = FindControl(table_, code)) {
            latched_ = control->latches ? control->to : table_;
            table_ = control->to;
            return true;
        }
        const Table table = std::exchange(table_, latched_);
        if (code == 0) return DecodeFlag();
        for (const char character : GetCharacter(table, code)) result_.binaryData.push_back(character);
        return true;
    }

    // FLG(0) is FNC1, FLG(1) to FLG(6) are followed by that many digits of an ECI number, and FLG(7) is reserved.
    bool DecodeFlag() {
        constexpr uint32_t kMaxEciDigits = 6;
        const uint32_t digits = bits_.ReadBits(3);
        if (digits == Bits::kUnderrun) return false;
        if (digits > kMaxEciDigits) return Invalid();
        if (digits > 0) return DecodeEci(static_cast<int>(digits));
        if (result_.binaryData.empty())
            result_.gs1 = true;
        else
            result_.binaryData.push_back(kGroupSeparator);
        return true;
    }

    // The digits are codes of the digit table, in which 2 stands for 0. A number that selects no character set names
    // some other reading of the bytes, which are kept as they are, their text read on in the set before it.
    bool DecodeEci(int digits) {
        int number = 0;
        for (int i = 0; i < digits; ++i) {
            const uint32_t code = bits_.ReadBits(4);
            if (code == Bits::kUnderrun) return false;
            if (code < 2 || code > 11) return Invalid();
            number = number * 10 + static_cast<int>(code) - 2;
        }
        if (const auto set = ECICharacterSet::ByValue(number)) eci_.Change(result_.binaryData.size(), *set);
        return true;
    }

    // Ends the data, and the symbol is not read.
    bool Invalid() {
        invalid_ = true;
        return false;
    }

    bool DecodeBinaryRun() {
        constexpr uint32_t kLongestShortRun = 31;
        table_ = latched_;
        uint32_t length = bits_.ReadBits(5);
        if (length == 0) {
            if (bits_.AvailableBits() < 11) return false;
            length = bits_.ReadBits(11) + kLongestShortRun;
        }
        for (; length > 0 && bits_.AvailableBits() >= 8; --length) result_.binaryData.push_back(bits_.ReadBits(8));
        return length == 0;
    }

    Bits bits_;
    Table table_ = kUpper;    // of the next code
    Table latched_ = kUpper;  // to which a shift returns
    BaseResult result_;
    EciRuns eci_;
    bool invalid_ = false;
};

}  // namespace

std::optional<BaseResult> ParseBitStream(Bits bits, std::string_view characterSet) {
    return BitStreamParser(bits).Decode(characterSet);
}

}  // namespace NSZentrova::aztec
