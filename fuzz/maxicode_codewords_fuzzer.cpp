// The input is the 144 codewords of a MaxiCode symbol, a byte each; missing ones are 0. When the first byte is below
// 128 the check symbols are made valid, so that most inputs get as far as the message; the others are read as they
// are, with codewords that may lie outside the field.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "ecc/reed_solomon.h"
#include "foundation/text.h"
#include "matrix/maxicode/decoder.h"
#include "matrix/maxicode/module_map.h"

namespace {

using namespace NSZentrova;

void MakeChecksValid(std::vector<int>& codewords, int start, int dataCount, int checkCount, int stride) {
    std::vector<int> block;
    for (int k = 0; k < dataCount / stride; ++k) block.push_back(codewords[start + k * stride]);
    block.resize(block.size() + checkCount / stride, kErasure);
    if (!ReedSolomonDecoder(GaloisField::MAXICODE_FIELD_64).Decode(block, checkCount / stride)) std::abort();
    for (int k = 0; k < checkCount / stride; ++k)
        codewords[start + dataCount + k * stride] = block[dataCount / stride + k];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace NSZentrova::maxicode;
    if (size == 0) return 0;
    const bool valid = data[0] < 128;
    std::vector<int> codewords(kCodewords, 0);
    for (size_t i = 0; i < std::min(size, codewords.size()); ++i) codewords[i] = valid ? data[i] & 63 : data[i];
    if (valid) {
        const int secondaryData = (codewords[0] & 15) == 5 ? 68 : 84;
        MakeChecksValid(codewords, 0, 10, 10, 1);
        MakeChecksValid(codewords, 20, secondaryData, 124 - secondaryData, 2);
        MakeChecksValid(codewords, 21, secondaryData, 124 - secondaryData, 2);
    }
    const ZVMaxi_DecoderResult result = MaxiCodeDecoder::Decode(codewords);
    if (result.success != (result.errorCode == 0) || (!result.success && !result.text.empty())) std::abort();
    if (!IsValidUtf8(AsBytes(result.text))) std::abort();
    if (valid && (result.mode < 2 || result.mode > 6) != (result.errorCode == kInvalidMode)) std::abort();
    return 0;
}
