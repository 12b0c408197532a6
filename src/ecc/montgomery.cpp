/*
 * Computes modular powers by working on numbers multiplied by r, a power of two, so that reduction
 * needs only masks and shifts. The context is made once per modulus; the power function then
 * brings the base into this form, squares and multiplies through montgomeryReduce, and reduces
 * once more to take r out again.
 */
#include "ecc/montgomery.h"

#include <algorithm>

namespace NSZentrova {
namespace {

BigUnsigned PowerOfTwo(int exponent) {
    BigUnsigned power;
    power.bitShiftLeft(1, exponent);
    return power;
}

}  // namespace

MontgomeryContext initMontgomeryContext(const BigUnsigned& oddModulus) {
    const BigUnsigned r = PowerOfTwo(oddModulus.bitLength());
    BigUnsigned nPrime;
    // For modulus 13, r is 16, the inverse 5 and nPrime 11: 13 * 11 = 143, which is -1 modulo 16.
    nPrime.subtract(r, modInversePow2(oddModulus, oddModulus.bitLength()));
    return {oddModulus, r, nPrime % r};
}

// Hensel lifting: each round of x(2 - ax) doubles the number of correct low bits.
BigUnsigned modInversePow2(const BigUnsigned& a, int bits) {
    // As a is odd, 1 is correct for the lowest bit. For a = 13 and 4 bits the rounds give 1, then
    // 5.
    BigUnsigned inverse = 1;
    for (int correctBits = 1; correctBits < bits;) {
        correctBits = std::min(2 * correctBits, bits);
        const BigUnsigned modulus = PowerOfTwo(correctBits);
        BigUnsigned mask;
        mask.subtract(modulus, 1);
        BigUnsigned lowBits;  // of a x, below the modulus
        lowBits.bitAnd(multiplyOptimized(a, inverse), mask);
        BigUnsigned step;  // 2 - a x, kept positive by adding the modulus
        step.add(modulus, 2);
        step.subtract(step, lowBits);
        inverse.bitAnd(multiplyOptimized(inverse, step), mask);
    }
    return inverse;
}

BigUnsigned montgomeryReduce(const BigUnsigned& t, const MontgomeryContext& context) {
    BigUnsigned mask;
    mask.subtract(context.r, 1);
    BigUnsigned multiple;
    multiple.bitAnd(t, mask);
    // Picks the multiple of the modulus that clears the low bits of t, so the shift loses nothing.
    // With modulus 13 and t = 20 it is 12, and (20 + 156) / 16 = 11.
    multiple.bitAnd(multiplyOptimized(multiple, context.nPrime), mask);
    BigUnsigned reduced;
    reduced.add(t, multiplyOptimized(multiple, context.modulus));
    reduced.bitShiftRight(reduced, mask.bitLength());
    // The quotient is below twice the modulus, so one subtraction is enough.
    if (reduced.compareTo(context.modulus) >= 0) reduced.subtract(reduced, context.modulus);
    return reduced;
}

BigUnsigned montgomeryModexpCached(const BigUnsigned& base, const BigUnsigned& exponent,
                                   const MontgomeryContext& context) {
    const BigUnsigned factor = multiplyOptimized(base, context.r) % context.modulus;
    // This is 1 in the scaled form, and also the answer for an exponent of zero.
    BigUnsigned power = context.r % context.modulus;
    for (int i = exponent.bitLength() - 1; i >= 0; --i) {
        power = montgomeryReduce(multiplyOptimized(power, power), context);
        if (exponent.bit(i)) power = montgomeryReduce(multiplyOptimized(power, factor), context);
    }
    return montgomeryReduce(power, context);
}

}  // namespace NSZentrova
