// Two bytes make a codeword. The first is the length descriptor.
#include <cstdint>
#include <vector>

#include "pdf417/bit_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int> codewords;
    for (size_t i = 0; i + 1 < size; i += 2) codewords.push_back((data[i] << 8 | data[i + 1]) % 929);
    NSZentrova::pdf417::PDFBitStream::Decode(codewords);
    NSZentrova::pdf417::PDFBitStream::DecodeCompositeA(codewords);
    return 0;
}
