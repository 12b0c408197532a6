// The input is corrected, unstuffed data bits.
#include <cstdlib>

#include "matrix/aztec/bit_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace NSZentrova;
    const auto result = aztec::ParseBitStream(Bits({data, size}), "");
    if (result && !IsValidUtf8(AsBytes(result->textualData))) std::abort();
    return 0;
}
