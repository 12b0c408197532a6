// GS1 composite symbols: a linear symbol with a PDF417 or MicroPDF417 component on top that continues its data.
#pragma once

#include <functional>

#include "engine/frame.h"

namespace NSZentrova {

// Offers a region to the readers of the frame.
using RegionDecoder = std::function<void(ZVRegion&)>;

// Searches beside each half of a composite among the frame's results for the other half, even when the frame has all
// the results that were asked for. Each pair becomes one GS1 result of the linear symbol's type, located over both. A
// half that announces a partner which cannot be read is dropped, as its data would pass for the whole.
void JoinComposites(Frame& frame, const RegionDecoder& decodeRegion);

// With composites switched off the halves are results of their own. The region finder tends to see both as one linear
// symbol, so the components that the frame wants are sought beside those that were read.
void AddComponents(Frame& frame);

}  // namespace NSZentrova
