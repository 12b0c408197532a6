#pragma once

#include <vector>

#include "ecc/galois_field.h"

namespace NSZentrova::pdf417 {

struct ModulusPolyResult;

// A polynomial over a finite field. The operands of an operation must be over the same field.
class ModulusPoly {
public:
    // Highest degree first. Leading zeros are dropped; no coefficients, or only zeros, give the zero polynomial.
    ModulusPoly(const GaloisField& field, std::vector<int> coefficients);
    static ModulusPoly BuildMonomial(const GaloisField& field, int degree, int coefficient);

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
    // The divisor must not be zero.
    ModulusPolyResult Divide(const ModulusPoly& divisor) const;
    ModulusPoly Derivative() const;

private:
    const GaloisField* field_;
    std::vector<int> coefficients_;
};

struct ModulusPolyResult {
    ModulusPoly quotient;
    ModulusPoly remainder;
};

}  // namespace NSZentrova::pdf417
