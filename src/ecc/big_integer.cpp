/*
 * Does arithmetic on integers of any length, held as 64-bit blocks. An operation builds its answer
 * apart from its operands and replaces the target at the end, which is why the target may be an
 * operand. Answers pass through FromBlocks, whose trimmed form the comparison, the bit length and
 * the zero test rely on. Division is built from the shifts, the product and the subtraction, and
 * decimal text from repeated division. The signed type keeps a sign beside a magnitude and leaves
 * the block work to the unsigned one.
 */
#include "ecc/big_integer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <limits>

namespace NSZentrova {
namespace {

constexpr unsigned kBlockBits = 64;
using DoubleBlock = __uint128_t;

DoubleBlock Join(uint64_t high, uint64_t low) { return (DoubleBlock{high} << kBlockBits) | low; }
uint64_t Low(DoubleBlock value) { return static_cast<uint64_t>(value); }
uint64_t High(DoubleBlock value) { return static_cast<uint64_t>(value >> kBlockBits); }

}  // namespace

BigUnsigned::BigUnsigned(int value) {
    if (value < 0) throw "BigUnsigned constructor: Cannot construct a BigUnsigned from a negative number";
    if (value > 0) blocks_.push_back(value);
}

// Drops the zero blocks that an operation may leave at the top, so that a value has one form only
// and zero is the empty vector.
BigUnsigned BigUnsigned::FromBlocks(std::vector<uint64_t> blocks) {
    while (!blocks.empty() && blocks.back() == 0) blocks.pop_back();
    BigUnsigned value;
    value.blocks_ = std::move(blocks);
    return value;
}

int BigUnsigned::bitLength() const {
    // The blocks {0, 1} give 128 - 63 = 65 bits. Zero has no last block to look at, so it is
    // answered first.
    return isZero() ? 0 : static_cast<int>(blocks_.size() * kBlockBits) - std::countl_zero(blocks_.back());
}

bool BigUnsigned::bit(int index) const { return ((Block(index / kBlockBits) >> (index % kBlockBits)) & 1) != 0; }

uint32_t BigUnsigned::toUnsignedInt() const {
    if (bitLength() > std::numeric_limits<uint32_t>::digits)
        throw "BigUnsigned::to<Primitive>: Value is too big to fit in the requested type";
    return static_cast<uint32_t>(Block(0));
}

int BigUnsigned::compareTo(const BigUnsigned& b) const {
    // More blocks mean a greater value only because the last block is never zero.
    if (blocks_.size() != b.blocks_.size()) return blocks_.size() < b.blocks_.size() ? -1 : 1;
    // From the most significant block down, the first difference decides.
    const auto [mine, theirs] =
        std::ranges::mismatch(blocks_.rbegin(), blocks_.rend(), b.blocks_.rbegin(), b.blocks_.rend());
    if (mine == blocks_.rend()) return 0;
    return *mine < *theirs ? -1 : 1;
}

void BigUnsigned::add(const BigUnsigned& a, const BigUnsigned& b) {
    // The extra block takes the final carry; when there is none, FromBlocks drops it.
    std::vector<uint64_t> sum(std::max(a.blocks_.size(), b.blocks_.size()) + 1);
    DoubleBlock column = 0;
    for (size_t i = 0; i < sum.size(); ++i) {
        column = DoubleBlock{High(column)} + a.Block(i) + b.Block(i);
        sum[i] = Low(column);
    }
    *this = FromBlocks(std::move(sum));
}

void BigUnsigned::subtract(const BigUnsigned& a, const BigUnsigned& b) {
    if (a.compareTo(b) < 0) throw "BigUnsigned::subtract: Negative result in unsigned calculation";
    // As b is not greater than a, it has no blocks beyond these.
    std::vector<uint64_t> difference(a.blocks_.size());
    uint64_t borrow = 0;
    for (size_t i = 0; i < difference.size(); ++i) {
        // The 1 joined on top lends 2^64 to the column, so it cannot fall below zero. The high
        // half is still 1 if the loan was not needed. For 3 - 5 the column is 2^64 - 2, its high
        // half 0, and the next block pays a borrow of 1.
        const DoubleBlock column = Join(1, a.blocks_[i]) - b.Block(i) - borrow;
        difference[i] = Low(column);
        borrow = 1 - High(column);
    }
    *this = FromBlocks(std::move(difference));
}

BigUnsigned multiplyOptimized(const BigUnsigned& a, const BigUnsigned& b) {
    std::vector<uint64_t> product(a.blocks_.size() + b.blocks_.size());
    for (size_t i = 0; i < a.blocks_.size(); ++i) {
        DoubleBlock column = 0;
        for (size_t j = 0; j < b.blocks_.size(); ++j) {
            // This cannot overflow: the largest product plus two full blocks is exactly 2^128 - 1.
            column = DoubleBlock{a.blocks_[i]} * b.blocks_[j] + product[i + j] + High(column);
            product[i + j] = Low(column);
        }
        // Earlier rows end one block lower, so this slot is still unused and can simply be set.
        product[i + b.blocks_.size()] = High(column);
    }
    return BigUnsigned::FromBlocks(std::move(product));
}

void BigUnsigned::multiply(const BigUnsigned& a, const BigUnsigned& b) { *this = multiplyOptimized(a, b); }

// Long division, a block at a time. With the divisor's top bit set, the guess from the leading blocks is at most two
// too high (Knuth, The Art of Computer Programming, 4.3.1).
void BigUnsigned::divideWithRemainder(const BigUnsigned& b, BigUnsigned& q) {
    if (&q == this)
        throw "BigUnsigned::divideWithRemainder: Cannot write quotient and remainder into the same variable";
    // Zero is not an error here; the operators test for it themselves before they call.
    if (b.isZero() || b.compareTo(*this) > 0) {
        q = BigUnsigned();
        return;
    }
    // Shifting both numbers by the same amount leaves the quotient as it is and scales the
    // remainder, which is shifted back at the end.
    const unsigned shift = std::countl_zero(b.blocks_.back());
    const BigUnsigned divisor = b.ShiftedLeft(shift);
    const BigUnsigned dividend = ShiftedLeft(shift);
    const size_t top = divisor.blocks_.size() - 1;

    std::vector<uint64_t> quotient(dividend.blocks_.size());
    BigUnsigned remainder;
    for (size_t i = quotient.size(); i-- > 0;) {
        // Brings down the next block of the dividend, as in division by hand. The remainder was
        // below the divisor, so it now has at most one block more than the divisor.
        remainder.bitOr(remainder.ShiftedLeft(kBlockBits), FromBlocks({dividend.blocks_[i]}));
        const DoubleBlock guess = Join(remainder.Block(top + 1), remainder.Block(top)) / divisor.blocks_[top];
        // The guess can need more than one block when the leading blocks are equal, but the true
        // digit never does, so the largest block is a valid upper guess.
        quotient[i] = High(guess) == 0 ? Low(guess) : std::numeric_limits<uint64_t>::max();
        BigUnsigned multiple = multiplyOptimized(divisor, FromBlocks({quotient[i]}));
        // Each step takes one divisor off the multiple and one off the digit, until the multiple
        // fits. The subtraction below would throw otherwise, and it leaves the remainder below the
        // divisor for the next round.
        for (; multiple.compareTo(remainder) > 0; --quotient[i]) multiple.subtract(multiple, divisor);
        remainder.subtract(remainder, multiple);
    }
    // The divisor was copied by the shift, so q may be the same object as b.
    q = FromBlocks(std::move(quotient));
    *this = remainder.ShiftedRight(shift);
}

BigUnsigned BigUnsigned::operator%(const BigUnsigned& b) const {
    if (b.isZero()) throw "BigUnsigned::operator %: division by zero";
    BigUnsigned remainder = *this;
    BigUnsigned quotient;
    remainder.divideWithRemainder(b, quotient);
    return remainder;
}

BigUnsigned& BigUnsigned::operator/=(const BigUnsigned& b) {
    if (b.isZero()) throw "BigUnsigned::operator /=: division by zero";
    BigUnsigned quotient;
    divideWithRemainder(b, quotient);
    // The division has left the remainder in this object; the quotient now replaces it.
    return *this = quotient;
}

void BigUnsigned::bitAnd(const BigUnsigned& a, const BigUnsigned& b) {
    // Above the shorter operand the result is zero, so those blocks are not needed.
    std::vector<uint64_t> both(std::min(a.blocks_.size(), b.blocks_.size()));
    for (size_t i = 0; i < both.size(); ++i) both[i] = a.blocks_[i] & b.blocks_[i];
    *this = FromBlocks(std::move(both));
}

void BigUnsigned::bitOr(const BigUnsigned& a, const BigUnsigned& b) {
    std::vector<uint64_t> either(std::max(a.blocks_.size(), b.blocks_.size()));
    for (size_t i = 0; i < either.size(); ++i) either[i] = a.Block(i) | b.Block(i);
    *this = FromBlocks(std::move(either));
}

BigUnsigned BigUnsigned::ShiftedLeft(unsigned bits) const {
    const size_t wholeBlocks = bits / kBlockBits;
    std::vector<uint64_t> shifted(wholeBlocks + blocks_.size() + 1);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const DoubleBlock moved = DoubleBlock{blocks_[i]} << (bits % kBlockBits);
        // The slot may already hold the bits pushed out of the block below, hence the "or".
        // Shifted by 4, a block with its top four bits set leaves 15 in the next slot.
        shifted[wholeBlocks + i] |= Low(moved);
        shifted[wholeBlocks + i + 1] = High(moved);
    }
    return FromBlocks(std::move(shifted));
}

