// The input is corrected, unstuffed data bits.
#include <cstdlib>

#include "matrix/aztec/bit_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace NSZentrova;
    if (!IsValidUtf8(AsBytes(aztec::ParseBitStream(Bits({data, size}), "").textualData))) std::abort();
    return 0;
}
