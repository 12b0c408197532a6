// The input is corrected data codewords.
#include <cstdlib>

#include "matrix/datamatrix/bit_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace NSZentrova;
    const auto result = datamatrix::ParseBitStream({data, size}, "");
    // An empty result passes; text that was returned must be valid UTF-8, whatever the codewords
    // were.
    if (result && !IsValidUtf8(AsBytes(result->textualData))) std::abort();
    return 0;
}
