#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "matrix/aztec/placement.h"
#include "model/result.h"

namespace NSZentrova::aztec {

// Decodes the readings of one symbol. Different thresholds often read the same codewords, and the one long
// Reed-Solomon block is costly, so a reading that has failed is not corrected again.
class AztecDecoder {
public:
    // Borrows the name, which may be empty.
    explicit AztecDecoder(std::string_view characterSet) : characterSet_(characterSet) {}

    // `bits` is upright and `parameters.Size()` modules a side. The result has no location.
    std::optional<BaseResult> DecodeBitMatrix(const ModuleGrid& bits, const Parameters& parameters);

private:
    struct Reading {
        Parameters parameters;
        std::vector<int> codewords;

        bool operator==(const Reading&) const = default;
    };

    std::string_view characterSet_;
    std::vector<Reading> failed_;
};

}  // namespace NSZentrova::aztec
