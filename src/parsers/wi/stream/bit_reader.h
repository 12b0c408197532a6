// Reads a WI stream, most significant bit first, from memory or from a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace NSZentrova::wi {

// Failure is sticky, so a decoder may run on and ask only before it uses what it read. Once memory input has ended or
// the stream was found to be damaged, everything reads as 0. A callback that has failed is not asked again: what is
// read after it comes from the bits of the byte it gave last, over and over. A field that a failing fetch cuts reads
// as 0 either way. The reader borrows its input.
class WiBitReader {
public:
    using Callback = std::function<std::optional<uint8_t>()>;

    explicit WiBitReader(std::span<const uint8_t> input) : input_(input) {}
    explicit WiBitReader(const Callback& callback) : callback_(&callback) {}

    bool Failed() const { return failed_; }
    // Marks the stream as damaged.
    void Fail() {
        failed_ = true;
        rereadsLastByte_ = false;
    }

    bool ReadBit() {
        if ((failed_ && !rereadsLastByte_) || (bitsLeft_ == 0 && !Fetch())) return false;
        return (byte_ >> --bitsLeft_ & 1) != 0;
    }
    // Up to 31 bits; 0 when a fetch fails among them.
    int ReadBits(int count);
    // The number of 1 bits before the next 0 bit, or before the reader fails.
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
    bool rereadsLastByte_ = false;  // the callback has failed
};

}  // namespace NSZentrova::wi
