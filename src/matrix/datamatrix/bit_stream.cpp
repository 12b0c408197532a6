#include "matrix/datamatrix/bit_stream.h"

#include <array>
#include <string>
#include <utility>

#include "foundation/bits.h"
#include "foundation/eci.h"
#include "foundation/text.h"

namespace NSZentrova::datamatrix {
namespace {

// Codewords of the ASCII encodation. Those from 1 to 128 are a character plus one.
constexpr int kPad = 129;
constexpr int kFirstDigitPair = 130;
constexpr int kLatchToC40 = 230;
constexpr int kLatchToBase256 = 231;
constexpr int kFnc1 = 232;
constexpr int kStructuredAppend = 233;
constexpr int kUpperShift = 235;
constexpr int kMacro05 = 236;
constexpr int kMacro06 = 237;
constexpr int kLatchToX12 = 238;
constexpr int kLatchToText = 239;
constexpr int kLatchToEdifact = 240;
constexpr int kEci = 241;
constexpr int kUnlatch = 254;

// C40 and Text differ in which letter case needs a shift. The first three basic values are the shifts.
struct ShiftedSets {
    std::string_view basic;
    std::string_view shift3;
};
// C40's third shift adds 96 to every value, and so reaches beyond ASCII with its last eight.
constexpr int kC40Shift3Offset = 96;
constexpr auto kC40Shift3 = [] {
    std::array<char, 40> set{};
    for (size_t value = 0; value < set.size(); ++value) set[value] = static_cast<char>(value + kC40Shift3Offset);
    return set;
}();
constexpr ShiftedSets kC40{"*** 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", {kC40Shift3.data(), kC40Shift3.size()}};
constexpr ShiftedSets kText{"*** 0123456789abcdefghijklmnopqrstuvwxyz", "`ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~\x7F"};
constexpr std::string_view kShift2 = "!\"#$%&'()*+,-./:;<=>?@[\\]^_";
constexpr size_t kShift2Fnc1 = 27;
constexpr size_t kShift2UpperShift = 30;
constexpr std::string_view kX12 = "\r*> 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Each step returns false when the data are invalid or run out.
class BitStreamParser {
public:
    explicit BitStreamParser(std::span<const uint8_t> codewords) : bits_(codewords) {}

    std::optional<BaseResult> Decode(std::string_view characterSet) {
        while (CodewordsLeft() > 0) {
            const int codeword = ReadCodeword();
            if (codeword == kPad) break;
            if (!DecodeAsciiPart(codeword)) return std::nullopt;
        }
        text_ += trailer_;

        BaseResult result;
        result.SetType(BarcodeType::kDatamatrix);
        result.binaryData.assign(text_.begin(), text_.end());
        result.textualData = eci_.Text(result.binaryData, characterSet, characterSet);
        result.gs1 = gs1_;
        if (gs1_) result.extra["gs1"] = "1";
        return result;
    }

private:
    int CodewordsLeft() const { return bits_.AvailableBits() / 8; }
    int ReadCodeword() { return static_cast<int>(bits_.ReadBits(8)); }

    bool Skip(int codewords) { return bits_.ReadBits(8 * codewords) != Bits::kUnderrun; }

    void Append(size_t character) {
        text_ += static_cast<char>(character + (upperShift_ ? 128 : 0));
        upperShift_ = false;
    }

    bool AppendFrom(std::string_view set, size_t value) {
        if (value >= set.size()) return false;
        Append(set[value]);
        return true;
    }

    // At the start of the data FNC1 announces a format; later it separates fields.
    void AppendFnc1(bool announcesFormat) {
        if (announcesFormat)
            gs1_ = true;
        else
            text_ += gs1_ ? kGroupSeparator : static_cast<char>(kFnc1);
    }

    void AppendMacro(std::string_view format) {
        text_.append("[)>\x1E").append(format) += kGroupSeparator;
        trailer_ += "\x1E\x04";
    }

    bool DecodeAsciiPart(int codeword) {
        // An upper shift waits for a character of ASCII; a latch to another encodation leaves it behind.
        if (IsLatch(codeword)) upperShift_ = false;
        switch (codeword) {
            case 0: return false;
            case kLatchToC40: return DecodeShiftedPart(kC40);
            case kLatchToText: return DecodeShiftedPart(kText);
            case kLatchToX12: return DecodeTriples([this](size_t value) { return AppendFrom(kX12, value); });
            case kLatchToBase256: return DecodeBase256Part();
            case kLatchToEdifact: DecodeEdifactPart(); break;
            case kStructuredAppend: return Skip(3);  // the position in the sequence and two bytes of file identity
            case kEci: return DecodeEciDesignator();
            case kFnc1: AppendFnc1(AnnouncesFormat(text_.size(), gs1_)); break;
            case kUpperShift: upperShift_ = true; break;
            case kMacro05: AppendMacro("05"); break;
            case kMacro06: AppendMacro("06"); break;
            default: AppendAscii(codeword);
        }
        return true;
    }

