#pragma once

#include <vector>

#include "ecc/galois_field.h"

namespace NSZentrova::pdf417 {

struct ModulusPolyResult;

// A polynomial over a finite field. Combining polynomials of two different fields is a misuse, answered by
// std::invalid_argument; so is a negative degree, answered by std::length_error as a vector of that size would be.
class ModulusPoly {
public:
    // Highest degree first. Leading zeros are dropped; no coefficients, or only zeros, give the zero polynomial.
    ModulusPoly(const GaloisField& field, std::vector<int> coefficients);
    static ModulusPoly BuildMonomial(const GaloisField& field, int degree, int coefficient);

    const GaloisField& Field() const { return *field_; }
    const std::vector<int>& Coefficients() const { return coefficients_; }
    int Degree() const { return static_cast<int>(coefficients_.size()) - 1; }
    bool IsZero() const { return coefficients_.front() == 0; }
    int Coefficient(int degree) const { return degree > Degree() ? 0 : coefficients_[Degree() - degree]; }
    int EvaluateAt(int x) const;

    ModulusPoly Add(const ModulusPoly& other) const;
    ModulusPoly Subtract(const ModulusPoly& other) const { return Add(other.Negative()); }
    ModulusPoly Negative() const { return Multiply(field_->Negate(1)); }
    ModulusPoly Multiply(const ModulusPoly& other) const;
    ModulusPoly Multiply(int scalar) const { return MultiplyByMonomial(0, scalar); }
    ModulusPoly MultiplyByMonomial(int degree, int scalar) const;
    // Invalid for the zero divisor.
    ModulusPolyResult Divide(const ModulusPoly& divisor) const;
    ModulusPoly Derivative() const;

private:
    void RequireSameField(const ModulusPoly& other) const;

    const GaloisField* field_;
    std::vector<int> coefficients_;
};

struct ModulusPolyResult {
    bool valid = false;
    ModulusPoly quotient;
    ModulusPoly remainder;
};

}  // namespace NSZentrova::pdf417
