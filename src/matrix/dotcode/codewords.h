// From the dots of a DotCode symbol's grid to its data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/eci.h"
#include "matrix/dotcode/dot_grid.h"

namespace NSZentrova::dotcode {

// The codeword value, 0 to 112, of a pattern of nine dot positions, or -1 when it is not one.
int GetCodewordIndex(int pattern);

// Reads the cells of a symbol that fills `box`, in whichever of its two mirror images has fewer unknown patterns, and
// returns its corrected data codewords without their mask; empty when the box cannot hold a symbol or correction
// fails.
std::vector<int> GetCodewordsFromBoundary(const DotGrid& grid, const CellRect& box);

struct DotcodeData {
    std::vector<uint8_t> bytes;
    bool gs1 = false;
    EciRuns eci;  // the character sets of the data, from where their ECIs stand

    friend bool operator==(const DotcodeData&, const DotcodeData&) = default;
};

// Decodes data codewords through the three code sets, upper shifts and binary compaction, in the extended channels that
// they select. The place of a symbol in a sequence and a command for the reader are no data. None when they
// hold nothing, or ask for what is not read: a channel that is not known, or a value that binary compaction does not
// hold.
std::optional<DotcodeData> DecodeCodewords(std::span<const int> codewords);

}  // namespace NSZentrova::dotcode
