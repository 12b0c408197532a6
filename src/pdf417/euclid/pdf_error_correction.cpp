#include "pdf417/euclid/pdf_error_correction.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "ecc/reed_solomon.h"
#include "pdf417/euclid/modulus_poly.h"

namespace NSZentrova::pdf417::PDFErrorCorrection {
namespace {

const GaloisField& Field() { return GaloisField::PDF417_FIELD_929; }

ModulusPoly Syndromes(const std::vector<int>& word, int checkCount) {
    const ModulusPoly received(Field(), word);
    std::vector<int> syndromes;
    for (int power = checkCount; power > 0; --power) syndromes.push_back(received.EvaluateAt(Field().Exp(power)));
    return {Field(), std::move(syndromes)};
}

// Both up to one common factor, which neither the roots nor the magnitudes depend on.
struct ErrorPolynomials {
    ModulusPoly locator;
    ModulusPoly evaluator;
};

ErrorPolynomials RunEuclideanAlgorithm(const ModulusPoly& syndromes, int checkCount) {
    ErrorPolynomials last{{Field(), {0}}, ModulusPoly::BuildMonomial(Field(), checkCount, 1)};
    ErrorPolynomials current{{Field(), {1}}, syndromes};
    while (current.evaluator.Degree() >= checkCount / 2 && !current.evaluator.IsZero()) {
        const ModulusPolyResult division = last.evaluator.Divide(current.evaluator);
        last = std::exchange(current,
                             {last.locator.Subtract(division.quotient.Multiply(current.locator)), division.remainder});
    }
    return current;
}

// The inverses of the locator's roots; none unless there are as many as its degree.
std::optional<std::vector<int>> FindErrorLocations(const ModulusPoly& locator) {
    std::vector<int> locations;
    for (int x = 1; x < Field().Size() && std::ssize(locations) < locator.Degree(); ++x)
        if (locator.EvaluateAt(x) == 0) locations.push_back(Field().Inverse(x));
    if (std::ssize(locations) != locator.Degree()) return std::nullopt;
    return locations;
}

// Forney's formula.
std::vector<int> FindErrorMagnitudes(const ErrorPolynomials& polynomials, const std::vector<int>& locations) {
    const ModulusPoly derivative = polynomials.locator.Derivative();
    std::vector<int> magnitudes;
    for (const int location : locations) {
        const int x = Field().Inverse(location);
        magnitudes.push_back(
            Field().Negate(Field().Divide(polynomials.evaluator.EvaluateAt(x), derivative.EvaluateAt(x))));
    }
    return magnitudes;
}

bool RemoveErrors(std::vector<int>& word, int checkCount) {
    const ErrorPolynomials polynomials = RunEuclideanAlgorithm(Syndromes(word, checkCount), checkCount);
    const auto locations = FindErrorLocations(polynomials.locator);
    if (!locations) return false;
    const std::vector<int> magnitudes = FindErrorMagnitudes(polynomials, *locations);
    for (size_t i = 0; i < magnitudes.size(); ++i) {
        const auto position = std::ssize(word) - 1 - Field().Log((*locations)[i]);
        if (position < 0) return false;
        word[position] = Field().Subtract(word[position], magnitudes[i]);
    }
    // Syndromes of low degree end the algorithm at once with no error found, although there are too many.
    return Syndromes(word, checkCount).IsZero();
}

}  // namespace

PDFErrorCorrectionResult Correct(std::span<int> values, int checkCount) {
    const int erasureCount = static_cast<int>(std::ranges::count(values, kErasure));
    if (erasureCount >= checkCount) return {false, erasureCount, "Too many erasures"};
    std::vector<int> word(values.begin(), values.end());
    std::ranges::replace(word, kErasure, 0);
    if (!RemoveErrors(word, checkCount)) return {false, erasureCount};
    std::ranges::copy(word, values.begin());
    return {true, erasureCount};
}

}  // namespace NSZentrova::pdf417::PDFErrorCorrection
