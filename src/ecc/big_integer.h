// Integers beyond 64 bits, for numeric compaction and RSA.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace NSZentrova {

// A non-negative integer of any size. An operation without a non-negative answer throws std::domain_error.
class BigUnsigned {
public:
    BigUnsigned() = default;
    BigUnsigned(int value);  // NOLINT(google-explicit-constructor): small literals take part in arithmetic

    bool isZero() const { return blocks_.empty(); }
    int bitLength() const;
    bool bit(int index) const;
    // Throws std::range_error when the value does not fit.
    uint32_t toUnsignedInt() const;

    bool operator==(const BigUnsigned& b) const = default;
    std::strong_ordering operator<=>(const BigUnsigned& b) const;

    BigUnsigned operator+(const BigUnsigned& b) const;
    BigUnsigned operator-(const BigUnsigned& b) const;
    BigUnsigned operator*(const BigUnsigned& b) const;
    BigUnsigned operator%(const BigUnsigned& b) const;
    BigUnsigned& operator/=(const BigUnsigned& b);
    BigUnsigned operator&(const BigUnsigned& b) const;
    BigUnsigned operator|(const BigUnsigned& b) const;
    BigUnsigned operator<<(unsigned bits) const;
    BigUnsigned operator>>(unsigned bits) const;

private:
    struct Division;

    static BigUnsigned FromBlocks(std::vector<uint64_t> blocks);
    uint64_t Block(size_t index) const { return index < blocks_.size() ? blocks_[index] : 0; }
    Division divideWithRemainder(const BigUnsigned& b) const;

    std::vector<uint64_t> blocks_;  // least significant first; the last is never zero
};

// A signed integer of any size.
class BigInteger {
public:
    BigInteger() = default;
    BigInteger(int value);  // NOLINT(google-explicit-constructor): small literals take part in arithmetic

    bool isNegative() const { return negative_; }
    const BigUnsigned& magnitude() const { return magnitude_; }

    bool operator==(const BigInteger& b) const = default;
    BigInteger operator+(const BigInteger& b) const;
    BigInteger operator*(const BigInteger& b) const;

private:
    BigInteger(BigUnsigned magnitude, bool negative);

    BigUnsigned magnitude_;
    bool negative_ = false;
};

// Decimal digits, after a "-" for a negative value.
std::string bigUnsignedToString(BigUnsigned value);
std::string bigIntegerToString(const BigInteger& value);

}  // namespace NSZentrova
