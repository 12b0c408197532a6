// The lowest bit of each byte is one bit of a DataBar Expanded symbol or a composite component.
#include <cstdint>
#include <vector>

#include "linear/databar/expanded_bit_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bits(data, data + size);
    for (uint8_t& bit : bits) bit &= 1;
    NSZentrova::databar::DecodeBitStream(bits);
    NSZentrova::databar::DecodeCompositeData(bits);
    return 0;
}
