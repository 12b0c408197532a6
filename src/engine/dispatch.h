// The road of one frame, from pixels to finished results.
#pragma once

#include <vector>

#include "foundation/image.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// Runs on the calling thread, whose working images it reuses from frame to frame.
std::vector<BaseResult> DecodeFrame(const Config& config, const ZVImage& input);

}  // namespace NSZentrova
