// A second chance for a blurred UPC/EAN symbol, on lines made to suit the template matcher.
#pragma once

#include <optional>

#include "foundation/image.h"
#include "linear/deblur/line_reader.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova::linear {

// The matcher finds a symbol's ends by quiet stretches of a fixed length and contrast, and its templates are blurred as
// light is, before a camera's gamma curve. So each line here is `samples` long across the region, averages a band of
// the bars, has a margin even where the picture has none, and is in linear light at a fixed contrast. With
// `lookAgain`, a region that gives nothing is read again as if it held an add-on beside the symbol, and as if it were
// seen aslant: up to five readings instead of one. None also once the budget is spent.
std::optional<BaseResult> ReadBandsByTemplates(const ZVImage& image, const ZVQuad& region, int samples,
                                               const Config& config, bool lookAgain, Templates::MatchBudget& budget);

}  // namespace NSZentrova::linear
