/*
 * Takes bits from one current byte, which Fetch replaces from memory or from the callback. The
 * count of fetched bytes is also the position in the stream, so the end of a chunk is a place in
 * that count. A chunk is a copy of the reader, and ResumeAfter takes over how far the copy got.
 */
#include "parsers/wi/stream/bit_reader.h"

#include <algorithm>

namespace NSZentrova::wi {

int WiBitReader::ReadBits(int count) {
    // A field during which the callback fails reads as 0, while one begun after the failure keeps
    // the bits of the repeated byte.
    const bool readsLastByte = failed_ && rereadsLastByte_;
    int value = 0;
    for (int i = 0; i < count; ++i) value = value << 1 | static_cast<int>(ReadBit());
    return failed_ && !(readsLastByte && rereadsLastByte_) ? 0 : value;
}

int WiBitReader::ReadUnary() {
    // A callback's last byte of 1 bits would never end the count.
    int count = 0;
    while (!failed_ && ReadBit()) ++count;
    return count;
}

WiBitReader WiBitReader::Chunk(std::size_t length) const {
    WiBitReader chunk = *this;
    chunk.input_ = input_.first(std::min(input_.size(), fetched_ + length));
    return chunk;
}

bool WiBitReader::ResumeAfter(const WiBitReader& chunk, std::size_t length) {
    const std::size_t end = fetched_ + length;
    // Bytes that a chunk drew from the callback cannot be drawn again, so its count replaces this
    // one.
    fetched_ = chunk.fetched_;
    if (callback_ && chunk.inputEnded_) {  // a callback that has failed is not asked again
        failed_ = inputEnded_ = true;
        rereadsLastByte_ = chunk.rereadsLastByte_;
        byte_ = chunk.byte_;
    }
    while (!failed_ && fetched_ < end) Fetch();
    Align();
    return failed_ || fetched_ == end;
}

bool WiBitReader::Fetch() {
    if (rereadsLastByte_) {
        bitsLeft_ = 8;
        return true;
    }
    std::optional<uint8_t> next;
    if (callback_) {
        next = (*callback_)();
    } else if (fetched_ < input_.size()) {
        next = input_[fetched_];
    }
    if (!next) {
        failed_ = inputEnded_ = true;
        rereadsLastByte_ = callback_ != nullptr;
        return false;
    }
    byte_ = *next;
    bitsLeft_ = 8;
    ++fetched_;
    return true;
}

}  // namespace NSZentrova::wi
