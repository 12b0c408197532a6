#include "matrix/maxicode/decoder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ecc/reed_solomon.h"
#include "foundation/eci.h"
#include "foundation/text.h"
#include "matrix/maxicode/module_map.h"

namespace NSZentrova::maxicode {
namespace {

constexpr int kPrimaryData = 10;
constexpr int kPrimaryChecks = 10;
constexpr int kSecondaryStart = kPrimaryData + kPrimaryChecks;

// What a codeword means in a code set: a character from 0 to 255, or one of these.
enum Function : int16_t {
    kShiftA = -16,
    kShiftB = -15,
    kShiftC = -14,
    kShiftD = -13,
    kShiftE = -12,
    kTwoShiftA = -11,
    kThreeShiftA = -10,
    kLatchA = -9,
    kLatchB = -8,
    kLock = -7,
    kEci = -6,
    kNumericShift = -5,
    kPad = -4,
};

enum CodeSet { kSetA, kSetB, kSetC, kSetD, kSetE };
using CodeSetTable = std::array<std::array<int16_t, 64>, 5>;

// Codewords `first` to `last` of a set stand for consecutive characters from `character` on.
struct Run {
    CodeSet set;
    int first;
    int last;
    int character;
};

constexpr std::array kRuns{
    Run{kSetA, 0, 0, 13},    Run{kSetA, 1, 26, 65},   Run{kSetA, 28, 30, 28},  Run{kSetA, 32, 32, 32},
    Run{kSetA, 34, 58, 34},  Run{kSetB, 0, 26, 96},   Run{kSetB, 28, 30, 28},  Run{kSetB, 32, 32, 123},
    Run{kSetB, 34, 36, 125}, Run{kSetB, 37, 41, 59},  Run{kSetB, 42, 46, 91},  Run{kSetB, 47, 47, 32},
    Run{kSetB, 48, 48, 44},  Run{kSetB, 49, 50, 46},  Run{kSetB, 51, 51, 58},  Run{kSetB, 52, 52, 64},
    Run{kSetB, 53, 53, 33},  Run{kSetB, 54, 54, 124}, Run{kSetC, 0, 26, 192},  Run{kSetC, 28, 30, 28},
    Run{kSetC, 32, 36, 219}, Run{kSetC, 37, 37, 170}, Run{kSetC, 38, 38, 172}, Run{kSetC, 39, 41, 177},
    Run{kSetC, 42, 42, 181}, Run{kSetC, 43, 44, 185}, Run{kSetC, 45, 47, 188}, Run{kSetC, 48, 57, 128},
    Run{kSetC, 59, 59, 32},  Run{kSetD, 0, 26, 224},  Run{kSetD, 28, 30, 28},  Run{kSetD, 32, 36, 251},
    Run{kSetD, 37, 37, 161}, Run{kSetD, 38, 38, 168}, Run{kSetD, 39, 39, 171}, Run{kSetD, 40, 41, 175},
    Run{kSetD, 42, 42, 180}, Run{kSetD, 43, 44, 183}, Run{kSetD, 45, 45, 187}, Run{kSetD, 46, 46, 191},
    Run{kSetD, 47, 57, 138}, Run{kSetD, 59, 59, 32},  Run{kSetE, 0, 26, 0},    Run{kSetE, 30, 30, 27},
    Run{kSetE, 32, 35, 28},  Run{kSetE, 36, 37, 159}, Run{kSetE, 38, 43, 162}, Run{kSetE, 44, 44, 169},
    Run{kSetE, 45, 46, 173}, Run{kSetE, 47, 47, 182}, Run{kSetE, 48, 57, 149}, Run{kSetE, 59, 59, 32},
};

struct FunctionCode {
    CodeSet set;
    int codeword;
    Function function;
};

constexpr std::array kFunctions{
    FunctionCode{kSetA, 33, kPad},         FunctionCode{kSetA, 59, kShiftB}, FunctionCode{kSetA, 60, kShiftC},
    FunctionCode{kSetA, 61, kShiftD},      FunctionCode{kSetA, 62, kShiftE}, FunctionCode{kSetA, 63, kLatchB},
    FunctionCode{kSetB, 33, kPad},         FunctionCode{kSetB, 55, kPad},    FunctionCode{kSetB, 56, kTwoShiftA},
    FunctionCode{kSetB, 57, kThreeShiftA}, FunctionCode{kSetB, 58, kPad},    FunctionCode{kSetB, 59, kShiftA},
    FunctionCode{kSetB, 60, kShiftC},      FunctionCode{kSetB, 61, kShiftD}, FunctionCode{kSetB, 62, kShiftE},
    FunctionCode{kSetB, 63, kLatchA},      FunctionCode{kSetC, 58, kLatchA}, FunctionCode{kSetC, 60, kLock},
    FunctionCode{kSetC, 61, kShiftD},      FunctionCode{kSetC, 62, kShiftE}, FunctionCode{kSetC, 63, kLatchB},
    FunctionCode{kSetD, 58, kLatchA},      FunctionCode{kSetD, 60, kShiftC}, FunctionCode{kSetD, 61, kLock},
    FunctionCode{kSetD, 62, kShiftE},      FunctionCode{kSetD, 63, kLatchB}, FunctionCode{kSetE, 28, kPad},
    FunctionCode{kSetE, 29, kPad},         FunctionCode{kSetE, 58, kLatchA}, FunctionCode{kSetE, 60, kShiftC},
    FunctionCode{kSetE, 61, kShiftD},      FunctionCode{kSetE, 62, kLock},   FunctionCode{kSetE, 63, kLatchB},
};

// Every set has ECI at 27 and the numeric shift at 31.
constexpr CodeSetTable kCodeSets = [] {
    CodeSetTable sets{};
    for (auto& set : sets) {
        set[27] = kEci;
        set[31] = kNumericShift;
    }
    for (const Run& run : kRuns)
        for (int codeword = run.first; codeword <= run.last; ++codeword)
            sets[run.set][codeword] = static_cast<int16_t>(run.character + codeword - run.first);
    for (const FunctionCode& code : kFunctions) sets[code.set][code.codeword] = code.function;
    return sets;
}();

// Bit b of the primary message, from 1, is bit 5 - (b - 1) % 6 of codeword (b - 1) / 6. Most significant first.
constexpr std::array kCountryBits{53, 54, 43, 44, 45, 46, 47, 48, 37, 38};
constexpr std::array kServiceClassBits{55, 56, 57, 58, 59, 60, 49, 50, 51, 52};
constexpr std::array kPostcodeLengthBits{39, 40, 41, 42, 31, 32};
constexpr std::array kNumericPostcodeBits{33, 34, 35, 36, 25, 26, 27, 28, 29, 30, 19, 20, 21, 22, 23,
                                          24, 13, 14, 15, 16, 17, 18, 7,  8,  9,  10, 11, 12, 1,  2};
constexpr std::array<std::array<int, 6>, 6> kAlphanumericPostcodeBits{{{39, 40, 41, 42, 31, 32},
                                                                       {33, 34, 35, 36, 25, 26},
                                                                       {27, 28, 29, 30, 19, 20},
                                                                       {21, 22, 23, 24, 13, 14},
                                                                       {15, 16, 17, 18, 7, 8},
                                                                       {9, 10, 11, 12, 1, 2}}};

constexpr std::string_view kMessageHeader =
    "[)>\x1e"
    "01\x1d";
constexpr int kYearCharacters = 2;

struct Layout {
    int dataCount;
    int checkCount;
};

// Mode 5 trades data for error correction.
constexpr Layout SecondaryLayout(int mode) { return mode == 5 ? Layout{68, 56} : Layout{84, 40}; }

// Parity 0 takes every codeword of the block, 1 the even ones and 2 the odd ones, counted from `start`. Returns 1 or a
// DecodeError.
int correctErrors(std::span<int> codewords, int start, int dataCount, int ecCount, int parity) {
    const int stride = parity != 0 ? 2 : 1;
    const int size = (dataCount + ecCount) / stride;
    const int checkCount = ecCount / stride;
    if (size < 1 || checkCount < 1) return kInvalidArguments;
    const auto selected = [&](int k) { return parity == 0 || k % 2 == parity - 1; };
    std::vector<int> block;
    for (int k = 0; k < dataCount + ecCount; ++k) {
        if (start + k < 0 || start + k >= std::ssize(codewords)) return kCodewordIndexOutOfRange;
        if (!selected(k)) continue;
        if (std::ssize(block) == size) return kSubsetSizeError;
        block.push_back(codewords[start + k] & 0xFF);
    }
    if (std::ssize(block) != size) return kSubsetSizeError;
    if (!ReedSolomonDecoder(GaloisField::MAXICODE_FIELD_64).Decode(block, checkCount)) return kCorrectionFailed;
    auto corrected = block.begin();
    for (int k = 0; k < dataCount; ++k)
        if (selected(k)) codewords[start + k] = *corrected++ & 63;
    return 1;
}

// A field of the primary message.
template <size_t N>
int64_t FieldOf(std::span<const int> codewords, const std::array<int, N>& bits) {
    int64_t value = 0;
    for (const int bit : bits) value = value << 1 | (codewords[(bit - 1) / 6] >> (5 - (bit - 1) % 6) & 1);
    return value;
}

std::string ZeroPadded(int64_t value, size_t digits) {
    std::string text = std::to_string(value);
    return text.size() < digits ? std::string(digits - text.size(), '0') + text : text;
}

int getPostCode2(std::span<const int> codewords, std::string& out) {
    constexpr int kLongestPostcode = 9;
    const int64_t length = FieldOf(codewords, kPostcodeLengthBits);
    if (length > kLongestPostcode) return kInvalidPostcodeLength;
    out = length == 0 ? "" : ZeroPadded(FieldOf(codewords, kNumericPostcodeBits), length);
    return 0;
}

// Six characters of code set A, without the spaces that fill it up.
int getPostCode3(std::span<const int> codewords, std::string& out) {
    std::string postcode;
    for (const auto& bits : kAlphanumericPostcodeBits) {
        const int character = kCodeSets[kSetA][FieldOf(codewords, bits)];
        if (character < ' ' || character > '~') return kInvalidPostcodeCharacter;
        postcode += static_cast<char>(character);
    }
    out = postcode.substr(0, postcode.find_last_not_of(' ') + 1);
    return 0;
}

// The number of codewords that follow an ECI codeword: its first bits tell how many.
constexpr int EciLength(int first) { return first < 32 ? 1 : (first < 48 ? 2 : (first < 56 ? 3 : 4)); }

// A message as the symbol holds it, and as text.
struct Message {
    std::string bytes;  // the code sets' values, before any character set is applied
    std::string text;   // UTF-8
};

class MessageStream {
public:
    MessageStream(std::span<const int> codewords, int start, int length)
        : codewords_(codewords), start_(start), end_(start + length) {}

