/*
 * Turns a symbol's corrected data codewords into a result by reading them as one run of bits,
 * segment after segment. A loop reads a mode indicator, hands the segment to the decoder for that
 * mode and goes on until a terminator or the end of the data. The decoders share one read
 * position, so each must take its fields in exact order. Segments that carry no characters, such
 * as ECI and FNC1, only set state that later segments and the final result use. One invalid
 * segment discards the whole symbol.
 */
#include "matrix/qr/bit_stream.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/bits.h"
#include "foundation/eci.h"
#include "foundation/text.h"

namespace NSZentrova::qr {
namespace {

// By their mode indicator in a standard symbol.
enum class QRMode : uint32_t {
    kTerminator = 0,
    kNumeric = 1,
    kAlphanumeric = 2,
    kStructuredAppend = 3,
    kByte = 4,
    kFnc1FirstPosition = 5,
    kEci = 7,
    kKanji = 8,
    kFnc1SecondPosition = 9,
    kHanzi = 13,
};

constexpr int kModeBits = 4;
constexpr uint32_t kGb2312Subset = 1;
// A character's position is its value in alphanumeric segments. The first ten also serve numeric
// segments.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// Version 12 gives range 1, so a byte count takes 16 bits; M3 gives range 5, so it takes 4. A
// width of 0 marks a mode which that version lacks.
int CharacterCountBits(QRMode mode, const Version& version) {
    // For versions 1-9, 10-26 and 27-40, then M1 to M4.
    using Widths = std::array<int, 7>;
    const int number = version.versionNumber;
    const size_t range = version.IsMicro() ? 3 + number - kVersionM1 : (number >= 10) + (number >= 27);
    switch (mode) {
        case QRMode::kNumeric: return Widths{10, 12, 14, 3, 4, 5, 6}[range];
        case QRMode::kAlphanumeric: return Widths{9, 11, 13, 0, 3, 4, 5}[range];
        case QRMode::kByte: return Widths{8, 16, 16, 0, 0, 4, 5}[range];
        default: return Widths{8, 10, 12, 0, 0, 3, 4}[range];
    }
}

// After FNC1, "%" stands for the group separator and "%%" for a percent sign.
std::string UnescapePercent(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i).starts_with("%%"))
            plain += text[i++];
        else
            plain += text[i] == '%' ? kGroupSeparator : text[i];
    }
    return plain;
}

// The two offsets step over lead bytes 0xA0 to 0xDF, which Shift JIS does not use for double-byte
// characters. Value 5948 splits into 0x1EBC and gives 0x9FFC; value 5952 splits into 0x1F00 and
// gives 0xE040.
uint32_t ShiftJisCode(uint32_t value) {
    const uint32_t code = (value / 0xC0) << 8 | value % 0xC0;
    return code + (code < 0x1F00 ? 0x8140 : 0xC140);
}

// Same scheme with 0x60 trail values per lead byte. Value 957 gives 0xAAFE and value 960 gives
// 0xB0A1, so the unused rows between them take no codes.
uint32_t Gb2312Code(uint32_t value) {
    const uint32_t code = (value / 0x60) << 8 | value % 0x60;
    return code + (code < 0x0A00 ? 0xA1A1 : 0xA6A1);
}

int CountDataBits(std::span<const uint8_t> codewords, const Version& version) {
    // Three codewords with a half one make 20 bits, not 24. The clamp keeps an empty span from
    // giving a negative count.
    return std::max(0, static_cast<int>(8 * codewords.size()) - (version.HasHalfCodeword() ? 4 : 0));
}

// Each step returns false when the data are invalid or run out.
class BitStreamParser {
public:
    BitStreamParser(std::span<const uint8_t> codewords, const Version& version, std::string_view characterSet)
        : bits_(codewords, CountDataBits(codewords, version)), version_(version), forcedCharacterSet_(characterSet) {}

    std::optional<BaseResult> Decode() {
        for (QRMode mode = ReadMode(); mode != QRMode::kTerminator; mode = ReadMode())
            if (!DecodeSegment(mode)) return std::nullopt;
        // Segments that only set state leave no text, and such a symbol counts as undecoded.
        if (text_.empty()) return std::nullopt;
        return MakeResult();
    }

private:
    struct Sequence {
        uint32_t index;
        uint32_t size;
        uint32_t parity;
    };

