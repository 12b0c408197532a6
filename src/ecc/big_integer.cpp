#include "ecc/big_integer.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace NSZentrova {
namespace {

constexpr unsigned kBlockBits = 64;
using DoubleBlock = __uint128_t;

DoubleBlock Join(uint64_t high, uint64_t low) { return (DoubleBlock{high} << kBlockBits) | low; }
uint64_t Low(DoubleBlock value) { return static_cast<uint64_t>(value); }
uint64_t High(DoubleBlock value) { return static_cast<uint64_t>(value >> kBlockBits); }

}  // namespace

struct BigUnsigned::Division {
    BigUnsigned quotient;
    BigUnsigned remainder;
};

BigUnsigned::BigUnsigned(int value) {
    if (value < 0)
        throw std::domain_error("BigUnsigned constructor: Cannot construct a BigUnsigned from a negative number");
    if (value > 0) blocks_.push_back(value);
}

BigUnsigned BigUnsigned::FromBlocks(std::vector<uint64_t> blocks) {
    while (!blocks.empty() && blocks.back() == 0) blocks.pop_back();
    BigUnsigned value;
    value.blocks_ = std::move(blocks);
    return value;
}

int BigUnsigned::bitLength() const {
    return isZero() ? 0 : static_cast<int>(blocks_.size() * kBlockBits) - std::countl_zero(blocks_.back());
}

bool BigUnsigned::bit(int index) const { return ((Block(index / kBlockBits) >> (index % kBlockBits)) & 1) != 0; }

uint32_t BigUnsigned::toUnsignedInt() const {
    if (bitLength() > std::numeric_limits<uint32_t>::digits)
        throw std::range_error("BigUnsigned::to<Primitive>: Value is too big to fit in the requested type");
    return static_cast<uint32_t>(Block(0));
}

std::strong_ordering BigUnsigned::operator<=>(const BigUnsigned& b) const {
    if (blocks_.size() != b.blocks_.size()) return blocks_.size() <=> b.blocks_.size();
    return std::lexicographical_compare_three_way(blocks_.rbegin(), blocks_.rend(), b.blocks_.rbegin(),
                                                  b.blocks_.rend());
}

BigUnsigned BigUnsigned::operator+(const BigUnsigned& b) const {
    std::vector<uint64_t> sum(std::max(blocks_.size(), b.blocks_.size()) + 1);
    DoubleBlock column = 0;
    for (size_t i = 0; i < sum.size(); ++i) {
        column = DoubleBlock{High(column)} + Block(i) + b.Block(i);
        sum[i] = Low(column);
    }
    return FromBlocks(std::move(sum));
}

BigUnsigned BigUnsigned::operator-(const BigUnsigned& b) const {
    if (*this < b) throw std::domain_error("BigUnsigned::subtract: Negative result in unsigned calculation");
    std::vector<uint64_t> difference(blocks_.size());
    uint64_t borrow = 0;
    for (size_t i = 0; i < difference.size(); ++i) {
        const DoubleBlock column = Join(1, blocks_[i]) - b.Block(i) - borrow;
        difference[i] = Low(column);
        borrow = 1 - High(column);
    }
    return FromBlocks(std::move(difference));
}

BigUnsigned BigUnsigned::operator*(const BigUnsigned& b) const {
    std::vector<uint64_t> product(blocks_.size() + b.blocks_.size());
    for (size_t i = 0; i < blocks_.size(); ++i) {
        DoubleBlock column = 0;
        for (size_t j = 0; j < b.blocks_.size(); ++j) {
            column = DoubleBlock{blocks_[i]} * b.blocks_[j] + product[i + j] + High(column);
            product[i + j] = Low(column);
        }
        product[i + b.blocks_.size()] = High(column);
    }
    return FromBlocks(std::move(product));
}

