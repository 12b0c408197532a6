// Integers beyond 64 bits, for numeric compaction and RSA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace NSZentrova {

// A non-negative integer of any size. Each operation writes its answer into the object it is called on, which may also
// be one of its operands. An operation without an answer throws a plain text (a const char*), not an exception object.
class BigUnsigned {
public:
    BigUnsigned() = default;
    BigUnsigned(int value);  // NOLINT(google-explicit-constructor): small literals take part in arithmetic

    bool isZero() const { return blocks_.empty(); }
    int bitLength() const;
    bool bit(int index) const;
    // Throws when the value does not fit.
    uint32_t toUnsignedInt() const;

    // -1, 0 or 1 as this is less than, equal to or greater than b.
    int compareTo(const BigUnsigned& b) const;
    bool operator==(const BigUnsigned& b) const = default;

    void add(const BigUnsigned& a, const BigUnsigned& b);
    // Throws when b is greater than a.
    void subtract(const BigUnsigned& a, const BigUnsigned& b);
    void multiply(const BigUnsigned& a, const BigUnsigned& b);
    // This becomes this mod b, and q the quotient; when b is zero or greater than this, q becomes 0 and this stays.
    // Throws when q is this.
    void divideWithRemainder(const BigUnsigned& b, BigUnsigned& q);
    void bitAnd(const BigUnsigned& a, const BigUnsigned& b);
    void bitOr(const BigUnsigned& a, const BigUnsigned& b);
    // A negative shift goes the other way.
    void bitShiftLeft(const BigUnsigned& a, int bits);
    void bitShiftRight(const BigUnsigned& a, int bits);

    // Both throw when b is zero.
    BigUnsigned operator%(const BigUnsigned& b) const;
    BigUnsigned& operator/=(const BigUnsigned& b);

private:
    friend BigUnsigned multiplyOptimized(const BigUnsigned& a, const BigUnsigned& b);

    static BigUnsigned FromBlocks(std::vector<uint64_t> blocks);
    uint64_t Block(size_t index) const { return index < blocks_.size() ? blocks_[index] : 0; }
    BigUnsigned ShiftedLeft(unsigned bits) const;
    BigUnsigned ShiftedRight(unsigned bits) const;

    std::vector<uint64_t> blocks_;  // least significant first; the last is never zero
};

// a x b as a new value, a block at a time.
BigUnsigned multiplyOptimized(const BigUnsigned& a, const BigUnsigned& b);

// A signed integer of any size, written into like BigUnsigned.
class BigInteger {
public:
    BigInteger() = default;
    BigInteger(int value);  // NOLINT(google-explicit-constructor): small literals take part in arithmetic

    bool isNegative() const { return negative_; }
    const BigUnsigned& magnitude() const { return magnitude_; }

    bool operator==(const BigInteger& b) const = default;
    void add(const BigInteger& a, const BigInteger& b);
    void multiply(const BigInteger& a, const BigInteger& b);

private:
    BigInteger(BigUnsigned magnitude, bool negative);

    BigUnsigned magnitude_;
    bool negative_ = false;
};

// Decimal digits, after a "-" for a negative value.
std::string bigUnsignedToString(BigUnsigned value);
std::string bigIntegerToString(const BigInteger& value);

}  // namespace NSZentrova
