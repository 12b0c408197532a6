// Reads a WI stream, most significant bit first, from memory or from a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace NSZentrova::wi {

// Failure is sticky: once the input has ended or was found to be damaged, everything reads as 0. So a decoder may run
// on and ask only before it uses what it read. The reader borrows its input.
class WiBitReader {
public:
    using Callback = std::function<std::optional<uint8_t>()>;

    explicit WiBitReader(std::span<const uint8_t> input) : input_(input) {}
    explicit WiBitReader(const Callback& callback) : callback_(&callback) {}

    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }

    bool ReadBit() {
        if (failed_ || (bitsLeft_ == 0 && !Fetch())) return false;
        return (byte_ >> --bitsLeft_ & 1) != 0;
    }
    // Up to 31 bits; 0 unless all of them are there.
    int ReadBits(int count);
    // The number of 1 bits before the next 0 bit.
    int ReadUnary();
    void Align() { bitsLeft_ = 0; }

    // A reader of the next `length` bytes, whose failure need not be this one's. A callback cannot be fenced in.
    WiBitReader Chunk(std::size_t length) const;
    // Moves past a chunk, however much of it was read. False when more than its length was.
    bool ResumeAfter(const WiBitReader& chunk, std::size_t length);

private:
    bool Fetch();

    std::span<const uint8_t> input_;
    const Callback* callback_ = nullptr;
    std::size_t fetched_ = 0;
    uint8_t byte_ = 0;
    int bitsLeft_ = 0;
    bool failed_ = false;
    bool inputEnded_ = false;
};

}  // namespace NSZentrova::wi
