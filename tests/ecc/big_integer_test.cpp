#include "ecc/big_integer.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <stdexcept>

#include "ecc/montgomery.h"

namespace NSZentrova {
namespace {

BigUnsigned PowerOfTwo(unsigned exponent) { return BigUnsigned(1) << exponent; }

TEST(BigInteger, ComputesKnownValues) {
    BigInteger factorial = 1;
    for (int i = 1; i <= 40; ++i) factorial = factorial * i;
    EXPECT_EQ(bigIntegerToString(factorial), "815915283247897734345611269596115894272000000000");
    EXPECT_EQ(bigIntegerToString(factorial * -1 + 1), "-815915283247897734345611269596115894271999999999");
    EXPECT_EQ(bigIntegerToString(BigInteger(INT_MIN) * INT_MIN), "4611686018427387904");
    EXPECT_EQ(bigIntegerToString(BigInteger(-7) + 7), "0");
    EXPECT_EQ(bigIntegerToString(BigInteger(7) + -9), "-2");
    EXPECT_EQ(bigUnsignedToString(PowerOfTwo(128) - 1), "340282366920938463463374607431768211455");
}

TEST(BigUnsigned, DivisionUndoesMultiplication) {
    std::mt19937 random(1);
    // Long runs of ones and zeros provoke the carries and the wrong quotient guesses.
    const auto number = [&] {
        BigUnsigned value = 1;
        for (unsigned runs = random() % 8; runs > 0; --runs) {
            const unsigned length = random() % 100;
            value = (value << length) | (runs % 2 == 0 ? PowerOfTwo(length) - 1 : 0);
        }
        return value;
    };
    for (int trial = 0; trial < 3000; ++trial) {
        const BigUnsigned quotient = number();
        const BigUnsigned divisor = number();
        const BigUnsigned remainder = (divisor - 1) >> (trial % 2 == 0 ? 0 : random() % 200);
        BigUnsigned dividend = quotient * divisor + remainder;
        ASSERT_EQ(dividend % divisor, remainder);
        ASSERT_EQ(dividend /= divisor, quotient);
    }
}

TEST(BigUnsigned, ThrowsWhenThereIsNoAnswer) {
    EXPECT_THROW(BigUnsigned(-1), std::domain_error);
    EXPECT_THROW(BigUnsigned(1) - 2, std::domain_error);
    EXPECT_THROW(BigUnsigned(1) % 0, std::domain_error);
    EXPECT_THROW(BigUnsigned(1) /= 0, std::domain_error);
    EXPECT_THROW(PowerOfTwo(32).toUnsignedInt(), std::range_error);
}

TEST(Montgomery, RaisesToPowers) {
    const MontgomeryContext textbookRsa = initMontgomeryContext(3233);
    EXPECT_EQ(montgomeryModexpCached(65, 17, textbookRsa), 2790);
    EXPECT_EQ(montgomeryModexpCached(2790 + 3233, 413, textbookRsa), 65);
    EXPECT_EQ(montgomeryModexpCached(65, 0, textbookRsa), 1);

    // Fermat: a^p = a modulo a prime.
    for (const BigUnsigned& prime : {PowerOfTwo(255) - 19, PowerOfTwo(1024) - 105}) {
        const BigUnsigned base = PowerOfTwo(200) + 12345;
        EXPECT_EQ(montgomeryModexpCached(base, prime, initMontgomeryContext(prime)), base);
    }
}

}  // namespace
}  // namespace NSZentrova
