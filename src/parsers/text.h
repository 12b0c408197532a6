// Small text helpers of the parsers. Characters are classified as ASCII, whatever locale the application has set.
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace NSZentrova {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLetter(char c) { return IsCapital(c) || (c >= 'a' && c <= 'z'); }
constexpr bool IsPrintable(char c) { return c >= ' ' && c <= '~'; }

// Like substr, but empty where `start` lies past the end.
constexpr std::string_view Slice(std::string_view text, size_t start, size_t length = std::string_view::npos) {
    return text.substr(std::min(start, text.size()), length);
}

// The value of a text of nothing but decimal digits.
inline std::optional<int> StrToInt(std::string_view text) {
    int value = 0;
    if (!std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return std::nullopt;
    return value;
}

inline void AppendLine(std::string& text, std::string_view name, std::string_view value) {
    text.append(name).append(": ").append(value).append("\n");
}

}  // namespace NSZentrova
