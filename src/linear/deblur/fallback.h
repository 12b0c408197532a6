// Reads a UPC/EAN symbol whose bars are too blurred to be measured.
#pragma once

#include <optional>
#include <span>

#include "imaging/scan_line.h"
#include "linear/deblur/line_reader.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova::linear {

// A symbol of an enabled type on which at least three of the lines agree and none disagrees. The lines lie in `image`,
// and were `sharpened` or not. None also when the budget runs out; the form without one has no bound.
std::optional<BaseResult> ReadByTemplates(const ZVImage& image, std::span<const ScanLine> lines, const Config& config,
                                          Templates::MatchBudget& budget, bool sharpened = false);
std::optional<BaseResult> ReadByTemplates(const ZVImage& image, std::span<const ScanLine> lines, const Config& config);

}  // namespace NSZentrova::linear
