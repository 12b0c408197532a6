// The alphabet of a zone: its filler, the confusions of OCR, and the check digits of ICAO Doc 9303.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace NSZentrova::mrz {

constexpr char kFiller = '<';

// True for an empty value too.
inline bool IsAllFillers(std::string_view value) { return value.find_first_not_of(kFiller) == std::string_view::npos; }

// Where the named character set has only letters or only digits, replaces the others by their look-alikes.
void applyReplacementRules(std::string& value, std::string_view characterSet);

// Whether `checkDigit` is the one character that protects `value`. A filler stands for zero.
bool validateChecksum(std::string_view value, std::span<const int> weights, std::string_view checkDigit);

}  // namespace NSZentrova::mrz