    int Decode(Message& out) {
        if (end_ <= start_) {
            out = {};
            return 0;
        }
        std::string bytes;
        if (const int error = SkipStructuredAppend(); error != 0) return error;
        while (next_ < end_) {
            const auto codeword = Take();
            if (!codeword) return kCodewordIndexOutOfRange;
            if (*codeword < 0 || *codeword > 63) return kInternalError;
            if (const int error = Interpret(kCodeSets[current_][*codeword], bytes); error != 0) return error;
        }
        // Without a designator the characters are those of ISO 8859-1.
        out.text = eci_.Text(AsBytes(bytes), "", StringUtils::ISO88591);
        out.bytes = std::move(bytes);
        return 0;
    }

private:
    // A message that opens with a pad is one of a sequence of symbols, and the next codeword tells which.
    int SkipStructuredAppend() {
        const auto first = Take();
        if (!first) return kCodewordIndexOutOfRange;
        if (*first < 0 || *first > 63 || kCodeSets[kSetA][*first] != kPad)
            --next_;
        else if (next_ < end_ && !Take())
            return kCodewordIndexOutOfRange;
        return 0;
    }

    std::optional<int> Take() {
        if (next_ < 0 || next_ >= std::ssize(codewords_)) return std::nullopt;
        return codewords_[next_++];
    }

