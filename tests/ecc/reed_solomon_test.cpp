/*
 * Damages codewords of several Reed-Solomon codes and checks that the correctors restore them in
 * place, report the right counts or refuse. Random words come from a shared reference
 * implementation, so the decoders are measured against something other than themselves. A
 * correction lists errors, erasures and the check codewords left over, where an error costs two
 * checks and an erasure one. Fixed examples and size limits complete the random trials, along with
 * the front ends that add rules of their own.
 */
#include "ecc/reed_solomon.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ecc/prime_field_correctors.h"
#include "support/reference_codes.h"

namespace NSZentrova {
namespace {

const ReferenceCode kCodes[] = {
    {GaloisField::QR_CODE_FIELD_256, 256, 0x11D, 1},
    {GaloisField::DATA_MATRIX_FIELD_256, 256, 0x12D, 2},
    {GaloisField::AZTEC_PARAM, 16, 0x13, 2},
    {GaloisField::MAXICODE_FIELD_64, 64, 0x43, 2},
    {GaloisField::AZTEC_DATA_10, 1024, 0x409, 2},
    {GaloisField::AZTEC_DATA_12, 4096, 0x1069, 2},
    kPdf417Code,
    kDotCodeCode,
};

// The fixture gives each test its own damage_, from which lengths, codewords and damage are all
// drawn.
class ReedSolomon : public testing::Test {
protected:
    int Between(int low, int high) { return damage_.Between(low, high); }
    Word RandomCodeword(const ReferenceCode& code, int length, int checkCount) {
        return damage_.Codeword(code, length, checkCount);
    }
    // Takes the word by value, so the caller's copy stays intact for comparison after decoding.
    Word Damaged(const ReferenceCode& code, Word word, int errors, int erasures) {
        return damage_.Damaged(code, std::move(word), errors, erasures);
    }

private:
    RandomDamage damage_;
};

TEST_F(ReedSolomon, RecoversAnyDamageUpToItsCapacity) {
    for (const ReferenceCode& code : kCodes) {
        for (int trial = 0; trial < 200; ++trial) {
            // The first trial takes the longest word tried, at most size - 1 symbols; later ones
            // stay at 120 or below. For the field of 16 both limits are 15.
            const int length = trial == 0 ? std::min(code.size - 1, 1664) : Between(2, std::min(code.size - 1, 120));
            const int checks = Between(1, length - 1);
            const int erasures = trial % 3 == 0 ? 0 : Between(0, checks);
            // Keeps 2 * errors + erasures <= checks. With 11 checks and 4 erasures, at most (11 -
            // 4) / 2 = 3 errors fit, and 11 - 4 - 6 = 1 check is left over. Even trials go right
            // to this limit.
            const int errors = trial % 2 == 0 ? (checks - erasures) / 2 : Between(0, (checks - erasures) / 2);
            const Word sent = RandomCodeword(code, length, checks);
            Word word = Damaged(code, sent, errors, erasures);

            const Correction expected{errors, erasures, checks - erasures - 2 * errors};
            ASSERT_EQ(ReedSolomonDecoder(code.field).Decode(word, checks), expected) << code.size << " " << trial;
            ASSERT_EQ(word, sent);
        }
    }
}

// Within its capacity each corrector restores the word sent; beyond it, it gives a codeword or leaves the word alone.
TEST(Correctors, KeepTheirPromiseWithinAndBeyondTheirCapacity) {
    std::vector<Corrector> correctors;
    // The loop variable refers to an element of kCodes, which outlives the list, so the lambda may
    // capture it by reference.
    for (const ReferenceCode& code : kCodes)
        correctors.push_back({"Reed-Solomon", code, [&code](std::span<int> word, int checks) {
                                  return ReedSolomonDecoder(code.field).Decode(word, checks).has_value();
                              }});
    // A byte cannot hold a value outside the field, so an unread byte is only a wrong one.
    for (const ReferenceCode* code : {&kCodes[0], &kCodes[1]})
        correctors.push_back({"Reed-Solomon on bytes", *code,
                              [code](std::span<int> word, int checks) {
                                  // Decoding works on a byte copy that is written back on success
                                  // alone, so a refusal leaves the caller's word untouched.
                                  std::vector<uint8_t> bytes(word.begin(), word.end());
                                  if (!ReedSolomonDecoder(code->field).Decode(bytes, checks)) return false;
                                  std::ranges::copy(bytes, word.begin());
                                  return true;
                              },
                              2});
    // These two codes were already added with ReedSolomonDecoder above; here the same codes go
    // through ErrorsCorrectionZVM.
    for (const ReferenceCode* code : {&kPdf417Code, &kDotCodeCode})
        correctors.push_back({"prime field", *code,
                              [code](std::span<int> word, int checks) {
                                  return ErrorsCorrectionZVM(code->field).Correct(word, checks).has_value();
                              },
                              1, true});
    for (const Corrector& corrector : correctors) ExpectKeepsItsPromise(corrector, 2000);
}

TEST_F(ReedSolomon, CorrectsTheBytesOfTheQrStandardsExample) {
    const std::vector<uint8_t> sent{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                                    0x11, 0xEC, 0x11, 0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    auto word = sent;
    // Changes the first byte, one in the middle and the last, a check byte. Three errors use 6 of
    // the 10 checks, which leaves the 4 expected below.
    word[0] = word[7] = word[25] = 0xFF;
    EXPECT_EQ(ReedSolomonDecoder(GaloisField::QR_CODE_FIELD_256).Decode(word, 10), (Correction{3, 0, 4}));
    EXPECT_EQ(word, sent);
}

TEST_F(ReedSolomon, RefusesImpossibleSizes) {
    const ReedSolomonDecoder decoder(GaloisField::AZTEC_PARAM);
    // A word of zeros is a valid codeword, so the refusals below come from the sizes and not from
    // damage. A field of 16 allows at most 15 symbols, and the check count must lie within the
    // word.
    Word word(15);
    Word longerThanTheField(16);
    EXPECT_FALSE(decoder.Decode(word, -1));
    EXPECT_FALSE(decoder.Decode(word, 16));
    EXPECT_FALSE(decoder.Decode(longerThanTheField, 4));
}

TEST_F(ReedSolomon, PostalFrontReturnsTheMessageAlone) {
    // The code's generator polynomial is itself a codeword.
    const auto decoded = ReedSolomonZV(GaloisField::AUSTRALIAN_POST_FIELD_64).decode(Word{9, 7, 30, 29, 17, 48}, 4);
    // A refusal falls back to a default Decoded, so the comparison fails instead of reading an
    // empty optional.
    EXPECT_EQ(decoded.value_or(ReedSolomonZV::Decoded{}).message, (Word{0, 1}));
}

TEST_F(ReedSolomon, Pdf417KeepsOneCheckCodewordBackFromErasures) {
    const ErrorsCorrectionZVM corrector(GaloisField::PDF417_FIELD_929);
    Word word{5, kErasure, kErasure, kErasure, 239, 452, 327, 657, 619};  // the example of ISO 15438
    EXPECT_EQ(corrector.Correct(word, 4), (Correction{0, 3, 1}));
    EXPECT_EQ(word, (Word{5, 453, 178, 121, 239, 452, 327, 657, 619}));

    // Four erasures equal the check count. ReedSolomonDecoder accepts that, as the random trials
    // show, but this corrector refuses since no check would remain.
    std::fill_n(word.begin(), 4, kErasure);
    EXPECT_FALSE(corrector.Correct(word, 4));
}

TEST_F(ReedSolomon, DotCodeCorrectsEachInterleavedBlock) {
    // 161 codewords, 55 of them checks, make two blocks.
    const Word blocks[] = {RandomCodeword(kDotCodeCode, 81, 28), RandomCodeword(kDotCodeCode, 80, 27)};
    Word sent;
    // Even positions come from the block of 81 and odd ones from the block of 80, so neighbouring
    // codewords belong to different blocks.
    for (int i = 0; i < 161; ++i) sent.push_back(blocks[i % 2][i / 2]);

    Word word = sent;
    // A run of 52 puts 26 erasures into each block. That leaves 28 - 26 = 2 and 27 - 26 = 1
    // checks, and the reported 3 is their sum.
    std::fill_n(word.begin() + 20, 52, kErasure);
    EXPECT_EQ(DotcodeErrorCorrection::Correct(word), (Correction{0, 52, 3}));
    EXPECT_EQ(word, sent);

    // Now each block loses 27. The shorter one has just 27 checks and none to spare, which is
    // enough to refuse the whole word.
    std::fill_n(word.begin() + 20, 54, kErasure);
    EXPECT_FALSE(DotcodeErrorCorrection::Correct(word));
}

}  // namespace
}  // namespace NSZentrova
