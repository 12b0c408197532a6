// One decoder's road from the start patterns seen on a pass's scan lines to decoded symbols.
#pragma once

#include <span>
#include <vector>

#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

// Every result has its `location` and `blockCorners`. One symbol may be among them several times.
std::vector<ZVOnedDetectorResult> FindSymbols(const OnedBase& decoder, CharacterCache starts,
                                              std::span<ScanLine> lines);

}  // namespace NSZentrova::linear
