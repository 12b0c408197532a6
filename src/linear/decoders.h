// The one place that knows which decoder reads which linear symbology.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

// A decoder for each of the symbologies, in their order. Those that share their patterns share a decoder.
std::vector<std::unique_ptr<OnedBase>> MakeDecoders(const ScanContext& context,
                                                    std::span<const ZVSymbology> symbologies);

}  // namespace NSZentrova::linear
