#include <gtest/gtest.h>

#include "ecc/reed_solomon.h"
#include "pdf417/euclid/modulus_poly.h"
#include "pdf417/euclid/pdf_error_correction.h"
#include "support/reference_codes.h"

namespace NSZentrova::pdf417 {
namespace {

// The example of ISO/IEC 15438: "PDF417" with four check codewords.
const std::vector<int> kWord{5, 453, 178, 121, 239, 452, 327, 657, 619};
constexpr int kCheckCount = 4;

TEST(PDFErrorCorrection, CorrectsAnyTwoOfNineCodewords) {
    for (size_t first = 0; first < kWord.size(); ++first) {
        for (size_t second = 0; second <= first; ++second) {
            std::vector<int> word = kWord;
            word[first] = 900;
            word[second] = kErasure;
            EXPECT_TRUE(PDFErrorCorrection::Correct(word, kCheckCount).corrected);
            EXPECT_EQ(word, kWord);
        }
    }
}

TEST(PDFErrorCorrection, RefusesAsManyErasuresAsCheckCodewords) {
    std::vector<int> word = kWord;
    std::fill_n(word.begin(), kCheckCount, kErasure);
    const PDFErrorCorrectionResult result = PDFErrorCorrection::Correct(word, kCheckCount);
    EXPECT_FALSE(result.corrected);
    EXPECT_EQ(result.message, "Too many erasures");
}

TEST(PDFErrorCorrection, FailsWhenOnlyTheFirstSyndromeShowsTheErrors) {
    const GaloisField& field = GaloisField::PDF417_FIELD_929;
    ModulusPoly errors(field, {1});
    for (int power = 2; power <= kCheckCount; ++power)
        errors = errors.Multiply(ModulusPoly(field, {1, field.Negate(field.Exp(power))}));
    const std::vector<int> damaged = ModulusPoly(field, kWord).Add(errors).Coefficients();

    std::vector<int> word = damaged;
    EXPECT_FALSE(PDFErrorCorrection::Correct(word, kCheckCount).corrected);
    EXPECT_EQ(word, damaged);
}

// It takes an erasure for an error, which costs it two check codewords.
TEST(PDFErrorCorrection, KeepsItsPromiseWithinAndBeyondItsCapacity) {
    const auto correct = [](std::span<int> word, int checks) {
        return PDFErrorCorrection::Correct(word, checks).corrected;
    };
    ExpectKeepsItsPromise({"Euclid", kPdf417Code, correct, 2, true}, 1000);
}

}  // namespace
}  // namespace NSZentrova::pdf417