// Long division, a block at a time. With the divisor's top bit set, the guess from the leading blocks is at most two
// too high (Knuth, The Art of Computer Programming, 4.3.1).
BigUnsigned::Division BigUnsigned::divideWithRemainder(const BigUnsigned& b) const {
    const unsigned shift = std::countl_zero(b.blocks_.back());
    const BigUnsigned divisor = b << shift;
    const BigUnsigned dividend = *this << shift;
    const size_t top = divisor.blocks_.size() - 1;

    std::vector<uint64_t> quotient(dividend.blocks_.size());
    BigUnsigned remainder;
    for (size_t i = quotient.size(); i-- > 0;) {
        remainder = (remainder << kBlockBits) | FromBlocks({dividend.blocks_[i]});
        const DoubleBlock guess = Join(remainder.Block(top + 1), remainder.Block(top)) / divisor.blocks_[top];
        quotient[i] = High(guess) == 0 ? Low(guess) : std::numeric_limits<uint64_t>::max();
        BigUnsigned multiple = divisor * FromBlocks({quotient[i]});
        for (; multiple > remainder; --quotient[i]) multiple = multiple - divisor;
        remainder = remainder - multiple;
    }
    return {FromBlocks(std::move(quotient)), remainder >> shift};
}

BigUnsigned BigUnsigned::operator%(const BigUnsigned& b) const {
    if (b.isZero()) throw std::domain_error("BigUnsigned::operator %: division by zero");
    return divideWithRemainder(b).remainder;
}

BigUnsigned& BigUnsigned::operator/=(const BigUnsigned& b) {
    if (b.isZero()) throw std::domain_error("BigUnsigned::operator /=: division by zero");
    return *this = divideWithRemainder(b).quotient;
}

BigUnsigned BigUnsigned::operator&(const BigUnsigned& b) const {
    std::vector<uint64_t> both(std::min(blocks_.size(), b.blocks_.size()));
    for (size_t i = 0; i < both.size(); ++i) both[i] = blocks_[i] & b.blocks_[i];
    return FromBlocks(std::move(both));
}

BigUnsigned BigUnsigned::operator|(const BigUnsigned& b) const {
    std::vector<uint64_t> either(std::max(blocks_.size(), b.blocks_.size()));
    for (size_t i = 0; i < either.size(); ++i) either[i] = Block(i) | b.Block(i);
    return FromBlocks(std::move(either));
}

BigUnsigned BigUnsigned::operator<<(unsigned bits) const {
    const size_t wholeBlocks = bits / kBlockBits;
    std::vector<uint64_t> shifted(wholeBlocks + blocks_.size() + 1);
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const DoubleBlock moved = DoubleBlock{blocks_[i]} << (bits % kBlockBits);
        shifted[wholeBlocks + i] |= Low(moved);
        shifted[wholeBlocks + i + 1] = High(moved);
    }
    return FromBlocks(std::move(shifted));
}

BigUnsigned BigUnsigned::operator>>(unsigned bits) const {
    const size_t wholeBlocks = std::min<size_t>(bits / kBlockBits, blocks_.size());
    std::vector<uint64_t> shifted(blocks_.size() - wholeBlocks);
    for (size_t i = 0; i < shifted.size(); ++i)
        shifted[i] = Low(Join(Block(wholeBlocks + i + 1), Block(wholeBlocks + i)) >> (bits % kBlockBits));
    return FromBlocks(std::move(shifted));
}

// The magnitude of the lowest int is not an int, hence the detour over its successor.
BigInteger::BigInteger(int value)
    : BigInteger(value < 0 ? BigUnsigned(-(value + 1)) + 1 : BigUnsigned(value), value < 0) {}

BigInteger::BigInteger(BigUnsigned magnitude, bool negative)
    : magnitude_(std::move(magnitude)), negative_(negative && !magnitude_.isZero()) {}

BigInteger BigInteger::operator+(const BigInteger& b) const {
    if (negative_ == b.negative_) return {magnitude_ + b.magnitude_, negative_};
    if (magnitude_ < b.magnitude_) return {b.magnitude_ - magnitude_, b.negative_};
    return {magnitude_ - b.magnitude_, negative_};
}

BigInteger BigInteger::operator*(const BigInteger& b) const {
    return {magnitude_ * b.magnitude_, negative_ != b.negative_};
}

std::string bigUnsignedToString(BigUnsigned value) {
    constexpr size_t kGroupDigits = 9;
    const BigUnsigned groupBase = 1'000'000'000;
    std::string lowDigits;
    for (; value >= groupBase; value /= groupBase) {
        const std::string group = std::to_string((value % groupBase).toUnsignedInt());
        lowDigits.insert(0, std::string(kGroupDigits - group.size(), '0') + group);
    }
    return std::to_string(value.toUnsignedInt()) + lowDigits;
}

std::string bigIntegerToString(const BigInteger& value) {
    return (value.isNegative() ? "-" : "") + bigUnsignedToString(value.magnitude());
}

}  // namespace NSZentrova
