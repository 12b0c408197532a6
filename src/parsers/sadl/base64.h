// Base64 with the URL-safe alphabet ("-" and "_") and "." for padding.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace NSZentrova {

std::string base64_encode(std::span<const uint8_t> bytes);
// Stops at the first character outside the alphabet, such as padding or a line break.
std::vector<uint8_t> base64_decode(std::string_view text);
// The same text in standard base64.
std::string customBase64ReverseReplace(std::string text);

}  // namespace NSZentrova
