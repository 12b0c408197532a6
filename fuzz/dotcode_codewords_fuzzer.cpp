// The input is either data codewords, one per byte, or a grid of dots to be read: a first byte with the high bit set,
// then the width and height of the symbol and one bit per cell, row after row.
#include <cstdlib>

#include "matrix/dotcode/codewords.h"

namespace {

using namespace NSZentrova::dotcode;

void DecodeData(std::span<const uint8_t> bytes) {
    const std::vector<int> codewords(bytes.begin(), bytes.end());  // values above 112 are not codewords either
    if (const auto data = DecodeCodewords(codewords); data && data->bytes.empty()) std::abort();
}

void ReadGrid(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2) return;
    const CellRect box{kGridCentre.x, kGridCentre.y, kGridCentre.x + bytes[0] % 64, kGridCentre.y + bytes[1] % 64};
    static DotGrid grid;
    grid.Clear();
    size_t bit = 0;
    for (int row = box.top; row <= box.bottom; ++row)
        for (int column = box.left; column <= box.right; ++column, ++bit) {
            const size_t byte = 2 + bit / 8;
            if (byte < bytes.size() && (bytes[byte] >> (bit % 8) & 1)) grid.Mark({column, row}, CellState::kGood, {});
        }
    for (const int value : GetCodewordsFromBoundary(grid, box))
        if (value < 0 || value > 112) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] & 0x80)
        ReadGrid(rest);
    else
        DecodeData(rest);
    return 0;
}
