/*
 * Sorts the grid placements found around one bull's-eye by score, then samples and decodes them in
 * turn until one succeeds. The detector and this loop share one container: dots measured for one
 * candidate are reused by later ones, while the corners are overwritten by each sampling.
 */
#include "matrix/maxicode/maxicode.h"

#include <algorithm>
#include <memory>

#include "matrix/maxicode/decoder.h"
#include "matrix/maxicode/detector.h"

namespace NSZentrova {
namespace {

using namespace maxicode;

// The slower the speed, the more of the best placements are sampled.
size_t CandidateLimit(int decodingSpeed) {
    switch (decodingSpeed) {
        case 0: return 1;
        case 1: return 3;
        case 2: return 5;
        case 3: return 20;
        // Speeds outside 0 to 3 land here, between the limits of speeds 2 and 3.
        default: return 10;
    }
}

BaseResult ResultOf(const ZVMaxi_DecoderResult& decoded, const ZVQuad& corners) {
    BaseResult result;
    result.SetType(BarcodeType::kMaxiCode);
    result.location = corners;
    result.binaryData.assign(decoded.bytes.begin(), decoded.bytes.end());
    result.textualData = decoded.text;
    result.extra.emplace("mode", std::to_string(decoded.mode));
    return result;
}

}  // namespace

std::optional<BaseResult> MaxiCode::Decode(const ZVFinder& finder) const {
    // Placements that score well below the best are seldom right.
    constexpr double kLeastShareOfBest = 0.7;
    MaxiCodeContainer container{
        .image = image_, .finder = finder, .decodingSpeed = config_.decodingSpeed, .deadline = deadline_};
    MaxiCodeDetector detector(container);
    std::vector<ZVMaxiOM> candidates = detector.FindOrientationModules();
    std::ranges::stable_sort(candidates, std::ranges::greater{}, &ZVMaxiOM::score);
    // With a best score of 200 the bar is 140, so a placement scoring 130 is skipped. The empty
    // check guards front().
    const auto bar = candidates.empty() ? 0.f : static_cast<float>(kLeastShareOfBest * candidates.front().score);

    const auto grid = std::make_unique<ZVMaxiGrid>();
    const size_t tried = std::min(candidates.size(), CandidateLimit(config_.decodingSpeed));
    for (const ZVMaxiOM& candidate : std::span(candidates).first(tried)) {
        // Checked between candidates only; a sampling already begun runs to its end.
        if (deadline_.Passed()) break;
        if (candidate.score < bar) continue;
        std::vector<int> codewords = detector.SampleGrid(candidate, *grid);
        const ZVMaxi_DecoderResult decoded = MaxiCodeDecoder::Decode(codewords);
        // The corners still belong to this candidate, since no other has been sampled since.
        if (decoded.success) return ResultOf(decoded, container.corners);
    }
    return std::nullopt;
}

}  // namespace NSZentrova
