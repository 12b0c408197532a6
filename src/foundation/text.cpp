#include "foundation/text.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace NSZentrova {
namespace {

bool InRange(uint8_t byte, uint8_t first, uint8_t last) { return byte >= first && byte <= last; }
bool IsAscii(uint8_t byte) { return byte < 0x80; }

// The length of the well-formed sequence at the front, or 0.
std::size_t Utf8SequenceLength(std::span<const uint8_t> bytes) {
    const uint8_t lead = bytes[0];
    if (IsAscii(lead)) return 1;
    if (!InRange(lead, 0xC2, 0xF4)) return 0;
    const std::size_t length = 2 + (lead >= 0xE0) + (lead >= 0xF0);
    if (bytes.size() < length) return 0;
    uint32_t code = lead & (0x7F >> length);
    for (const uint8_t byte : bytes.subspan(1, length - 1)) {
        if (!InRange(byte, 0x80, 0xBF)) return 0;
        code = code << 6 | (byte & 0x3F);
    }
    constexpr uint32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= kSmallestOfLength[length] && code <= 0x10FFFF && !surrogate ? length : 0;
}

// The name under which iconv does what a symbol's author means; empty for a name that is no character set's.
std::string IconvName(std::string_view characterSet) {
    std::string name;
    for (const unsigned char c : characterSet) {
        if (c == '/' || c == 0) return {};  // iconv takes what follows a slash as options, such as dropping bytes
        name += static_cast<char>(std::toupper(c));
    }
    // iconv's own Shift JIS turns backslash and tilde into yen sign and overline.
    if (name == "SHIFT_JIS" || name == "SHIFT-JIS" || name == "SJIS") return "CP932";
    if (name == "GB2312") return "GB18030";  // a superset, which encoders use under the older name
    return name;
}

struct ShiftJisStatistics {
    bool possible = true;
    int longestWord = 0;  // the longest run of katakana or of double-byte characters
};

ShiftJisStatistics ReadAsShiftJis(std::span<const uint8_t> bytes) {
    ShiftJisStatistics statistics;
    int katakanaRun = 0;
    int doubleByteRun = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool katakana = InRange(bytes[i], 0xA1, 0xDF);
        const bool lead = InRange(bytes[i], 0x81, 0x9F) || InRange(bytes[i], 0xE0, 0xEF);
        if (lead) {
            if (++i == bytes.size() || !InRange(bytes[i], 0x40, 0xFC) || bytes[i] == 0x7F) return {.possible = false};
        } else if (!katakana && !IsAscii(bytes[i])) {
            return {.possible = false};
        }
        katakanaRun = katakana ? katakanaRun + 1 : 0;
        doubleByteRun = lead ? doubleByteRun + 1 : 0;
        statistics.longestWord = std::max({statistics.longestWord, katakanaRun, doubleByteRun});
    }
    return statistics;
}

}  // namespace

bool IsValidUtf8(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0) return false;
        bytes = bytes.subspan(length);
    }
    return true;
}

std::string Utf8OrLatin1(std::span<const uint8_t> bytes) {
    if (IsValidUtf8(bytes)) return std::string(AsText(bytes));
    std::string text;
    for (const uint8_t byte : bytes) {
        if (!IsAscii(byte)) text += static_cast<char>(0xC0 | byte >> 6);
        text += static_cast<char>(IsAscii(byte) ? byte : 0x80 | (byte & 0x3F));
    }
    return text;
}

std::optional<std::string> ConvertToUtf8(std::span<const uint8_t> bytes, std::string_view characterSet) {
    const std::string name = IconvName(characterSet);
    if (name.empty()) return std::nullopt;
    // Most payloads are ASCII under a name that leaves it alone, and opening a converter loads a module.
    if (name.starts_with("ISO8859") && std::ranges::all_of(bytes, IsAscii)) return std::string(AsText(bytes));

    iconv_t handle = iconv_open("UTF-8", name.c_str());
    if (handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const std::unique_ptr<void, int (*)(iconv_t)> converter(handle, iconv_close);

    constexpr std::size_t kMostBytesPerByte = 4;
    std::string text(kMostBytesPerByte * (bytes.size() + 1), '\0');
    char* input = const_cast<char*>(AsText(bytes).data());
    char* output = text.data();
    std::size_t inputLeft = bytes.size();
    std::size_t outputLeft = text.size();
    if (iconv(handle, &input, &inputLeft, &output, &outputLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    iconv(handle, nullptr, nullptr, &output, &outputLeft);  // a letter may be held back for a following accent
    text.resize(text.size() - outputLeft);
    return IsValidUtf8(AsBytes(text)) ? std::optional(text) : std::nullopt;
}

std::string byteArrayToStingUsingEncoding(std::span<const uint8_t> bytes, std::string_view characterSet) {
    auto text = ConvertToUtf8(bytes, characterSet);
    return text ? *std::move(text) : Utf8OrLatin1(bytes);
}

std::string_view StringUtils::GuessEncoding(std::span<const uint8_t> bytes) {
    if (std::ranges::all_of(bytes, IsAscii)) return ISO88591;
    if (IsValidUtf8(bytes)) return UTF8;

    const ShiftJisStatistics japanese = ReadAsShiftJis(bytes);
    if (!japanese.possible) return ISO88591;
    // Western text has accented letters singly or in pairs, no control codes, and few of Latin-1's signs.
    constexpr int kJapaneseWord = 3;
    const auto isControl = [](uint8_t byte) { return InRange(byte, 0x80, 0x9F); };
    const auto isSign = [](uint8_t byte) { return InRange(byte, 0xA0, 0xBF) || byte == 0xD7 || byte == 0xF7; };
    const bool manySigns = 10 * std::ranges::count_if(bytes, isSign) >= std::ssize(bytes) && japanese.longestWord > 1;
    return japanese.longestWord >= kJapaneseWord || manySigns || std::ranges::any_of(bytes, isControl) ? SHIFT_JIS
                                                                                                       : ISO88591;
}

}  // namespace NSZentrova