BigUnsigned BigUnsigned::ShiftedRight(unsigned bits) const {
    // A shift past the top block is cut to the length, which leaves no blocks and so gives zero.
    const size_t wholeBlocks = std::min<size_t>(bits / kBlockBits, blocks_.size());
    std::vector<uint64_t> shifted(blocks_.size() - wholeBlocks);
    for (size_t i = 0; i < shifted.size(); ++i)
        shifted[i] = Low(Join(Block(wholeBlocks + i + 1), Block(wholeBlocks + i)) >> (bits % kBlockBits));
    return FromBlocks(std::move(shifted));
}

void BigUnsigned::bitShiftLeft(const BigUnsigned& a, int bits) {
    // The lowest int has no positive counterpart, so its sign could not be turned below.
    if (bits == INT_MIN) throw "BigUnsigned::bitShiftLeft: Pathological shift amount not implemented";
    *this = bits >= 0 ? a.ShiftedLeft(bits) : a.ShiftedRight(-bits);
}

void BigUnsigned::bitShiftRight(const BigUnsigned& a, int bits) {
    if (bits == INT_MIN) throw "BigUnsigned::bitShiftRight: Pathological shift amount not implemented";
    *this = bits >= 0 ? a.ShiftedRight(bits) : a.ShiftedLeft(-bits);
}

