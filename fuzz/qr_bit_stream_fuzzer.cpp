// The first byte chooses the version; the rest are corrected data codewords.
#include <cstdlib>

#include "matrix/qr/bit_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace NSZentrova;
    if (size == 0) return 0;
    const auto result =
        qr::ParseBitStream({data + 1, size - 1}, *qr::VersionForNumber(data[0] % qr::kVersionM4 + 1), "");
    if (result && (result->textualData.empty() || !IsValidUtf8(AsBytes(result->textualData)))) std::abort();
    return 0;
}
