/*
 * Checks the error correction of PDF417 and the polynomial arithmetic modulo 929 beside it. Most
 * correction tests damage copies of one known word, pass them to PDFErrorCorrection::Correct,
 * which repairs its argument in place, and compare the outcome with the original or, after a
 * failure, with the damaged input. The container test goes through the overload that fills a
 * report, and the ModulusPoly tests cover normal arithmetic first and misuse after it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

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
            // No codeword of the example is 900, so this is always a real error. Where second
            // equals first, the erasure overwrites it and the word has a single fault.
            word[first] = 900;
            word[second] = kErasure;
            EXPECT_TRUE(PDFErrorCorrection::Correct(word, kCheckCount).Corrected());
            EXPECT_EQ(word, kWord);
        }
    }
}

TEST(PDFErrorCorrection, RefusesAsManyErasuresAsCheckCodewords) {
    std::vector<int> word = kWord;
    // Four erasures for four check codewords are already too many, and the message shows that they
    // are refused for their number.
    std::fill_n(word.begin(), kCheckCount, kErasure);
    const PDFErrorCorrectionResult result = PDFErrorCorrection::Correct(word, kCheckCount);
    EXPECT_EQ(result.status, PDFErrorCorrectionResult::kFailed);
    EXPECT_EQ(result.message, "Too many erasures");
    EXPECT_EQ(result.erasureCount, kCheckCount);
}

TEST(PDFErrorCorrection, FailsWhenOnlyTheFirstSyndromeShowsTheErrors) {
    const GaloisField& field = GaloisField::PDF417_FIELD_929;
    // The product of (x - 3^k) for k = 2, 3 and 4 is zero at 9, 27 and 81 but not at 3, so of the
    // four syndromes only the first is nonzero. Its four coefficients change the last four
    // codewords, more than can be corrected, so a decoder that overlooks the first syndrome would
    // accept a damaged word.
    ModulusPoly errors(field, {1});
    for (int power = 2; power <= kCheckCount; ++power)
        errors = errors.Multiply(ModulusPoly(field, {1, field.Negate(field.Exp(power))}));
    const std::vector<int> damaged = ModulusPoly(field, kWord).Add(errors).Coefficients();

    std::vector<int> word = damaged;
    EXPECT_FALSE(PDFErrorCorrection::Correct(word, kCheckCount).Corrected());
    // A failed correction must leave the word as it was read.
    EXPECT_EQ(word, damaged);
}

// It takes an erasure for an error, which costs it two check codewords.
TEST(PDFErrorCorrection, KeepsItsPromiseWithinAndBeyondItsCapacity) {
    const auto correct = [](std::span<int> word, int checks) {
        return PDFErrorCorrection::Correct(word, checks).Corrected();
    };
    ExpectKeepsItsPromise({"Euclid", kPdf417Code, correct, 2, true}, 1000);
}

// A symbol of level 1, whose four check codewords are those of the example.
TEST(PDFErrorCorrection, ReportsOnTheCodewordsOfAContainer) {
    const ZVImage image;
    const auto containerWith = [&](const std::vector<int>& values) {
        PDFContainer container{image, 1};
        container.checkCount = kCheckCount;
        for (const int value : values) container.codewords.push_back({.value = value});
        return container;
    };
    const auto valuesOf = [](const PDFContainer& container) {
        std::vector<int> values;
        for (const ZVPDFCodeword& codeword : container.codewords) values.push_back(codeword.value);
        return values;
    };
    struct Case {
        std::vector<int> read;
        int status;
        int erasures;
        std::vector<int> after;
    };
    std::vector<int> twoWrong = kWord, twoErased = kWord, fourErased = kWord;
    // One wrong data codeword and one wrong check codeword, which together use up all four check
    // codewords.
    twoWrong[1] = twoWrong[7] = 0;
    twoErased[0] = twoErased[8] = kErasure;
    std::fill_n(fourErased.begin() + 2, 4, kErasure);
    // Status 100 is expected for an intact word as well as for a repaired one. The erasure count
    // tells what was read, so it stays 2 after a successful repair.
    for (const auto& [read, status, erasures, after] :
         {Case{kWord, 100, 0, kWord}, Case{twoWrong, 100, 0, kWord}, Case{twoErased, 100, 2, kWord},
          Case{fourErased, -1, 4, fourErased}}) {
        PDFContainer container = containerWith(read);
        PDFErrorCorrectionResult report;
        PDFErrorCorrection::Correct(container, report);
        EXPECT_EQ(report.status, status);
        EXPECT_EQ(report.codewordCount, 9);
        EXPECT_EQ(report.checkCount, kCheckCount);
        EXPECT_EQ(report.erasureCount, erasures);
        EXPECT_EQ(report.ecLevel, 1);
        EXPECT_EQ(valuesOf(container), after);
    }
}

TEST(ModulusPoly, KeepsToTheFieldsArithmetic) {
    const GaloisField& field = GaloisField::PDF417_FIELD_929;
    // Coefficients run from the highest power down. Leading zeros are dropped, but the zero
    // polynomial keeps a single 0.
    EXPECT_EQ(ModulusPoly(field, {0, 0, 5, 1}).Coefficients(), (std::vector{5, 1}));
    EXPECT_EQ(ModulusPoly(field, {0, 0, 0}).Coefficients(), std::vector{0});
    // 928 + 2 is 930, which is 1 modulo 929; 3 * 310 below gives the same 930.
    EXPECT_EQ(ModulusPoly(field, {928, 2}).EvaluateAt(1), 1);
    const ModulusPoly p(field, {7, 0, 928, 3});
    EXPECT_EQ(p.Subtract(p).Coefficients(), std::vector{0});
    EXPECT_EQ(field.Inverse(3), 310);
    EXPECT_EQ(GaloisField::DOTCODE_FIELD_113.Multiply(112, 112), 1);

    const ModulusPolyResult division = p.Divide(ModulusPoly(field, {1, 5}));
    ASSERT_TRUE(division.valid);
    // Dividing by x + 5 gives the quotient {7, 894, 174} and the remainder 62, and multiplying
    // back must restore p.
    EXPECT_EQ(division.quotient.Multiply(ModulusPoly(field, {1, 5})).Add(division.remainder).Coefficients(),
              p.Coefficients());
}

TEST(ModulusPoly, AnswersMisuseWithoutHangingOrOverrunning) {
    const GaloisField& field = GaloisField::PDF417_FIELD_929;
    const ModulusPoly p(field, {7, 0, 928, 3});
    // Division reports a zero divisor or a foreign field through valid, which callers must check,
    // whereas Add and Multiply throw when the fields differ.
    EXPECT_FALSE(p.Divide(ModulusPoly(field, {0})).valid);
    EXPECT_FALSE(p.Divide(ModulusPoly(GaloisField::DOTCODE_FIELD_113, {1, 5})).valid);
    EXPECT_THROW(ModulusPoly::BuildMonomial(field, -1, 1), std::length_error);
    EXPECT_THROW(p.MultiplyByMonomial(-3, 2), std::length_error);
    EXPECT_THROW(p.Add(ModulusPoly(GaloisField::DOTCODE_FIELD_113, {1})), std::invalid_argument);
    EXPECT_THROW(p.Multiply(ModulusPoly(GaloisField::DOTCODE_FIELD_113, {1})), std::invalid_argument);
}

}  // namespace
}  // namespace NSZentrova::pdf417
