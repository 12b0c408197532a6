// Bytes to text. Every text in the library is UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace NSZentrova {

// Ends a variable-length GS1 field, and separates the fields of a structured message.
inline constexpr char kGroupSeparator = '\x1D';

inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsValidUtf8(std::span<const uint8_t> bytes);
// The bytes as they are when they are UTF-8, else read as Latin-1: always valid, and no byte is lost.
std::string Utf8OrLatin1(std::span<const uint8_t> bytes);

// None when the IANA name is unknown or the bytes are not text in that character set.
std::optional<std::string> ConvertToUtf8(std::span<const uint8_t> bytes, std::string_view characterSet);
// Never fails: the named character set where it fits the bytes, else Utf8OrLatin1.
std::string byteArrayToStingUsingEncoding(std::span<const uint8_t> bytes, std::string_view characterSet);

namespace StringUtils {

inline constexpr std::string_view ASCII = "ASCII";
inline constexpr std::string_view UTF8 = "UTF-8";
inline constexpr std::string_view ISO88591 = "ISO8859-1";
inline constexpr std::string_view SHIFT_JIS = "SHIFT_JIS";
inline constexpr std::string_view GB2312 = "GBK";

// UTF8, SHIFT_JIS or ISO88591, whichever the bytes look most like.
std::string_view GuessEncoding(std::span<const uint8_t> bytes);

}  // namespace StringUtils
}  // namespace NSZentrova