    bool HasInRun(int count) const { return next_ + count <= end_ && next_ + count <= std::ssize(codewords_); }

    int Interpret(int meaning, std::string& text) {
        if (meaning >= 0) {
            text += static_cast<char>(meaning);
        } else if (meaning >= kShiftA && meaning <= kThreeShiftA) {
            constexpr std::array kShifted{kSetA, kSetB, kSetC, kSetD, kSetE, kSetA, kSetA};
            saved_ = current_;
            current_ = kShifted[meaning - kShiftA];
            shiftCount_ = meaning == kTwoShiftA ? 1 : (meaning == kThreeShiftA ? 2 : 0);
            return 0;
        } else if (meaning == kLatchA || meaning == kLatchB || meaning == kLock) {
            if (meaning != kLock) current_ = meaning == kLatchA ? kSetA : kSetB;
            shiftCount_ = -1;
            return 0;
        } else if (meaning == kEci) {
            if (const int error = ReadEci(text.size()); error != 0) return error;
        } else if (meaning == kNumericShift) {
            if (const int error = ReadNumber(text); error != 0) return error;
        }
        EndShift();
        return 0;
    }

    // The leading ones of the first codeword, and the zero after them, tell how many more follow; the other bits are
    // the number's. A number that selects no character set names some other reading of the bytes, which are kept as
    // they are, their text read on in the set before it.
    int ReadEci(size_t offset) {
        if (!HasInRun(1)) return kIncompleteEci;
        const int length = EciLength(codewords_[next_] & 63);
        if (!HasInRun(length)) return kIncompleteEci;
        int number = codewords_[next_++] & 63 >> length;
        for (int i = 1; i < length; ++i) number = number << 6 | (codewords_[next_++] & 63);
        if (const auto set = ECICharacterSet::ByValue(number)) eci_.Change(offset, *set);
        return 0;
    }

