// Check sums and character sets that several linear symbologies have in common.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace NSZentrova::linear {

inline constexpr std::string_view kDigits = "0123456789";

// The characters of `alphabet` at `values`.
std::string Spell(std::span<const int> values, std::string_view alphabet);

// 0 to 99 as two digits.
std::string TwoDigits(int value);

// The values weighted, from the last one backwards, `minWeight` to `maxWeight` and again.
int CyclicWeightedSum(std::span<const int> values, int minWeight, int maxWeight);

// The sum of the digits of a text, weighted alternately `firstWeight` (1 or 3) and the other of the two.
int AlternatingSum(std::string_view digits, int firstWeight);

// The sum of the digits of a text, where the last and every second before it count as the digit sum of their double.
int LuhnSum(std::string_view digits);

// Full ASCII as Code 39 and Code 93 spell it, with a shift character before a letter. `shifts` are the four characters
// in the roles of $, %, / and +. None when a pair stands for nothing.
std::optional<std::string> DecodeExtended(std::string_view text, std::string_view shifts);

}  // namespace NSZentrova::linear
