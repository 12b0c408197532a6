// Modular powers without long division.
#pragma once

#include "ecc/big_integer.h"

namespace NSZentrova {

// What Montgomery multiplication needs to know about one odd modulus. Costly to make: keep it with its key.
struct MontgomeryContext {
    BigUnsigned modulus;
    BigUnsigned r;       // the lowest power of two above the modulus
    BigUnsigned nPrime;  // modulus * nPrime = -1 (mod r)
};

MontgomeryContext initMontgomeryContext(const BigUnsigned& oddModulus);

// The inverse of an odd number modulo 2^bits.
BigUnsigned modInversePow2(const BigUnsigned& a, int bits);

// t / r modulo the modulus, for t below modulus * r.
BigUnsigned montgomeryReduce(const BigUnsigned& t, const MontgomeryContext& context);

// base^exponent modulo the context's modulus. Its time depends on the exponent, so it suits public keys only.
BigUnsigned montgomeryModexpCached(const BigUnsigned& base, const BigUnsigned& exponent,
                                   const MontgomeryContext& context);

}  // namespace NSZentrova