    // Nine digits in five codewords of six bits.
    int ReadNumber(std::string& text) {
        constexpr int kDigitCodewords = 5;
        constexpr int64_t kLargest = 999'999'999;
        if (!HasInRun(kDigitCodewords)) return kIncompleteNumericShift;
        int64_t value = 0;
        for (int i = 0; i < kDigitCodewords; ++i) {
            const int codeword = codewords_[next_++];
            if (codeword < 0 || codeword > 63) return kInternalError;
            value = value << 6 | codeword;
        }
        if (value > kLargest) return kNumericShiftOverflow;
        text += ZeroPadded(value, 9);
        return 0;
    }

    void EndShift() {
        if (shiftCount_ == 0) current_ = saved_;
        if (shiftCount_ >= 0) --shiftCount_;
    }

    std::span<const int> codewords_;
    int start_;
    int end_;
    int next_ = start_;
    CodeSet current_ = kSetA;
    CodeSet saved_ = kSetA;
    int shiftCount_ = -1;  // characters left in a shifted set, less one; -1 when none is shifted
    EciRuns eci_;
};

// The length in bytes of the header and the two characters of the year after it, when the text begins with them.
// The year is counted in characters, not bytes, so that the fields do not split one.
std::optional<size_t> HeaderLength(std::string_view text) {
    if (!text.starts_with(kMessageHeader)) return std::nullopt;
    size_t end = kMessageHeader.size();
    for (int character = 0; character < kYearCharacters; ++character) {
        if (end == text.size()) return std::nullopt;
        do ++end;
        while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80);
    }
    return end;
}

// Postcode, country and service class go after the header of a structured message, or else in front of it. The fields
// are ASCII, and so are the header's bytes but for its year, which takes a byte a character.
Message JoinCarrierMessage(std::string_view postcode, int64_t country, int64_t serviceClass, const Message& secondary) {
    const std::string fields = std::string(postcode) + kGroupSeparator + ZeroPadded(country, 3) + kGroupSeparator +
                               ZeroPadded(serviceClass, 3) + kGroupSeparator;
    const auto textHeader = HeaderLength(secondary.text);
    const size_t bytesHeader =
        textHeader ? std::min(kMessageHeader.size() + kYearCharacters, secondary.bytes.size()) : 0;
    const auto join = [&](std::string_view part, size_t header) {
        return std::string(part.substr(0, header)) + fields + std::string(part.substr(header));
    };
    return {.bytes = join(secondary.bytes, bytesHeader), .text = join(secondary.text, textHeader.value_or(0))};
}

int DecodeCarrierMessage(std::span<const int> codewords, int mode, Message& message) {
    std::string postcode;
    if (const int error = mode == 2 ? getPostCode2(codewords, postcode) : getPostCode3(codewords, postcode))
        return error;
    Message secondary;
    if (const int error = MessageStream(codewords, kSecondaryStart, SecondaryLayout(mode).dataCount).Decode(secondary))
        return error;
    message = JoinCarrierMessage(postcode, FieldOf(codewords, kCountryBits), FieldOf(codewords, kServiceClassBits),
                                 secondary);
    return 0;
}

// The primary message's data after the mode, then the secondary message's.
int DecodeWholeMessage(std::span<const int> codewords, int mode, Message& text) {
    std::vector<int> message(codewords.begin() + 1, codewords.begin() + kPrimaryData);
    message.insert(message.end(), codewords.begin() + kSecondaryStart,
                   codewords.begin() + kSecondaryStart + SecondaryLayout(mode).dataCount);
    return MessageStream(message, 0, static_cast<int>(message.size())).Decode(text);
}

ZVMaxi_DecoderResult Failure(ZVMaxi_DecoderResult result, int errorCode, std::string message) {
    result.errorCode = errorCode;
    result.message = std::move(message);
    return result;
}

}  // namespace

