// The states of postal bars, told apart by their lengths.
#pragma once

#include <cstdint>
#include <span>

namespace NSZentrova::linear {

// "Ascender" and "descender" say which side of the symbol a long bar reaches: the side of the block's first scan
// line, or that of its last. Which of them is the top of the print the bars cannot tell.
enum ZVPostalBarType : uint8_t {
    ZVPostalBarTypeTracker,  // the shortest: a tracker, or the short bar of a two-state code
    ZVPostalBarTypeAscender,
    ZVPostalBarTypeDescender,
    ZVPostalBarTypeFull,
    ZVPostalBarTypeTall,  // long, on a side not yet known; never handed to a reader
};

// The bars of a symbol in reading order.
using BarReading = std::span<const ZVPostalBarType>;

}  // namespace NSZentrova::linear
