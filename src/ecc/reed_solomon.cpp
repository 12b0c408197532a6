#include "ecc/reed_solomon.h"

#include <algorithm>
#include <array>

namespace NSZentrova {
namespace {

// The longest word of any symbology has 1664 symbols (Aztec, 32 layers).
constexpr int kMaxWordLength = 2048;

// A list of field elements on the stack. As a polynomial it holds the constant term first.
class Terms {
public:
    explicit Terms(int size = 0) { Resize(size); }
    Terms(const Terms& other) { *this = other; }
    Terms& operator=(const Terms& other) {
        if (this != &other) std::copy_n(other.values_.begin(), size_ = other.size_, values_.begin());
        return *this;
    }

    int Size() const { return size_; }
    int& operator[](int i) { return values_[i]; }
    int operator[](int i) const { return values_[i]; }
    bool AllZero() const { return std::count(values_.begin(), values_.begin() + size_, 0) == size_; }

    void Append(int value) { values_[size_++] = value; }
    void Resize(int size) {
        while (size_ < size) Append(0);
        size_ = size;
    }

private:
    std::array<int, kMaxWordLength + 1> values_;  // unset beyond size_: most words need a few dozen
    int size_ = 0;
};

int Evaluate(const GaloisField& field, const Terms& polynomial, int x) {
    int value = 0;
    for (int i = polynomial.Size() - 1; i >= 0; --i) value = field.Add(field.Multiply(value, x), polynomial[i]);
    return value;
}

// The coefficient of x^degree in the product of two polynomials.
int ProductTerm(const GaloisField& field, const Terms& a, const Terms& b, int degree) {
    int sum = 0;
    for (int i = std::min(degree, a.Size() - 1); i >= 0; --i) sum = field.Add(sum, field.Multiply(a[i], b[degree - i]));
    return sum;
}

// target -= scale * x^shift * source
void SubtractScaled(const GaloisField& field, Terms& target, const Terms& source, int scale, int shift) {
    target.Resize(std::max(target.Size(), source.Size() + shift));
    for (int i = 0; i < source.Size(); ++i)
        target[i + shift] = field.Subtract(target[i + shift], field.Multiply(scale, source[i]));
}

// All syndromes advance together, which keeps their chains of look-ups independent of each other.
Terms Syndromes(const GaloisField& field, const Terms& word, int count) {
    Terms syndromes(count);
    const GaloisField local = field;  // a copy cannot alias the syndromes, so it stays in registers
    for (int degree = word.Size() - 1; degree >= 0; --degree) {
        const int symbol = word[degree];
        for (int j = 0; j < count; ++j)
            syndromes[j] = local.Add(local.MultiplyByPower(syndromes[j], local.GeneratorBase() + j), symbol);
    }
    return syndromes;
}

// The polynomial whose roots are the inverses of Exp(degree) for the given degrees.
Terms LocatorOf(const GaloisField& field, const Terms& degrees) {
    Terms locator;
    locator.Append(1);
    for (int i = 0; i < degrees.Size(); ++i) SubtractScaled(field, locator, Terms(locator), field.Exp(degrees[i]), 1);
    return locator;
}

// Berlekamp-Massey, started from the erasures: gives the shortest locator that explains the syndromes.
Terms ErrataLocator(const GaloisField& field, const Terms& syndromes, const Terms& erasures) {
    Terms locator = LocatorOf(field, erasures);
    Terms previous = locator;
    int previousDiscrepancy = 1;
    for (int n = erasures.Size(), shift = 1; n < syndromes.Size(); ++n, ++shift) {
        const int discrepancy = ProductTerm(field, locator, syndromes, n);
        if (discrepancy == 0) continue;
        const Terms before = locator;
        SubtractScaled(field, locator, previous, field.Divide(discrepancy, previousDiscrepancy), shift);
        if (locator.Size() > before.Size()) {
            previous = before;
            previousDiscrepancy = discrepancy;
            shift = 0;
        }
    }
    return locator;
}

// Chien search and Forney's formula. False unless the locator has all of its roots inside the word.
bool RemoveErrata(const GaloisField& field, const Terms& locator, const Terms& syndromes, Terms& word) {
    const int errata = locator.Size() - 1;
    Terms evaluator;
    Terms derivative;
    for (int i = 0; i < errata; ++i) {
        evaluator.Append(ProductTerm(field, locator, syndromes, i));
        derivative.Append(field.Repeat(locator[i + 1], i + 1));
    }
    int found = 0;
    for (int degree = 0; degree < word.Size() && found < errata; ++degree) {
        const int location = field.Exp(degree);
        const int root = field.Inverse(location);
        if (Evaluate(field, locator, root) != 0) continue;
        const int slope = Evaluate(field, derivative, root);
        if (slope == 0) return false;
        const int scale = field.Divide(location, field.Exp(degree * field.GeneratorBase()));
        const int change = field.Multiply(scale, field.Divide(Evaluate(field, evaluator, root), slope));
        word[degree] = field.Add(word[degree], change);
        ++found;
    }
    return found == errata;
}

// `erasures` holds the degrees of the unread symbols, which are zero in `word`.
std::optional<Correction> Repair(const GaloisField& field, Terms& word, const Terms& erasures, int checkCount) {
    const int afterErasures = checkCount - erasures.Size();
    if (afterErasures < 0) return std::nullopt;
    const Terms syndromes = Syndromes(field, word, checkCount);
    if (syndromes.AllZero()) return Correction{.erasures = erasures.Size(), .spareChecks = afterErasures};

    const Terms locator = ErrataLocator(field, syndromes, erasures);
    const int errors = locator.Size() - 1 - erasures.Size();
    if (2 * errors > afterErasures || !RemoveErrata(field, locator, syndromes, word)) return std::nullopt;
    if (!Syndromes(field, word, checkCount).AllZero()) return std::nullopt;
    return Correction{.errors = errors, .erasures = erasures.Size(), .spareChecks = afterErasures - 2 * errors};
}

template <typename Symbol>
std::optional<Correction> DecodeWord(const GaloisField& field, std::span<Symbol> symbols, int checkCount) {
    if (std::ssize(symbols) > std::min(field.Size() - 1, kMaxWordLength)) return std::nullopt;
    if (checkCount < 0 || checkCount > std::ssize(symbols)) return std::nullopt;

    Terms word;
    Terms erasures;
    for (auto symbol = symbols.rbegin(); symbol != symbols.rend(); ++symbol) {
        const int value = *symbol;
        const bool erased = value < 0 || value >= field.Size();
        if (erased) erasures.Append(word.Size());
        word.Append(erased ? 0 : value);
    }
    const auto correction = Repair(field, word, erasures, checkCount);
    if (!correction) return std::nullopt;
    for (int degree = 0; degree < word.Size(); ++degree) symbols.rbegin()[degree] = static_cast<Symbol>(word[degree]);
    return correction;
}

}  // namespace

std::optional<Correction> ReedSolomonDecoder::Decode(std::span<int> word, int checkCount) const {
    return DecodeWord(field_, word, checkCount);
}

std::optional<Correction> ReedSolomonDecoder::Decode(std::span<uint8_t> word, int checkCount) const {
    return DecodeWord(field_, word, checkCount);
}

std::optional<ReedSolomonZV::Decoded> ReedSolomonZV::decode(std::span<const int> received, int parityCount) const {
    std::vector<int> word(received.begin(), received.end());
    const auto correction = decoder_.Decode(word, parityCount);
    if (!correction) return std::nullopt;
    word.resize(word.size() - parityCount);
    return Decoded{std::move(word), *correction};
}

}  // namespace NSZentrova
