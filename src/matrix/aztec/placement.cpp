/*
 * Turns a sampled Aztec grid into codewords in two steps: a walk over the layers collects raw
 * bits, which are then cut into numbers, most significant bit first. The walk counts without
 * reference lines, and a map translates its coordinates just before each read.
 */
#include "matrix/aztec/placement.h"

#include <utility>

namespace NSZentrova::aztec {
namespace {

constexpr int kModulesBetweenReferenceLines = 15;

// The symbol coordinate of each position of the grid that has no reference lines.
std::vector<int> AlignmentMap(const Parameters& parameters) {
    const int half = parameters.BaseSize() / 2;
    const int center = parameters.Size() / 2;
    // Steps over a line after every 15 modules: 14 gives 15, but 15 gives 17. With 5 full-range
    // layers the center is 18, so the last index lands on 36, the symbol's edge.
    const auto distanceFromCenter = [](int i) { return i + i / kModulesBetweenReferenceLines + 1; };
    std::vector<int> map(parameters.BaseSize());
    for (int i = 0; i < parameters.BaseSize(); ++i) {
        if (parameters.compact)
            map[i] = i;
        else
            map[i] = i < half ? center - distanceFromCenter(half - 1 - i) : center + distanceFromCenter(i - half);
    }
    return map;
}

// Layers are two modules thick and run counter-clockwise from the top-left corner, outermost first.
std::vector<uint8_t> ExtractBits(const ModuleGrid& bits, const Parameters& parameters) {
    const std::vector<int> map = AlignmentMap(parameters);
    const int last = parameters.BaseSize() - 1;
    std::vector<uint8_t> rawBits;
    rawBits.reserve(map.size() * map.size());
    for (int inset = 0; inset < 2 * parameters.layers; inset += 2) {
        for (int side = 0; side < 4; ++side) {
            // Stops two modules short of the corner, which the next side reads. One compact layer
            // gives 4 * 13 * 2 = 104 bits.
            for (int along = inset; along < last - inset - 1; ++along) {
                for (const int across : {inset, inset + 1}) {
                    int x = across;
                    int y = along;
                    for (int turn = 0; turn < side; ++turn) x = std::exchange(y, last - x);
                    rawBits.push_back(bits(map[x], map[y]));
                }
            }
        }
    }
    return rawBits;
}

}  // namespace

std::vector<int> ExtractCodewords(const ModuleGrid& bits, const Parameters& parameters) {
    const std::vector<uint8_t> rawBits = ExtractBits(bits, parameters);
    const size_t width = parameters.CodewordBits();
    std::vector<int> codewords(rawBits.size() / width);
    // Bits that fill no codeword lie in front: of 104 at width 6, the first 2 are skipped.
    size_t position = rawBits.size() % width;
    for (int& codeword : codewords)
        for (size_t bit = 0; bit < width; ++bit) codeword = codeword << 1 | rawBits[position++];
    return codewords;
}

}  // namespace NSZentrova::aztec
