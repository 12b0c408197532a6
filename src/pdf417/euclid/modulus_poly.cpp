/*
 * Arithmetic on polynomials whose coefficients lie in a finite field. Each operation that yields a
 * polynomial passes its raw coefficients through the constructor, which trims them, so the other
 * methods can rely on a nonzero leading coefficient except in the zero polynomial. Division is
 * built from the monomial product and subtraction.
 */
#include "pdf417/euclid/modulus_poly.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace NSZentrova::pdf417 {

ModulusPoly::ModulusPoly(const GaloisField& field, std::vector<int> coefficients)
    : field_(&field), coefficients_(std::move(coefficients)) {
    coefficients_.erase(coefficients_.begin(), std::ranges::find_if(coefficients_, [](int c) { return c != 0; }));
    // One zero stays, so the zero polynomial has degree 0, not -1, and front() is valid.
    if (coefficients_.empty()) coefficients_.push_back(0);
}

ModulusPoly ModulusPoly::BuildMonomial(const GaloisField& field, int degree, int coefficient) {
    return ModulusPoly(field, {1}).MultiplyByMonomial(degree, coefficient);
}

void ModulusPoly::RequireSameField(const ModulusPoly& other) const {
    if (field_ != other.field_) throw std::invalid_argument("ModulusPolys do not have same ModulusGF field");
}

// Horner's rule from the highest degree down: {2, 3, 4} at 5 goes 2, 13, 69.
int ModulusPoly::EvaluateAt(int x) const {
    int value = 0;
    for (const int coefficient : coefficients_) value = field_->Add(field_->Multiply(value, x), coefficient);
    return value;
}

ModulusPoly ModulusPoly::Add(const ModulusPoly& other) const {
    RequireSameField(other);
    std::vector<int> sum;
    for (int degree = std::max(Degree(), other.Degree()); degree >= 0; --degree)
        sum.push_back(field_->Add(Coefficient(degree), other.Coefficient(degree)));
    return {*field_, std::move(sum)};
}

ModulusPoly ModulusPoly::Multiply(const ModulusPoly& other) const {
    RequireSameField(other);
    // Indices count down from the highest degree, so the product of items i and j belongs at i +
    // j.
    std::vector<int> product(Degree() + other.Degree() + 1);
    for (int i = 0; i <= Degree(); ++i)
        for (int j = 0; j <= other.Degree(); ++j)
            product[i + j] = field_->Add(product[i + j], field_->Multiply(coefficients_[i], other.coefficients_[j]));
    return {*field_, std::move(product)};
}

ModulusPoly ModulusPoly::MultiplyByMonomial(int degree, int scalar) const {
    // Checked first, since a small negative degree would make the vector shorter than the
    // coefficients written into it.
    if (degree < 0) throw std::length_error("negative degree of a monomial");
    std::vector<int> product(coefficients_.size() + degree);
    std::ranges::transform(coefficients_, product.begin(), [&](int c) { return field_->Multiply(c, scalar); });
    return {*field_, std::move(product)};
}

ModulusPolyResult ModulusPoly::Divide(const ModulusPoly& divisor) const {
    ModulusPolyResult result{false, {*field_, {}}, *this};
    if (field_ != divisor.field_ || divisor.IsZero()) return result;
    ModulusPoly& remainder = result.remainder;
    // Each pass cancels the leading term, so the degree falls. The zero test is needed for a
    // constant divisor, whose degree 0 a zero remainder still matches. {1, 5, 6} by {1, 2} leaves
    // {3, 6}, then zero, with the quotient {1, 3}.
    while (remainder.Degree() >= divisor.Degree() && !remainder.IsZero()) {
        const int degree = remainder.Degree() - divisor.Degree();
        const int scale = field_->Divide(remainder.coefficients_.front(), divisor.coefficients_.front());
        result.quotient = result.quotient.Add(BuildMonomial(*field_, degree, scale));
        remainder = remainder.Subtract(divisor.MultiplyByMonomial(degree, scale));
    }
    result.valid = true;
    return result;
}

ModulusPoly ModulusPoly::Derivative() const {
    std::vector<int> derivative;
    // The constant term drops out, so a constant gives no coefficients and thus the zero
    // polynomial.
    for (int degree = Degree(); degree > 0; --degree) derivative.push_back(field_->Repeat(Coefficient(degree), degree));
    return {*field_, std::move(derivative)};
}

}  // namespace NSZentrova::pdf417
