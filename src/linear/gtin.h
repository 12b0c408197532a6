#pragma once

#include <string_view>

namespace NSZentrova {

// The GS1 modulo-10 check digit that follows `digits`: their weights alternate between 3 and 1, from the right.
constexpr char GtinCheckDigit(std::string_view digits) {
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * ((digits.size() - i) % 2 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace NSZentrova
