// Reads a byte string bit by bit, most significant bit first.
#pragma once

#include <cstdint>
#include <span>

namespace NSZentrova {

// Borrows the bytes.
class Bits {
public:
    // What a read gives, without advancing, when fewer bits remain than were asked for.
    static constexpr uint32_t kUnderrun = 0xFFFFFFFF;

    explicit Bits(std::span<const uint8_t> bytes) : Bits(bytes, static_cast<int>(8 * bytes.size())) {}
    // Reads only the first `count` bits, which the bytes must hold.
    Bits(std::span<const uint8_t> bytes, int count) : bytes_(bytes), count_(count) {}

    int AvailableBits() const { return count_ - position_; }
    int ByteOffset() const { return position_ / 8; }
    int BitOffset() const { return position_ % 8; }

    uint32_t PreviewBits(int n) const {
        if (!CanRead(n)) return kUnderrun;
        uint32_t value = 0;
        for (int bit = position_; bit < position_ + n; ++bit)
            value = value << 1 | (bytes_[bit / 8] >> (7 - bit % 8) & 1);
        return value;
    }

    uint32_t ReadBits(int n) {
        const uint32_t value = PreviewBits(n);
        if (CanRead(n)) position_ += n;
        return value;
    }

private:
    bool CanRead(int n) const { return n >= 0 && n <= 32 && n <= AvailableBits(); }

    std::span<const uint8_t> bytes_;
    int count_;
    int position_ = 0;
};

}  // namespace NSZentrova