    QRMode ReadMode() {
        // The terminator may be cut short or absent when the data fill the symbol. No Micro QR
        // segment fits in so few bits either.
        if (bits_.AvailableBits() < kModeBits) return QRMode::kTerminator;
        // Unassigned indicators such as 6 pass through the cast and are refused by DecodeSegment.
        return version_.IsMicro() ? ReadMicroMode() : static_cast<QRMode>(bits_.ReadBits(kModeBits));
    }

    // The terminator of a Micro QR symbol is a numeric segment of no digits, or as much of one as fits.
    QRMode ReadMicroMode() {
        constexpr std::array kModes{QRMode::kNumeric, QRMode::kAlphanumeric, QRMode::kByte, QRMode::kKanji};
        const int modeBits = version_.versionNumber - kVersionM1;
        const int terminatorBits = modeBits + CharacterCountBits(QRMode::kNumeric, version_);
        // All zeros at the very start are read as a numeric segment rather than as the end.
        const bool isFirst = bits_.ByteOffset() == 0 && bits_.BitOffset() == 0;
        if (bits_.AvailableBits() < terminatorBits || (!isFirst && bits_.PreviewBits(terminatorBits) == 0))
            return QRMode::kTerminator;
        const uint32_t indicator = bits_.ReadBits(modeBits);
        // M4 has three mode bits, so indicators 4 to 7 can occur; they end the data.
        return indicator < kModes.size() ? kModes[indicator] : QRMode::kTerminator;
    }

    bool DecodeSegment(QRMode mode) {
        switch (mode) {
            case QRMode::kFnc1FirstPosition: fnc1_ = true; return true;
            case QRMode::kFnc1SecondPosition: fnc1_ = true; return DecodeApplicationIndicator();
            case QRMode::kStructuredAppend: return DecodeSequence();
            case QRMode::kEci: return DecodeEci();
            case QRMode::kHanzi: return DecodeHanzi();
            case QRMode::kNumeric:
            case QRMode::kAlphanumeric:
            case QRMode::kByte:
            case QRMode::kKanji: return DecodeCharacters(mode);
            default: return false;
        }
    }

    bool DecodeCharacters(QRMode mode) {
        const uint32_t count = bits_.ReadBits(CharacterCountBits(mode, version_));
        if (count == Bits::kUnderrun) {  // no room for a segment: what is left is padding
            // Using up the rest makes the next ReadMode report the terminator.
            bits_.ReadBits(bits_.AvailableBits());
            return true;
        }
        switch (mode) {
            case QRMode::kNumeric: return DecodeNumeric(count);
            case QRMode::kAlphanumeric: return DecodeAlphanumeric(count);
            case QRMode::kByte: return DecodeBytes(count);
            default: return DecodeDoubleBytes(count, ShiftJisCode, StringUtils::SHIFT_JIS);
        }
    }

