#include "pdf417/bit_stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "ecc/big_integer.h"
#include "foundation/eci.h"
#include "foundation/text.h"
#include "linear/databar/general_purpose.h"

namespace NSZentrova::pdf417::PDFBitStream {
namespace {

using Codewords = std::span<const int>;

constexpr int kBase = 900;  // codewords below this are data, the others control the modes

enum Control : int {
    TEXT_COMPACTION_MODE_LATCH = 900,
    BYTE_COMPACTION_MODE_LATCH = 901,
    NUMERIC_COMPACTION_MODE_LATCH = 902,
    ALPHA_SUB_MODE_LATCH_GS = 903,
    MIXED_SUB_MODE_LATCH_GS = 904,
    NUMERIC_MODE_LATCH_GS = 905,
    MODE_SHIFT_TO_BYTE_COMPACTION_MODE = 913,
    kMacro05 = 916,
    kMacro06 = 917,
    kOtherLinkage = 918,
    kGs1Linkage = 920,
    MACRO_PDF417_TERMINATOR = 922,
    BEGIN_MACRO_PDF417_OPTIONAL_FIELD = 923,
    BYTE_COMPACTION_MODE_LATCH_6 = 924,
    ECI_USER_DEFINED = 925,
    ECI_GENERAL_PURPOSE = 926,
    ECI_CHARSET = 927,
    BEGIN_MACRO_PDF417_CONTROL_BLOCK = 928,
};

constexpr size_t MAX_NUMERIC_CODEWORDS = 15;
constexpr size_t NUMBER_OF_SEQUENCE_CODEWORDS = 2;
constexpr std::string_view MACRO_STRING_05 = "[)>\03605\035";
constexpr std::string_view MACRO_STRING_06 = "[)>\03606\035";

// The number of a character set that an ECI designator selects, carried in one codeword above all others.
constexpr int kSelectedCharacterSet = 1000;

// Every ECI designator becomes one codeword without parameters, so that no mode can take those for data: one that
// selects a character set keeps its number, the others become ECI_CHARSET.
std::optional<std::vector<int>> WithoutEciParameters(Codewords words) {
    std::vector<int> kept;
    kept.reserve(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        const int word = words[i];
        const bool isEci = word >= ECI_USER_DEFINED && word <= ECI_CHARSET;
        if (isEci) i += word == ECI_GENERAL_PURPOSE ? 2 : 1;
        if (word == ECI_CHARSET && i < words.size()) {
            if (!ECICharacterSet::ByValue(words[i])) return std::nullopt;
            kept.push_back(kSelectedCharacterSet + words[i]);
            continue;
        }
        kept.push_back(isEci ? ECI_CHARSET : word);
    }
    return kept;
}

bool IsEci(int word) { return word == ECI_CHARSET || word >= kSelectedCharacterSet; }

// The bytes that follow a designator are in the character set that it selects.
void NoteEci(int word, Message& message) {
    if (word < kSelectedCharacterSet) return;
    if (const auto set = ECICharacterSet::ByValue(word - kSelectedCharacterSet))
        message.eci.Change(message.bytes.size(), *set);
}

bool EndsRun(int word) {
    return (word >= TEXT_COMPACTION_MODE_LATCH && word <= NUMERIC_COMPACTION_MODE_LATCH) ||
           (word >= MACRO_PDF417_TERMINATOR && word <= BYTE_COMPACTION_MODE_LATCH_6) ||
           word == BEGIN_MACRO_PDF417_CONTROL_BLOCK;
}

// Removes from the front of `rest` the codewords up to the next change of mode.
Codewords TakeRun(Codewords& rest) {
    const Codewords run(rest.begin(), std::ranges::find_if(rest, EndsRun));
    rest = rest.subspan(run.size());
    return run;
}

enum class Mode { ALPHA, LOWER, MIXED, PUNCT };

// The sub-mode machine of text compaction. A shift lasts for one value.
class TextDecoder {
public:
    TextDecoder(Mode mode, std::string& out) : latched_(mode), out_(out) {}

    void Decode(int value) {
        const std::optional<Mode> shift = std::exchange(shift_, std::nullopt);
        const Mode mode = shift.value_or(latched_);
        const char character = kCharacters[static_cast<int>(mode)][value];
        if (character != kSwitch)
            out_ += character;
        else if (mode == Mode::PUNCT)
            latched_ = Mode::ALPHA;
        else if (!shift)
            Switch(value);
    }

    void ShiftedByte(int byte) {
        if (std::exchange(shift_, std::nullopt) != Mode::ALPHA) out_ += static_cast<char>(byte);
    }

