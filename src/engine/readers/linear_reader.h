// Linear and postal symbols.
#pragma once

#include <span>
#include <vector>

#include "engine/reader.h"

namespace NSZentrova {

Family LinearFamily();

// Reads the region for symbols of the given linear types, wanted or not, with the frame's settings otherwise. They are
// located in the scan area and not handed to the frame: they tell where to look for something else.
std::vector<BaseResult> ReadLinearSymbols(Frame& frame, const ZVRegion& region, std::span<const DecoderType> types);

}  // namespace NSZentrova
