/*
 * Runs codeword lists through PDFBitStream::Decode and compares the decoded bytes with literals.
 * Check hands each list to Bytes, which puts the length codeword in front, so the tables hold only
 * what follows it, and a refused list comes back as nullopt. The length test calls the decoder
 * directly, because there the length itself is wrong.
 */
#include "pdf417/bit_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace NSZentrova::pdf417 {
namespace {

// Text codewords hold two values: 1 is "AB", 63 is "CD", and 29 is "A" with a padding shift.
std::optional<std::string> Bytes(std::vector<int> data) {
    // The length codeword counts itself, so {1} is decoded as {2, 1}.
    data.insert(data.begin(), static_cast<int>(data.size()) + 1);
    const auto message = PDFBitStream::Decode(data);
    return message ? std::optional(message->bytes) : std::nullopt;
}

struct Case {
    std::vector<int> data;
    std::optional<std::string> expected;
};

void Check(std::initializer_list<Case> cases) {
    for (const auto& [data, expected] : cases) EXPECT_EQ(Bytes(data), expected) << testing::PrintToString(data);
}

TEST(Pdf417BitStream, ReadsTheExamplesOfTheStandard) {
    Check({
        {{453, 178, 121, 239}, "PDF417"},
        {{924, 387, 700, 208, 213, 302}, "\xE7\x65\x0B\x61\xCD\x02"},
        {{901, 1, 620, 89, 74, 846, 7, 8, 4}, "\1\2\3\4\5\6\7\x08\4"},
        {{902, 1, 624, 434, 632, 282, 200}, "000213298174000"},
    });
}

TEST(Pdf417BitStream, KeepsDataAtTheEdgesOfRuns) {
    Check({
        {{1}, "AB"},
        {{902, 11, 900, 1}, "1AB"},
        {{913, 0xE9, 1, 63}, "\351ABCD"},
        {{29, 913, 0xE9, 63}, "A\351CD"},
        {{901, 1, 2, 3, 4, 5}, "\1\2\3\4\5"},
        {{1, 900, 900, 900}, "AB"},
    });
}

// A reserved codeword among bytes: 924 passes over it, 901 packs it like data and leaves it out of the single bytes.
TEST(Pdf417BitStream, CountsOtherControlCodewordsAmongBytesOnlyAfterLatch901) {
    // After 901, five codewords form one base-900 number of six bytes, in which 910 adds 910 * 900
    // * 900. That string starts with a zero byte and so needs its explicit length.
    Check({
        {{924, 387, 700, 910, 208, 213, 302}, "\xE7\x65\x0B\x61\xCD\x02"},
        {{901, 1, 2, 910, 4, 5, 6, 7}, std::string("\x00\x99\x45\x72\x20\x75\6\7", 8)},
        {{901, 1, 2, 3, 4, 910}, "\1\2\3\4"},
    });
}

TEST(Pdf417BitStream, TakesNoEciParameterForData) {
    // An ECI also ends a run of digits: 12 and 13 are converted apart, each losing its leading 1,
    // which gives "23".
    Check({
        {{927, 26, 1}, "AB"},
        {{29, 927, 3, 63}, "ACD"},
        {{1, 926, 5, 6, 925, 7, 63}, "ABCD"},
        {{901, 65, 66, 67, 927, 3, 68, 69, 70}, "ABCDEF"},
        {{902, 12, 927, 3, 13}, "23"},
        {{927, 14, 1}, std::nullopt},  // no such character set
    });
}

TEST(Pdf417BitStream, DropsAMacroControlBlock) {
    Check({
        {{1, 928, 111, 100, 17, 53, 922}, "AB"},
        {{1, 928, 111, 100, 17, 923, 1, 111, 104, 923, 3, 64, 416, 922}, "AB"},
        {{1, 928, 111}, std::nullopt},
        {{1, 928, 111, 100, 923, 1, 901, 5}, std::nullopt},
        {{1, 923, 1}, std::nullopt},
    });
}

TEST(Pdf417BitStream, WritesTheFieldsOfStructuredMessages) {
    Check({
        {{903, 1, 900, 63}, "ABCD\035"},
        {{904, 32}, "12\035"},
        {{905, 112}, "12\035"},
        {{916, 112}, "[)>\03605\03512\035"},
        {{917, 32}, "[)>\03606\03512\035"},
    });
}

TEST(Pdf417BitStream, RefusesALengthThatTheSymbolDoesNotHave) {
    // A length of 1 covers only itself and leaves no data; 4 and 928 exceed the codewords present.
    for (const std::vector<int>& codewords : {std::vector<int>{}, {0, 1}, {1, 1}, {4, 1, 63}, {928, 1}}) {
        EXPECT_FALSE(PDFBitStream::Decode(codewords));
        EXPECT_FALSE(PDFBitStream::DecodeCompositeA(codewords));
    }
}

TEST(Pdf417BitStream, RefusesACompositeComponentWithoutData) {
    // Seven bits hold two digits as 11 * a + b + 8: 31 is "21" and 21 is "12". The second stream
    // yields no character.
    Check({
        {{920, 901, 0b0'0011111, 0b0010101'0}, "2112"},
        {{920, 901, 0b0'0000'001, 0b00'00100'0}, std::nullopt},
    });
}

}  // namespace
}  // namespace NSZentrova::pdf417