    void EndShift() { shift_.reset(); }

private:
    static constexpr char kSwitch = '\1';
    static constexpr std::array<std::string_view, 4> kCharacters{
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ \1\1\1",
        "abcdefghijklmnopqrstuvwxyz \1\1\1",
        "0123456789&\r\t,:#-.$/+%*=^\1 \1\1\1",
        ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'\1",
    };

    void Switch(int value) {
        constexpr int PL = 25, LL = 27, AS = 27, ML = 28, PS = 29;
        if (value == PS)
            shift_ = Mode::PUNCT;
        else if (value == AS && latched_ == Mode::LOWER)
            shift_ = Mode::ALPHA;
        else if (value == LL)
            latched_ = Mode::LOWER;
        else if (value == ML)
            latched_ = latched_ == Mode::MIXED ? Mode::ALPHA : Mode::MIXED;
        else if (value == PL)
            latched_ = Mode::PUNCT;
    }

    Mode latched_;
    std::optional<Mode> shift_;
    std::string& out_;
};

void DecodeCompactText(Codewords run, Mode mode, Message& out) {
    TextDecoder text(mode, out.bytes);
    for (size_t i = 0; i < run.size(); ++i) {
        if (run[i] < kBase) {
            text.Decode(run[i] / 30);
            text.Decode(run[i] % 30);
        } else if (run[i] == MODE_SHIFT_TO_BYTE_COMPACTION_MODE && i + 1 < run.size()) {
            text.ShiftedByte(run[++i]);
        } else if (IsEci(run[i])) {
            text.EndShift();  // it was the padding of an odd number of values
            NoteEci(run[i], out);
        }
    }
}

// Removes the latch from the front of `rest` when it is the next codeword.
bool Take(Codewords& rest, Control latch) {
    if (rest.empty() || rest.front() != latch) return false;
    rest = rest.subspan(1);
    return true;
}

void MakeTextCompact(Codewords& rest, Mode mode, Message& out) {
    DecodeCompactText(TakeRun(rest), mode, out);
    while (Take(rest, TEXT_COMPACTION_MODE_LATCH)) DecodeCompactText(TakeRun(rest), Mode::ALPHA, out);
}

// Five codewords hold six bytes. After latch 901 the last one to five codewords hold one byte each. Latch 924 passes
// over the other control codewords in its run, while 901 counts them among the five, and drops them from the bytes of
// the last few. Neither takes an ECI designator for data: it changes the character set of the bytes after it.
void MakeBytesCompact(Codewords& rest, bool wholeGroups, Message& message) {
    constexpr size_t kGroupSize = 5;
    std::vector<int> group;
    std::string& out = message.bytes;
    const auto flush = [&](bool packed) {
        if (packed) {
            uint64_t value = 0;
            for (const int word : group) value = value * kBase + word;
            for (int shift = 40; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
        } else if (!wholeGroups) {
            for (const int word : group)
                if (word < kBase) out += static_cast<char>(word);
        }
        group.clear();
    };
    for (const int word : TakeRun(rest)) {
        if (IsEci(word)) {
            flush(group.size() == kGroupSize);
            NoteEci(word, message);
            continue;
        }
        if (word >= kBase && wholeGroups) continue;
        if (group.size() == kGroupSize) flush(true);
        group.push_back(word);
    }
    flush(wholeGroups && group.size() == kGroupSize);
}

BigInteger NumberOf(Codewords digits, int base) {
    BigInteger number(0);
    for (const int digit : digits) {
        number.multiply(number, base);
        number.add(number, digit);
    }
    return number;
}

// The encoder puts a 1 before the digits to keep their leading zeros; a group without it holds nothing.
std::string DecodeBase900ToBase10(Codewords group) {
    const std::string digits = bigIntegerToString(NumberOf(group, kBase));
    return digits.front() == '1' ? digits.substr(1) : "";
}

void MakeNumericsCompact(Codewords& rest, Message& out) {
    std::vector<int> group;
    const auto flush = [&] { out.bytes += DecodeBase900ToBase10(std::exchange(group, {})); };
    do {
        for (const int word : TakeRun(rest)) {
            if (word < kBase) group.push_back(word);
            if (IsEci(word) || group.size() == MAX_NUMERIC_CODEWORDS) flush();
            NoteEci(word, out);
        }
        flush();
    } while (Take(rest, NUMERIC_COMPACTION_MODE_LATCH));
}

// Passes over the segment index, the file identifier and the optional fields; false when they are malformed.
bool DecodeMacroBlock(Codewords& rest) {
    if (rest.size() < NUMBER_OF_SEQUENCE_CODEWORDS) return false;
    rest = rest.subspan(NUMBER_OF_SEQUENCE_CODEWORDS);
    Message fileId;
    MakeTextCompact(rest, Mode::ALPHA, fileId);
    bool hasFields = false;
    while (Take(rest, BEGIN_MACRO_PDF417_OPTIONAL_FIELD)) {
        hasFields = true;
        rest = {std::ranges::find_if(rest, [](int word) { return word >= kBase; }), rest.end()};
    }
    return Take(rest, MACRO_PDF417_TERMINATOR) || !hasFields || rest.empty();
}

// The modes that stand for a field of a structured message: a header, one run and a group separator.
void DecodeField(int latch, Codewords& rest, Message& out) {
    if (latch == kMacro05) out.bytes += MACRO_STRING_05;
    if (latch == kMacro06) out.bytes += MACRO_STRING_06;
    if (latch == NUMERIC_MODE_LATCH_GS || latch == kMacro05)
        MakeNumericsCompact(rest, out);
    else
        MakeTextCompact(rest, latch == ALPHA_SUB_MODE_LATCH_GS ? Mode::ALPHA : Mode::MIXED, out);
    out.bytes += kGroupSeparator;
}

// Acts on the first codeword of `rest` and consumes all that belongs to it.
bool DecodeMode(Codewords& rest, Message& message) {
    const Codewords whole = std::exchange(rest, rest.subspan(1));
    const int word = whole.front();
    if (word >= kBase && rest.empty()) return true;  // a mode without data
    if (IsEci(word)) {
        NoteEci(word, message);
        return true;
    }
    switch (word) {
        case BYTE_COMPACTION_MODE_LATCH: MakeBytesCompact(rest, false, message); return true;
        case BYTE_COMPACTION_MODE_LATCH_6: MakeBytesCompact(rest, true, message); return true;
        case NUMERIC_COMPACTION_MODE_LATCH: MakeNumericsCompact(rest, message); return true;
        case ALPHA_SUB_MODE_LATCH_GS:
        case MIXED_SUB_MODE_LATCH_GS:
        case NUMERIC_MODE_LATCH_GS:
        case kMacro05:
        case kMacro06: DecodeField(word, rest, message); return true;
        case kOtherLinkage:
        case kGs1Linkage: message.linked = true; return true;
        case BEGIN_MACRO_PDF417_CONTROL_BLOCK: return DecodeMacroBlock(rest);
        case MACRO_PDF417_TERMINATOR:
        case BEGIN_MACRO_PDF417_OPTIONAL_FIELD: return false;
        default:  // text is the mode that needs no latch
            rest = whole;
            MakeTextCompact(rest, Mode::ALPHA, message);
            return true;
    }
}

std::vector<uint8_t> StringToBits(std::string_view bytes) {
    std::vector<uint8_t> bits;
    for (const char byte : bytes)
        for (int shift = 7; shift >= 0; --shift) bits.push_back(static_cast<uint8_t>(byte) >> shift & 1);
    return bits;
}

// Up to seven base-928 digits make one number of ten bits a digit, less one.
std::vector<uint8_t> DecodeCompositeBits(Codewords words) {
    constexpr size_t kGroupSize = 7;
    std::vector<uint8_t> bits;
    for (size_t first = 0; first < words.size(); first += kGroupSize) {
        const Codewords group = words.subspan(first, std::min(kGroupSize, words.size() - first));
        const BigInteger number = NumberOf(group, 928);
        for (int bit = 10 * static_cast<int>(group.size()) - 2; bit >= 0; --bit)
            bits.push_back(number.magnitude().bit(bit));
    }
    return bits;
}

std::optional<Message> CompositeMessage(databar::BitSpan bits) {
    auto elements = databar::DecodeCompositeData(bits);
    if (!elements) return std::nullopt;
    return Message{.bytes = std::move(*elements), .linked = true};
}

// The codewords after the length descriptor, as many as it says; nothing when there are not that many.
Codewords DescribedData(Codewords codewords) {
    if (codewords.empty() || codewords[0] < 1 || codewords[0] > std::ssize(codewords)) return {};
    return codewords.subspan(1, codewords[0] - 1);
}

}  // namespace

std::optional<Message> Decode(std::span<const int> codewords) {
    const auto data = WithoutEciParameters(DescribedData(codewords));
    if (!data) return std::nullopt;
    Message message;
    for (Codewords rest = *data; !rest.empty();)
        if (!DecodeMode(rest, message)) return std::nullopt;
    if (message.bytes.empty()) return std::nullopt;
    if (message.linked) return CompositeMessage(StringToBits(message.bytes));
    return message;
}

std::optional<Message> DecodeCompositeA(std::span<const int> codewords) {
    return CompositeMessage(DecodeCompositeBits(DescribedData(codewords)));
}

}  // namespace NSZentrova::pdf417::PDFBitStream