std::string MessageOf(int errorCode) {
    switch (errorCode) {
        case kInvalidArguments: return "Invalid arguments";
        case kIncorrectCodewordCount: return "Incorrect codeword count";
        case kCorrectionFailed: return "Reed-Solomon correction failed";
        case kInvalidMode: return "Invalid or obsolete mode detected";
        case kBitIndexOutOfRange: return "Bit index out of range";
        case kCodewordIndexOutOfRange: return "Codeword index out of range";
        case kSubsetSizeError: return "Subset extraction/size error";
        case kInvalidPostcodeLength: return "Invalid postcode length";
        case kInvalidPostcodeCharacter: return "Invalid postcode character";
        case kIncompleteNumericShift: return "Incomplete NS sequence";
        case kNumericShiftOverflow: return "NS overflow";
        case kIncompleteEci: return "Incomplete ECI sequence";
        case kInternalError: return "Internal logic error";
        default: return "Unknown error code: " + std::to_string(errorCode);
    }
}

ZVMaxi_DecoderResult MaxiCodeDecoder::Decode(std::span<int> codewords) {
    ZVMaxi_DecoderResult result;
    if (codewords.size() != kCodewords)
        return Failure(result, kIncorrectCodewordCount,
                       "Input must contain exactly " + std::to_string(kCodewords) + " codewords.");

    const int primary = correctErrors(codewords, 0, kPrimaryData, kPrimaryChecks, 0);
    if (primary < 0) return Failure(result, primary, "Primary message correction failed");
    result.correctionCount += primary;

    // The low four bits of the first codeword. Modes 0 and 1 are obsolete; 6 programs the reader with a message laid
    // out as in mode 4.
    constexpr int kModeBits = 0xF;
    constexpr int kFirstMode = 2;
    constexpr int kLastMode = 6;
    result.mode = codewords[0] & kModeBits;
    if (result.mode < kFirstMode || result.mode > kLastMode)
        return Failure(
            result, kInvalidMode,
            "Invalid or obsolete MaxiCode mode detected after primary correction: " + std::to_string(result.mode));

    const Layout layout = SecondaryLayout(result.mode);
    for (const int parity : {1, 2}) {
        const int corrected = correctErrors(codewords, kSecondaryStart, layout.dataCount, layout.checkCount, parity);
        if (corrected < 0)
            return Failure(
                result, corrected,
                parity == 1 ? "Secondary message EVEN correction failed" : "Secondary message ODD correction failed");
        result.correctionCount += corrected;
    }

    Message message;
    int error = 0;
    if (result.mode == 2 || result.mode == 3)
        error = DecodeCarrierMessage(codewords, result.mode, message);
    else
        error = DecodeWholeMessage(codewords, result.mode, message);
    if (error != 0) return Failure(result, error, MessageOf(error));

    result.success = true;
    result.text = std::move(message.text);
    result.bytes = std::move(message.bytes);
    result.message = "Success";
    return result;
}

int MaxiCodeDecoder::decodeMessageStream(std::span<const int> codewords, int start, int length, std::string& out) {
    Message message;
    const int error = MessageStream(codewords, start, length).Decode(message);
    if (error == 0) out = std::move(message.text);
    return error;
}

}  // namespace NSZentrova::maxicode
