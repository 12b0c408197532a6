#include "ecc/montgomery.h"

#include <algorithm>

namespace NSZentrova {

MontgomeryContext initMontgomeryContext(const BigUnsigned& oddModulus) {
    const int bits = oddModulus.bitLength();
    const BigUnsigned r = BigUnsigned(1) << bits;
    return {oddModulus, r, (r - modInversePow2(oddModulus, bits)) % r};
}

// Hensel lifting: each round of x(2 - ax) doubles the number of correct low bits.
BigUnsigned modInversePow2(const BigUnsigned& a, int bits) {
    BigUnsigned inverse = 1;
    for (int correctBits = 1; correctBits < bits;) {
        correctBits = std::min(2 * correctBits, bits);
        const BigUnsigned modulus = BigUnsigned(1) << correctBits;
        const BigUnsigned mask = modulus - 1;
        inverse = (inverse * (modulus + 2 - ((a * inverse) & mask))) & mask;
    }
    return inverse;
}

BigUnsigned montgomeryReduce(const BigUnsigned& t, const MontgomeryContext& context) {
    const BigUnsigned mask = context.r - 1;
    const BigUnsigned multiple = ((t & mask) * context.nPrime) & mask;
    const BigUnsigned reduced = (t + multiple * context.modulus) >> mask.bitLength();
    return reduced < context.modulus ? reduced : reduced - context.modulus;
}

BigUnsigned montgomeryModexpCached(const BigUnsigned& base, const BigUnsigned& exponent,
                                   const MontgomeryContext& context) {
    const BigUnsigned factor = base * context.r % context.modulus;
    BigUnsigned power = context.r % context.modulus;
    for (int i = exponent.bitLength() - 1; i >= 0; --i) {
        power = montgomeryReduce(power * power, context);
        if (exponent.bit(i)) power = montgomeryReduce(power * factor, context);
    }
    return montgomeryReduce(power, context);
}

}  // namespace NSZentrova