// The magnitude of the lowest int is not an int, hence the detour over its successor.
BigInteger::BigInteger(int value) : negative_(value < 0) {
    if (value >= 0) {
        magnitude_ = BigUnsigned(value);
        return;
    }
    // For -5 this is 4 + 1. For the lowest int it is the highest int plus 1, with no overflow on
    // the way.
    magnitude_.add(BigUnsigned(-(value + 1)), 1);
}

// Zero is never negative, whatever sign is asked for; otherwise two zeros could compare unequal.
// The test reads the member, which is declared, and so initialised, before the sign.
BigInteger::BigInteger(BigUnsigned magnitude, bool negative)
    : magnitude_(std::move(magnitude)), negative_(negative && !magnitude_.isZero()) {}

void BigInteger::add(const BigInteger& a, const BigInteger& b) {
    BigUnsigned magnitude;
    bool negative = a.negative_;
    if (a.negative_ == b.negative_) {
        magnitude.add(a.magnitude_, b.magnitude_);
    } else if (a.magnitude_.compareTo(b.magnitude_) < 0) {
        // With unlike signs the smaller magnitude is taken from the larger, whose sign wins: 5 +
        // (-8) gives 8 - 5 = 3, negative.
        magnitude.subtract(b.magnitude_, a.magnitude_);
        negative = b.negative_;
    } else {
        magnitude.subtract(a.magnitude_, b.magnitude_);
    }
    *this = {std::move(magnitude), negative};
}

void BigInteger::multiply(const BigInteger& a, const BigInteger& b) {
    *this = {multiplyOptimized(a.magnitude_, b.magnitude_), a.negative_ != b.negative_};
}

std::string bigUnsignedToString(BigUnsigned value) {
    constexpr size_t kGroupDigits = 9;
    const BigUnsigned groupBase = 1'000'000'000;
    std::string lowDigits;
    for (; value.compareTo(groupBase) >= 0; value /= groupBase) {
        const std::string group = std::to_string((value % groupBase).toUnsignedInt());
        // Groups come out lowest first and go in front, padded to nine digits. For 5000000042 the
        // group "42" becomes "000000042", and the leading 5 is written without padding.
        lowDigits.insert(0, std::string(kGroupDigits - group.size(), '0') + group);
    }
    return std::to_string(value.toUnsignedInt()) + lowDigits;
}

std::string bigIntegerToString(const BigInteger& value) {
    return (value.isNegative() ? "-" : "") + bigUnsignedToString(value.magnitude());
}

}  // namespace NSZentrova
