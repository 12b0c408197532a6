/*
 * Converts between bytes and text, three bytes to four characters, with the most significant bits
 * first.
 */
#include "parsers/sadl/base64.h"

#include <algorithm>

namespace NSZentrova {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kPadding = '.';

}  // namespace

std::string base64_encode(std::span<const uint8_t> bytes) {
    std::string text;
    for (std::size_t start = 0; start < bytes.size(); start += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - start);
        uint32_t group = 0;
        for (std::size_t i = 0; i < count; ++i) group |= bytes[start + i] << (16 - 8 * i);
        // One byte fills two characters and two bytes fill three, hence the test against count:
        // 0xFF alone gives "_w..", with padding in the last two places.
        for (std::size_t i = 0; i < 4; ++i) text += i <= count ? kAlphabet[group >> (18 - 6 * i) & 0x3F] : kPadding;
    }
    return text;
}

std::vector<uint8_t> base64_decode(std::string_view text) {
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int pending = 0;
    for (const char character : text.substr(0, text.find_first_not_of(kAlphabet))) {
        bits = bits << 6 | kAlphabet.find(character);
        pending += 6;
        // The conversion to a byte drops the bits already written. Bits left over at the end,
        // fewer than eight, are discarded.
        if (pending >= 8) bytes.push_back(bits >> (pending -= 8));
    }
    return bytes;
}

std::string customBase64ReverseReplace(std::string text) {
    std::ranges::replace(text, '-', '+');
    std::ranges::replace(text, '_', '/');
    std::ranges::replace(text, kPadding, '=');
    return text;
}

}  // namespace NSZentrova
