// The patterns and number sets of the retail symbologies (ISO/IEC 15420).
#pragma once

#include <array>
#include <string_view>

namespace NSZentrova::linear {

// A digit's value is the digit, plus kSetB when it is printed in number set B. Set C has the widths of set A.
inline constexpr int kSetB = 10;

// The four runs of each digit value in modules. Set B is set A mirrored.
inline constexpr auto UpcEanSetsSingle = [] {
    std::array<std::array<int, 4>, 2 * kSetB> widths{{{3, 2, 1, 1},
                                                      {2, 2, 2, 1},
                                                      {2, 1, 2, 2},
                                                      {1, 4, 1, 1},
                                                      {1, 1, 3, 2},
                                                      {1, 2, 3, 1},
                                                      {1, 1, 1, 4},
                                                      {1, 3, 1, 2},
                                                      {1, 2, 1, 3},
                                                      {3, 1, 1, 2}}};
    for (int digit = 0; digit < kSetB; ++digit)
        for (int run = 0; run < 4; ++run) widths[kSetB + digit][run] = widths[digit][3 - run];
    return widths;
}();

// One more digit is told by which sets the printed ones are in: the first digit of an EAN-13, the check digit of a
// UPC-E (with A and B exchanged for number system 1) and the check sum of a five-digit add-on.
inline constexpr std::array<std::string_view, 10> EanCharacterSets{"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                                   "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
inline constexpr std::array<std::string_view, 10> UpcESets{"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                                           "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
inline constexpr std::array<std::string_view, 10> Addon5Sets{"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                                             "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

}  // namespace NSZentrova::linear
