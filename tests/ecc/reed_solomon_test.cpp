#include "ecc/reed_solomon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "ecc/prime_field_correctors.h"

namespace NSZentrova {
namespace {

using Word = std::vector<int>;

// A code as its standard defines it, with arithmetic that shares nothing with the decoder's tables.
struct Code {
    const GaloisField& field;
    int size;
    int polynomial;  // 0 for a prime field
    int firstRoot;

    int Times(int a, int b) const {
        if (polynomial == 0) return a * b % size;
        int product = 0;
        for (; b != 0; b /= 2, a = 2 * a < size ? 2 * a : (2 * a) ^ polynomial) product ^= b % 2 * a;
        return product;
    }
    int Minus(int a, int b) const { return polynomial == 0 ? (a - b + size) % size : a ^ b; }

    Word Encode(Word data, int checkCount) const {
        Word generator{1};
        for (int root = firstRoot; std::ssize(generator) <= checkCount; root = Times(root, polynomial == 0 ? 3 : 2)) {
            generator.push_back(0);
            for (size_t i = generator.size() - 1; i > 0; --i)
                generator[i] = Minus(generator[i], Times(generator[i - 1], root));
        }
        Word rest = data;
        rest.resize(data.size() + checkCount);
        for (size_t i = 0; i < data.size(); ++i)
            for (int j = 1; j <= checkCount; ++j) rest[i + j] = Minus(rest[i + j], Times(generator[j], rest[i]));
        for (size_t i = data.size(); i < rest.size(); ++i) data.push_back(Minus(0, rest[i]));
        return data;
    }
};

const Code kDotCode{GaloisField::DOTCODE_FIELD_113, 113, 0, 3};
const Code kCodes[] = {
    {GaloisField::QR_CODE_FIELD_256, 256, 0x11D, 1}, {GaloisField::DATA_MATRIX_FIELD_256, 256, 0x12D, 2},
    {GaloisField::AZTEC_PARAM, 16, 0x13, 2},         {GaloisField::MAXICODE_FIELD_64, 64, 0x43, 2},
    {GaloisField::AZTEC_DATA_10, 1024, 0x409, 2},    {GaloisField::AZTEC_DATA_12, 4096, 0x1069, 2},
    {GaloisField::PDF417_FIELD_929, 929, 0, 3},      kDotCode,
};

class ReedSolomon : public testing::Test {
protected:
    int Between(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

    Word RandomCodeword(const Code& code, int length, int checkCount) {
        Word data(length - checkCount);
        for (int& symbol : data) symbol = Between(0, code.size - 1);
        return code.Encode(data, checkCount);
    }

    Word Damaged(const Code& code, Word word, int errors, int erasures) {
        Word places(word.size());
        std::iota(places.begin(), places.end(), 0);
        std::shuffle(places.begin(), places.end(), random_);
        for (int i = 0; i < errors; ++i) word[places[i]] = code.Minus(word[places[i]], Between(1, code.size - 1));
        for (int i = 0; i < erasures; ++i) word[places[errors + i]] = kErasure;
        return word;
    }

private:
    std::mt19937 random_{1};
};

TEST_F(ReedSolomon, RecoversAnyDamageUpToItsCapacity) {
    for (const Code& code : kCodes) {
        for (int trial = 0; trial < 200; ++trial) {
            const int length = trial == 0 ? std::min(code.size - 1, 1664) : Between(2, std::min(code.size - 1, 120));
            const int checks = Between(1, length - 1);
            const int erasures = trial % 3 == 0 ? 0 : Between(0, checks);
            const int errors = trial % 2 == 0 ? (checks - erasures) / 2 : Between(0, (checks - erasures) / 2);
            const Word sent = RandomCodeword(code, length, checks);
            Word word = Damaged(code, sent, errors, erasures);

            const Correction expected{errors, erasures, checks - erasures - 2 * errors};
            ASSERT_EQ(ReedSolomonDecoder(code.field).Decode(word, checks), expected) << code.size << " " << trial;
            ASSERT_EQ(word, sent);
        }
    }
}

TEST_F(ReedSolomon, BeyondItsCapacityGivesACodewordOrLeavesTheWordAlone) {
    for (const Code& code : kCodes) {
        for (int trial = 0; trial < 2000; ++trial) {
            const int length = Between(10, std::min(code.size - 1, 40));
            const int checks = Between(1, 8);
            const int erasures = Between(0, checks + 1);
            const int errors = Between((checks - erasures) / 2 + 1, length - erasures);
            const Word received = Damaged(code, RandomCodeword(code, length, checks), errors, erasures);
            Word word = received;

            const bool corrected = ReedSolomonDecoder(code.field).Decode(word, checks).has_value();
            ASSERT_EQ(word, corrected ? code.Encode({word.begin(), word.end() - checks}, checks) : received);
        }
    }
}

TEST_F(ReedSolomon, CorrectsTheBytesOfTheQrStandardsExample) {
    const std::vector<uint8_t> sent{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                                    0x11, 0xEC, 0x11, 0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    auto word = sent;
    word[0] = word[7] = word[25] = 0xFF;
    EXPECT_EQ(ReedSolomonDecoder(GaloisField::QR_CODE_FIELD_256).Decode(word, 10), (Correction{3, 0, 4}));
    EXPECT_EQ(word, sent);
}

TEST_F(ReedSolomon, RefusesImpossibleSizes) {
    const ReedSolomonDecoder decoder(GaloisField::AZTEC_PARAM);
    Word word(15);
    Word longerThanTheField(16);
    EXPECT_FALSE(decoder.Decode(word, -1));
    EXPECT_FALSE(decoder.Decode(word, 16));
    EXPECT_FALSE(decoder.Decode(longerThanTheField, 4));
}

TEST_F(ReedSolomon, PostalFrontReturnsTheMessageAlone) {
    // The code's generator polynomial is itself a codeword.
    const auto decoded = ReedSolomonZV(GaloisField::AUSTRALIAN_POST_FIELD_64).decode(Word{9, 7, 30, 29, 17, 48}, 4);
    EXPECT_EQ(decoded.value_or(ReedSolomonZV::Decoded{}).message, (Word{0, 1}));
}

TEST_F(ReedSolomon, Pdf417KeepsOneCheckCodewordBackFromErasures) {
    const ErrorsCorrectionZVM corrector(GaloisField::PDF417_FIELD_929);
    Word word{5, kErasure, kErasure, kErasure, 239, 452, 327, 657, 619};  // the example of ISO 15438
    EXPECT_EQ(corrector.Correct(word, 4), (Correction{0, 3, 1}));
    EXPECT_EQ(word, (Word{5, 453, 178, 121, 239, 452, 327, 657, 619}));

    std::fill_n(word.begin(), 4, kErasure);
    EXPECT_FALSE(corrector.Correct(word, 4));
}

TEST_F(ReedSolomon, DotCodeCorrectsEachInterleavedBlock) {
    // 161 codewords, 55 of them checks, make two blocks.
    const Word blocks[] = {RandomCodeword(kDotCode, 81, 28), RandomCodeword(kDotCode, 80, 27)};
    Word sent;
    for (int i = 0; i < 161; ++i) sent.push_back(blocks[i % 2][i / 2]);

    Word word = sent;
    std::fill_n(word.begin() + 20, 52, kErasure);
    EXPECT_EQ(DotcodeErrorCorrection::Correct(word), (Correction{0, 52, 3}));
    EXPECT_EQ(word, sent);

    std::fill_n(word.begin() + 20, 54, kErasure);
    EXPECT_FALSE(DotcodeErrorCorrection::Correct(word));
}

}  // namespace
}  // namespace NSZentrova
