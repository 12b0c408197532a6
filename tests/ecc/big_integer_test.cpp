/*
 * Checks big signed and unsigned integer arithmetic, and the modular powers built on it, against
 * known decimal strings, small worked cases and identities that must hold. The arithmetic methods
 * write their result into the object they are called on, so the tests declare a value first and
 * then fill it, often with that same value as an operand. Two helpers wrap this style into
 * expressions and supply operands far wider than a machine word. Operations without an answer
 * throw a C string, which one test catches and compares.
 */
#include "ecc/big_integer.h"

#include <gmock/gmock.h>

#include <climits>
#include <random>
#include <string_view>

#include "ecc/montgomery.h"

namespace NSZentrova {
namespace {

BigUnsigned PowerOfTwo(int exponent) {
    BigUnsigned power;
    power.bitShiftLeft(1, exponent);
    return power;
}

// Needs a >= b: subtract throws when the result would be negative. Equal operands are fine and
// give zero.
BigUnsigned Minus(const BigUnsigned& a, const BigUnsigned& b) {
    BigUnsigned difference;
    difference.subtract(a, b);
    return difference;
}

TEST(BigInteger, ComputesKnownValues) {
    BigInteger factorial = 1;
    for (int i = 1; i <= 40; ++i) factorial.multiply(factorial, i);
    EXPECT_EQ(bigIntegerToString(factorial), "815915283247897734345611269596115894272000000000");
    BigInteger negated;
    negated.multiply(factorial, -1);
    // Adding 1 to a negative number shrinks its magnitude, so the borrow has to run through all
    // nine trailing zeros of 40!.
    negated.add(negated, 1);
    EXPECT_EQ(bigIntegerToString(negated), "-815915283247897734345611269596115894271999999999");

    // Covers opposite signs that cancel to a plain "0", a sign taken from the larger magnitude,
    // and a sum just below the range of int.
    const std::tuple<int, int, const char*> sums[] = {{-7, 7, "0"}, {7, -9, "-2"}, {INT_MIN, -1, "-2147483649"}};
    for (const auto& [a, b, sum] : sums) {
        BigInteger value;
        value.add(a, b);
        EXPECT_EQ(bigIntegerToString(value), sum);
    }
    BigInteger square;
    square.multiply(INT_MIN, INT_MIN);
    EXPECT_EQ(bigIntegerToString(square), "4611686018427387904");
    EXPECT_EQ(bigUnsignedToString(Minus(PowerOfTwo(128), 1)), "340282366920938463463374607431768211455");
}

TEST(BigUnsigned, WritesIntoAnOperandAndComparesAsMinusOneZeroOrOne) {
    BigUnsigned value = 3;
    value.multiply(value, value);
    value.add(value, value);
    EXPECT_EQ(value, 18);
    // A negative count reverses the direction: 18 shifted left by -1 is 9, and 9 shifted right by
    // -2 is 36.
    value.bitShiftLeft(value, -1);  // the other way
    EXPECT_EQ(value, 9);
    value.bitShiftRight(value, -2);
    EXPECT_EQ(value, 36);
    EXPECT_EQ(multiplyOptimized(PowerOfTwo(100), PowerOfTwo(30)), PowerOfTwo(130));

    EXPECT_EQ(BigUnsigned(2).compareTo(3), -1);
    EXPECT_EQ(PowerOfTwo(64).compareTo(PowerOfTwo(64)), 0);
    EXPECT_EQ(PowerOfTwo(64).compareTo(Minus(PowerOfTwo(64), 1)), 1);
}

TEST(BigUnsigned, DividesWithItsRemainderInPlace) {
    BigUnsigned dividend = 47;
    BigUnsigned quotient = 99;
    // The object keeps the remainder and the argument receives the quotient: 47 = 4 * 10 + 7, so
    // the old 99 is overwritten.
    dividend.divideWithRemainder(10, quotient);
    EXPECT_EQ(dividend, 7);
    EXPECT_EQ(quotient, 4);
    // A zero divisor does not throw here, unlike in operator % and operator /=; it is treated like
    // a divisor larger than the dividend.
    for (const BigUnsigned& larger : {BigUnsigned(0), BigUnsigned(8)}) {  // no quotient, and this stays
        dividend.divideWithRemainder(larger, quotient);
        EXPECT_EQ(dividend, 7);
        EXPECT_EQ(quotient, 0);
    }
}

TEST(BigUnsigned, DivisionUndoesMultiplication) {
    // The fixed seed gives the same sequence on every run, so a failing trial can be repeated.
    std::mt19937 random(1);
    // Long runs of ones and zeros provoke the carries and the wrong quotient guesses.
    const auto number = [&] {
        // Starting from 1 keeps the result above zero, because shifts and ORs never drop the top
        // bit. The divisor therefore is never zero, and divisor - 1 below cannot throw.
        BigUnsigned value = 1;
        for (unsigned runs = random() % 8; runs > 0; --runs) {
            const int length = static_cast<int>(random() % 100);
            value.bitShiftLeft(value, length);
            // Even runs append ones, odd runs zeros. Two runs of lengths 3 and 2 turn 1 into
            // binary 1111 and then 111100, which is 60. Length 0 changes nothing, as the mask is 1
            // - 1.
            value.bitOr(value, runs % 2 == 0 ? Minus(PowerOfTwo(length), 1) : 0);
        }
        return value;
    };
    for (int trial = 0; trial < 3000; ++trial) {
        const BigUnsigned quotient = number();
        const BigUnsigned divisor = number();
        // Even trials use the largest legal remainder, divisor - 1, and odd ones shift it down.
        // Staying below the divisor is what makes quotient and remainder the unique answer.
        BigUnsigned remainder = Minus(divisor, 1);
        remainder.bitShiftRight(remainder, trial % 2 == 0 ? 0 : static_cast<int>(random() % 200));
        BigUnsigned dividend;
        dividend.add(multiplyOptimized(quotient, divisor), remainder);
        // The remainder has to be checked first, since /= replaces dividend with the quotient.
        ASSERT_EQ(dividend % divisor, remainder);
        ASSERT_EQ(dividend /= divisor, quotient);
    }
}

TEST(BigUnsigned, ThrowsATextWhenThereIsNoAnswer) {
    // Returns an empty string if nothing is thrown. Exceptions of another type are not caught here
    // and fail the test.
    const auto thrown = [](auto operation) -> std::string {
        try {
            operation();
        } catch (const char* text) {
            return text;
        }
        return "";
    };
    BigUnsigned value = 1;
    EXPECT_EQ(thrown([] { BigUnsigned{-1}; }),
              "BigUnsigned constructor: Cannot construct a BigUnsigned from a negative number");
    EXPECT_EQ(thrown([&] { value.subtract(1, 2); }), "BigUnsigned::subtract: Negative result in unsigned calculation");
    EXPECT_EQ(thrown([&] { value = value % 0; }), "BigUnsigned::operator %: division by zero");
    EXPECT_EQ(thrown([&] { value /= 0; }), "BigUnsigned::operator /=: division by zero");
    EXPECT_EQ(thrown([&] { value.divideWithRemainder(1, value); }),
              "BigUnsigned::divideWithRemainder: Cannot write quotient and remainder into the same variable");
    // INT_MIN cannot be turned into a shift the other way, because its negation does not fit in an
    // int.
    EXPECT_EQ(thrown([&] { value.bitShiftLeft(1, INT_MIN); }),
              "BigUnsigned::bitShiftLeft: Pathological shift amount not implemented");
    EXPECT_EQ(thrown([&] { value.bitShiftRight(1, INT_MIN); }),
              "BigUnsigned::bitShiftRight: Pathological shift amount not implemented");
    EXPECT_EQ(thrown([] { (void)PowerOfTwo(32).toUnsignedInt(); }),
              "BigUnsigned::to<Primitive>: Value is too big to fit in the requested type");
    // Several of the failed calls had value as their target, so this shows that they threw before
    // changing it.
    EXPECT_EQ(value, 1);
}

TEST(Montgomery, RaisesToPowers) {
    const MontgomeryContext textbookRsa = initMontgomeryContext(3233);
    EXPECT_EQ(montgomeryModexpCached(65, 17, textbookRsa), 2790);
    // The base is deliberately larger than the modulus and must count as 2790. Exponent 413 undoes
    // 17 because 17 * 413 = 7021 leaves 1 modulo both 60 and 52, for 3233 = 61 * 53.
    EXPECT_EQ(montgomeryModexpCached(2790 + 3233, 413, textbookRsa), 65);
    EXPECT_EQ(montgomeryModexpCached(65, 0, textbookRsa), 1);

    // Fermat: a^p = a modulo a prime.
    for (const BigUnsigned& prime : {Minus(PowerOfTwo(255), 19), Minus(PowerOfTwo(1024), 105)}) {
        BigUnsigned base;
        // 2^200 + 12345 is below both primes, so the power must equal the base itself, without a
        // further reduction.
        base.add(PowerOfTwo(200), 12345);
        EXPECT_EQ(montgomeryModexpCached(base, prime, initMontgomeryContext(prime)), base);
    }
}

}  // namespace
}  // namespace NSZentrova