    static bool IsLatch(int codeword) {
        return codeword == kLatchToC40 || codeword == kLatchToBase256 || codeword == kLatchToX12 ||
               codeword == kLatchToText || codeword == kLatchToEdifact || codeword == kEci;
    }

    // Reader programming and the unassigned codewords stand for nothing.
    void AppendAscii(int codeword) {
        const int pair = codeword - kFirstDigitPair;
        if (codeword < kPad)
            Append(codeword - 1);
        else if (codeword < kLatchToC40)
            text_ += {static_cast<char>('0' + pair / 10), static_cast<char>('0' + pair % 10)};
    }

    // Where an FNC1 marks the data as GS1 instead of separating fields: first, after one byte, or after a prefix of
    // four or five bytes. In data already marked, the last is a separator after a short field.
    static bool AnnouncesFormat(size_t bytesBefore, bool marked) {
        return bytesBefore <= 1 || (!marked && (bytesBefore == 4 || bytesBefore == 5));
    }

    // One to three codewords: the number counts on from the largest that the fewer codewords hold.
    bool DecodeEciDesignator() {
        constexpr int kFirstOfTwo = 128;
        constexpr int kFirstOfThree = 192;
        constexpr int kFirstUnused = 254;
        if (CodewordsLeft() == 0) return false;
        const int first = ReadCodeword();
        int number = 0;
        if (first < kFirstOfTwo) {
            number = first - 1;
        } else if (first < kFirstOfThree) {
            if (CodewordsLeft() < 1) return false;
            number = (first - kFirstOfTwo) * 254 + ReadCodeword() - 1 + 127;
        } else if (first < kFirstUnused) {
            if (CodewordsLeft() < 2) return false;
            const int second = ReadCodeword();
            number = (first - kFirstOfThree) * 64516 + (second - 1) * 254 + ReadCodeword() - 1 + 16383;
        } else {
            return false;
        }
        const auto set = ECICharacterSet::ByValue(number);
        if (set) eci_.Change(text_.size(), *set);
        return set.has_value();
    }

    // C40, Text and X12 pack three base-40 values into two codewords. A single last codeword is ASCII.
    template <typename DecodeValue>
    bool DecodeTriples(DecodeValue decodeValue) {
        while (CodewordsLeft() >= 2) {
            const int first = ReadCodeword();
            if (first == kUnlatch) break;
            const int packed = first * 256 + ReadCodeword() - 1;
            if (packed < 0 || !decodeValue(packed / 1600) || !decodeValue(packed / 40 % 40) ||
                !decodeValue(packed % 40))
                return false;
        }
        return true;
    }

    bool DecodeShiftedPart(const ShiftedSets& sets) {
        size_t shift = 0;
        const bool valid = DecodeTriples([&](size_t value) {
            switch (std::exchange(shift, 0)) {
                case 1: Append(value); return true;
                case 2: return DecodeShift2(value);
                case 3: return AppendFrom(sets.shift3, value);
                default:
                    if (value >= 3) return AppendFrom(sets.basic, value);
                    shift = value + 1;
                    return true;
            }
        });
        upperShift_ = false;  // an encoder may pad the last triple with an upper shift
        return valid;
    }

    bool DecodeShift2(size_t value) {
        if (value == kShift2Fnc1)
            AppendFnc1(text_.empty());
        else if (value == kShift2UpperShift)
            upperShift_ = true;
        else
            return AppendFrom(kShift2, value);
        return true;
    }

    // Four six-bit values to three codewords. One or two last codewords are ASCII.
    void DecodeEdifactPart() {
        constexpr uint32_t kEdifactUnlatch = 31;
        while (CodewordsLeft() > 2) {
            for (int i = 0; i < 4; ++i) {
                const uint32_t value = bits_.ReadBits(6);
                if (value == kEdifactUnlatch) {
                    bits_.ReadBits(bits_.AvailableBits() % 8);
                    return;
                }
                text_ += static_cast<char>(value < 32 ? value + 64 : value);
            }
        }
    }

    // Base 256 codewords are scrambled by their position, counted from 1.
    int ReadUnrandomized() {
        const int position = bits_.ByteOffset() + 1;
        return (ReadCodeword() - (149 * position % 255 + 1)) & 0xFF;
    }

    bool DecodeBase256Part() {
        constexpr int kLongLengthUnit = 250;
        if (CodewordsLeft() == 0) return true;
        int count = ReadUnrandomized();
        if (count == 0)
            count = CodewordsLeft();
        else if (count >= kLongLengthUnit)
            count = kLongLengthUnit * (count - kLongLengthUnit + 1) + ReadUnrandomized();
        if (count > CodewordsLeft()) return false;
        for (int i = 0; i < count; ++i) text_ += static_cast<char>(ReadUnrandomized());
        return true;
    }

    Bits bits_;
    std::string text_;
    std::string trailer_;
    EciRuns eci_;
    bool upperShift_ = false;
    bool gs1_ = false;
};

}  // namespace

std::optional<BaseResult> ParseBitStream(std::span<const uint8_t> codewords, std::string_view characterSet) {
    return BitStreamParser(codewords).Decode(characterSet);
}

}  // namespace NSZentrova::datamatrix