    // Two digits or one letter, which lead the text.
    bool DecodeApplicationIndicator() {
        constexpr uint32_t kLetterOffset = 100;
        const uint32_t value = bits_.ReadBits(8);
        // Wraps around for values below 100, so it may be used only after the test for digits.
        // Value 37 gives "37" and 165 gives "A".
        const uint32_t letter = value - kLetterOffset;
        if (value < kLetterOffset)
            text_ += {kAlphabet[value / 10], kAlphabet[value % 10]};
        else if ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))
            text_ += static_cast<char>(letter);
        else
            return false;
        return true;
    }

    bool DecodeSequence() {
        if (bits_.AvailableBits() < 16) return false;
        // Braced initialisers are evaluated from left to right, which keeps the reads in field
        // order. The size is stored less one: 3 means four symbols.
        sequence_ = Sequence{.index = bits_.ReadBits(4), .size = bits_.ReadBits(4) + 1, .parity = bits_.ReadBits(8)};
        return true;
    }

    // The number of leading ones tells how many more bytes the value takes.
    bool DecodeEci() {
        // A prefix of 0 announces 7 bits, 10 announces 14 and 110 announces 21; three ones are
        // invalid.
        for (const int valueBits : {7, 14, 21}) {
            if (bits_.ReadBits(1) != 0) continue;
            eci_ = ECICharacterSet::ByValue(static_cast<int>(bits_.ReadBits(valueBits)));
            return eci_.has_value();
        }
        return false;
    }

    // Characters packed as base-`radix` numbers, as many as `groupBits` has entries at a time and fewer at the end.
    std::optional<std::string> ReadGroups(size_t count, uint32_t radix, std::span<const int> groupBits) {
        std::string characters(count, '\0');
        for (size_t first = 0; first < count; first += groupBits.size()) {
            const size_t length = std::min(groupBits.size(), count - first);
            uint32_t value = bits_.ReadBits(groupBits[length - 1]);
            for (size_t i = length; i-- > 0; value /= radix) characters[first + i] = kAlphabet[value % radix];
            if (value != 0) return std::nullopt;
        }
        return characters;
    }

    bool DecodeNumeric(size_t count) {
        const auto digits = ReadGroups(count, 10, std::array{4, 7, 10});
        if (digits) Append(*digits, StringUtils::ASCII);
        return digits.has_value();
    }

    bool DecodeAlphanumeric(size_t count) {
        const auto characters = ReadGroups(count, kAlphabet.size(), std::array{6, 11});
        if (characters) Append(fnc1_ ? UnescapePercent(*characters) : *characters, StringUtils::ASCII);
        return characters.has_value();
    }

    bool DecodeBytes(size_t count) {
        if (!HasBits(8 * count)) return false;
        std::string bytes(count, '\0');
        for (char& byte : bytes) byte = static_cast<char>(bits_.ReadBits(8));
        // An ECI stays in force for all later byte segments until another replaces it.
        charsetName_ = eci_ ? eci_->Name() : StringUtils::GuessEncoding(AsBytes(bytes));
        if (forcedCharacterSet_ == "BINARY")
            text_ += bytes;
        else
            Append(bytes, charsetName_);
        return true;
    }

    bool DecodeHanzi() {
        const uint32_t subset = bits_.ReadBits(4);
        const uint32_t count = bits_.ReadBits(CharacterCountBits(QRMode::kHanzi, version_));
        return subset != kGb2312Subset || DecodeDoubleBytes(count, Gb2312Code, StringUtils::GB2312);
    }

    bool DecodeDoubleBytes(size_t count, uint32_t (*codeOf)(uint32_t), std::string_view characterSet) {
        constexpr int kBitsPerCharacter = 13;
        // The product is taken in 64 bits so that no 32-bit count can wrap and pass the check.
        if (!HasBits(kBitsPerCharacter * static_cast<uint64_t>(count))) return false;
        std::string bytes;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t code = codeOf(bits_.ReadBits(kBitsPerCharacter));
            bytes += {static_cast<char>(code >> 8), static_cast<char>(code)};
        }
        Append(bytes, characterSet);
        return true;
    }

    bool HasBits(uint64_t count) const { return count <= static_cast<uint64_t>(bits_.AvailableBits()); }

    void Append(std::string_view bytes, std::string_view characterSet) {
        // Parity is taken over the bytes before conversion, since UTF-8 output would change it.
        for (const uint8_t byte : AsBytes(bytes)) codeParity_ ^= byte;
        text_ += ZentrovaResult::binaryToTextual(AsBytes(bytes),
                                                 forcedCharacterSet_.empty() ? characterSet : forcedCharacterSet_);
    }

    BaseResult MakeResult() const {
        BaseResult result;
        result.SetType(version_.IsMicro() ? BarcodeType::kQRMicro : BarcodeType::kQR);
        result.binaryData.assign(text_.begin(), text_.end());
        result.textualData = Utf8OrLatin1(result.binaryData);
        result.gs1 = fnc1_;
        if (fnc1_) result.extra["gs1"] = "1";
        // A sequence of one symbol is reported as an ordinary symbol.
        if (sequence_ && sequence_->size > 1) {
            result.extra["sequence_index"] = std::to_string(sequence_->index);
            result.extra["sequence_size"] = std::to_string(sequence_->size);
            result.extra["sequence_parity"] = std::to_string(sequence_->parity);
            result.extra["code_parity"] = std::to_string(codeParity_);
        }
        // Stays empty when the symbol has neither an ECI nor a byte segment.
        const std::string_view characterSet = eci_ ? eci_->Name() : charsetName_;
        if (!characterSet.empty()) result.extra["character_set"] = characterSet;
        if (!version_.IsMicro()) result.characterSet = characterSet;
        return result;
    }

    Bits bits_;
    const Version& version_;
    std::string_view forcedCharacterSet_;
    std::string text_;
    std::optional<ECICharacterSet> eci_;
    std::string_view charsetName_;  // of the last byte segment
    std::optional<Sequence> sequence_;
    int codeParity_ = 0;
    bool fnc1_ = false;
};

}  // namespace

std::optional<BaseResult> ParseBitStream(std::span<const uint8_t> codewords, const Version& version,
                                         std::string_view characterSet) {
    // A new parser for each call keeps state from leaking between symbols. It holds references to
    // the arguments and is gone before they are.
    return BitStreamParser(codewords, version, characterSet).Decode();
}

}  // namespace NSZentrova::qr
