#pragma once

#include <vector>

#include "matrix/module_grid.h"

namespace NSZentrova::aztec {

// What the mode message says about a symbol (ISO/IEC 24778).
struct Parameters {
    bool compact = false;
    int layers = 0;
    int dataCodewords = 0;

    // Modules per side, leaving out the reference grid of a full-range symbol.
    constexpr int BaseSize() const { return 4 * layers + (compact ? 11 : 14); }

    // Modules per side.
    constexpr int Size() const { return compact ? BaseSize() : BaseSize() + 1 + 2 * ((BaseSize() / 2 - 1) / 15); }

    constexpr int CodewordBits() const {
        if (layers <= 2) return 6;
        if (layers <= 8) return 8;
        return layers <= 22 ? 10 : 12;
    }

    // Data and check codewords together.
    constexpr int Codewords() const {
        return (compact ? 88 + 16 * layers : 112 + 16 * layers) * layers / CodewordBits();
    }

    bool operator==(const Parameters&) const = default;
};

// The data and error-correction codewords of an upright binarised symbol, `parameters.Size()` modules a side.
std::vector<int> ExtractCodewords(const ModuleGrid& bits, const Parameters& parameters);

}  // namespace NSZentrova::aztec
