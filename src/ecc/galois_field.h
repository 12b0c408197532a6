// The finite fields of the symbologies.
#pragma once

#include <cstdint>
#include <span>

namespace NSZentrova {

// A finite field, GF(2^m) or GF(p), whose elements are the integers 0 to Size() - 1. Operands are not checked.
// The named fields are compile-time constants, safe to use from any thread and from static initialisers.
class GaloisField {
public:
    static const GaloisField QR_CODE_FIELD_256;
    static const GaloisField DATA_MATRIX_FIELD_256;
    static const GaloisField AZTEC_PARAM;
    static const GaloisField AZTEC_DATA_6;
    static const GaloisField& AZTEC_DATA_8;
    static const GaloisField AZTEC_DATA_10;
    static const GaloisField AZTEC_DATA_12;
    static const GaloisField& MAXICODE_FIELD_64;
    static const GaloisField& AUSTRALIAN_POST_FIELD_64;
    static const GaloisField PDF417_FIELD_929;
    static const GaloisField DOTCODE_FIELD_113;

    int Size() const { return size_; }
    // The roots of a code's generator polynomial are Exp(GeneratorBase()), Exp(GeneratorBase() + 1), ...
    int GeneratorBase() const { return generatorBase_; }

    int Add(int a, int b) const {
        if (IsBinary()) return a ^ b;
        return a + b < size_ ? a + b : a + b - size_;
    }
    int Negate(int a) const { return IsBinary() || a == 0 ? a : size_ - a; }
    int Subtract(int a, int b) const { return Add(a, Negate(b)); }
    int Multiply(int a, int b) const { return exp_[log_[a] + log_[b]]; }
    // a times Exp(power), for a power from 0 to Size() - 1.
    int MultiplyByPower(int a, int power) const { return exp_[log_[a] + power]; }
    // The sum of `count` copies of a.
    int Repeat(int a, int count) const { return Multiply(a, count % (IsBinary() ? 2 : size_)); }
    // a must not be zero.
    int Inverse(int a) const { return exp_[size_ - 1 - log_[a]]; }
    int Divide(int a, int b) const { return Multiply(a, Inverse(b)); }

    // The primitive element raised to any non-negative power.
    int Exp(int power) const { return exp_[power % (size_ - 1)]; }
    // a must not be zero.
    int Log(int a) const { return log_[a]; }

private:
    template <typename Tables>
    constexpr GaloisField(const Tables& tables, int generatorBase)
        : exp_(tables.exp), log_(tables.log), size_(static_cast<int>(log_.size())), generatorBase_(generatorBase) {}

    bool IsBinary() const { return size_ % 2 == 0; }

    std::span<const uint16_t> exp_;
    std::span<const uint16_t> log_;
    int size_;
    int generatorBase_;
};

}  // namespace NSZentrova
