/*
 * Repairs a sequence of codewords whose last values are checks. The values are taken as a
 * polynomial and give syndromes, the Euclidean algorithm turns these into a locator and an
 * evaluator, and from the two come the places and sizes of the errors to subtract. Syndromes
 * computed afresh decide whether the result counts. The work is done on a copy, and the caller's
 * values change only on success.
 */
#include "pdf417/euclid/pdf_error_correction.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

#include "ecc/reed_solomon.h"
#include "pdf417/euclid/modulus_poly.h"

namespace NSZentrova::pdf417::PDFErrorCorrection {
namespace {

const GaloisField& Field() { return GaloisField::PDF417_FIELD_929; }

// The last value of the word is its constant term. The reading at Exp(1) becomes the constant term
// of the result and the one at Exp(checkCount) its highest. All are zero when the word is already
// valid.
ModulusPoly Syndromes(const std::vector<int>& word, int checkCount) {
    const ModulusPoly received(Field(), word);
    std::vector<int> syndromes;
    for (int power = checkCount; power > 0; --power) syndromes.push_back(received.EvaluateAt(Field().Exp(power)));
    return {Field(), std::move(syndromes)};
}

struct ErrorPolynomials {
    ModulusPoly locator;    // sigma, whose constant term is 1
    ModulusPoly evaluator;  // omega
};

// Both pairs keep the rule that locator times syndromes equals evaluator modulo x^checkCount.
// Stopping at half the checks limits the locator too: with 8 checks the evaluator ends at degree 3
// or less and the locator at 4 or less.
std::optional<ErrorPolynomials> RunEuclideanAlgorithm(const ModulusPoly& syndromes, int checkCount) {
    ErrorPolynomials last{{Field(), {0}}, ModulusPoly::BuildMonomial(Field(), checkCount, 1)};
    ErrorPolynomials current{{Field(), {1}}, syndromes};
    while (current.evaluator.Degree() >= checkCount / 2) {
        // Zero has degree 0, so it gets here only when checkCount / 2 is 0.
        if (current.evaluator.IsZero()) return std::nullopt;
        const ModulusPolyResult division = last.evaluator.Divide(current.evaluator);
        if (!division.valid) return std::nullopt;
        last = std::exchange(current,
                             {last.locator.Subtract(division.quotient.Multiply(current.locator)), division.remainder});
    }
    const int constantTerm = current.locator.Coefficient(0);
    // Zero has no inverse. Scaling both polynomials by the same factor keeps the rule between them
    // and makes the constant term 1.
    if (constantTerm == 0) return std::nullopt;
    const int inverse = Field().Inverse(constantTerm);
    return ErrorPolynomials{current.locator.Multiply(inverse), current.evaluator.Multiply(inverse)};
}

// The inverses of the locator's roots; none unless there are as many as its degree.
std::optional<std::vector<int>> FindErrorLocations(const ModulusPoly& locator) {
    std::vector<int> locations;
    for (int x = 1; x < Field().Size() && std::ssize(locations) < locator.Degree(); ++x)
        if (locator.EvaluateAt(x) == 0) locations.push_back(Field().Inverse(x));
    // A repeated root is met only once, so it leaves the count short.
    if (std::ssize(locations) != locator.Degree()) return std::nullopt;
    return locations;
}

// Forney's formula.
std::vector<int> FindErrorMagnitudes(const ErrorPolynomials& polynomials, const std::vector<int>& locations) {
    // There are as many distinct roots as the locator's degree, so each is simple and the
    // derivative is not zero there.
    const ModulusPoly derivative = polynomials.locator.Derivative();
    std::vector<int> magnitudes;
    for (const int location : locations) {
        const int x = Field().Inverse(location);
        magnitudes.push_back(
            Field().Negate(Field().Divide(polynomials.evaluator.EvaluateAt(x), derivative.EvaluateAt(x))));
    }
    return magnitudes;
}

// The word may be partly changed when this returns false, so the caller passes a copy.
bool RemoveErrors(std::vector<int>& word, int checkCount) {
    const ModulusPoly syndromes = Syndromes(word, checkCount);
    if (syndromes.IsZero()) return true;
    const auto polynomials = RunEuclideanAlgorithm(syndromes, checkCount);
    if (!polynomials) return false;
    const auto locations = FindErrorLocations(polynomials->locator);
    if (!locations) return false;
    const std::vector<int> magnitudes = FindErrorMagnitudes(*polynomials, *locations);
    for (size_t i = 0; i < magnitudes.size(); ++i) {
        // The logarithm of a location is its distance from the last value. In a word of 10 values,
        // 3 means index 6, while 12 would lie before the first value and shows a false solution.
        const auto position = std::ssize(word) - 1 - Field().Log((*locations)[i]);
        if (position < 0) return false;
        word[position] = Field().Subtract(word[position], magnitudes[i]);
    }
    // Syndromes of low degree end the algorithm at once with no error found, although there are too many.
    return Syndromes(word, checkCount).IsZero();
}

}  // namespace

PDFErrorCorrectionResult Correct(std::span<int> values, int checkCount) {
    PDFErrorCorrectionResult report{.codewordCount = static_cast<int>(values.size()),
                                    .checkCount = checkCount,
                                    .erasureCount = static_cast<int>(std::ranges::count(values, kErasure))};
    // This also turns away a checkCount of 0, even without erasures.
    if (report.erasureCount >= checkCount) {
        report.message = "Too many erasures";
        return report;
    }
    std::vector<int> word(values.begin(), values.end());
    // An erasure becomes a 0, which is then an error to be found like the others unless the true
    // value was 0.
    std::ranges::replace(word, kErasure, 0);
    if (!RemoveErrors(word, checkCount)) return report;
    std::ranges::copy(word, values.begin());
    report.status = PDFErrorCorrectionResult::kCorrected;
    return report;
}

// The level is set after the call, which replaces the whole report, and is filled in after a
// failure too. For a standard symbol, 64 check codewords give level 5.
void Correct(PDFContainer& container, PDFErrorCorrectionResult& report) {
    std::vector<int> values(container.codewords.size());
    std::ranges::transform(container.codewords, values.begin(), &ZVPDFCodeword::value);
    report = Correct(values, container.checkCount);
    // A standard symbol of level L has 2^(L + 1) check codewords.
    report.ecLevel =
        container.microVersion ? container.checkCount : std::countr_zero(unsigned(container.checkCount)) - 1;
    if (!report.Corrected()) return;
    for (size_t i = 0; i < values.size(); ++i) container.codewords[i].value = values[i];
}

}  // namespace NSZentrova::pdf417::PDFErrorCorrection
