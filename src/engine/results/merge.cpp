#include "engine/results/merge.h"

#include <algorithm>
#include <tuple>

#include "foundation/geometry.h"

namespace NSZentrova {
namespace {

// Readings of different content are rivals when this much of the smaller lies in the larger.
constexpr float kSamePlace = 0.5f;

bool IsRepeat(const BaseResult& a, const BaseResult& b) {
    return a.barcodeType == b.barcodeType && a.binaryData == b.binaryData && ZVQuadsOverlap(a.location, b.location);
}

// Two passes over a linear symbol may each have read a different band of it.
void WidenLocation(BaseResult& kept, const BaseResult& repeat) {
    if (!IsLinear(kept.barcodeType) || ZVPolygonArea(repeat.location) <= ZVPolygonArea(kept.location)) return;
    kept.location = repeat.location;
    kept.polygonLocation = repeat.polygonLocation;
}

// Only linear readings can be mistaken or partial. The others are proved by their error correction, and may well lie
// within one another.
bool AreRivals(const BaseResult& a, const BaseResult& b) {
    const auto isText = [](const BaseResult& r) {
        return r.decoderType == DecoderType::kIDDocument || r.decoderType == DecoderType::kOCRText;
    };
    if (isText(a) || isText(b) || !(IsLinear(a.barcodeType) || IsLinear(b.barcodeType))) return false;
    const float common = IntersectionArea(a.location, b.location);
    const auto liesInOther = [common](const BaseResult& r) {
        return IsLinear(r.barcodeType) && common > 0 && common >= kSamePlace * ZVPolygonArea(r.location);
    };
    return liesInOther(a) || liesInOther(b);
}

auto Credibility(const BaseResult& result) {
    return std::tuple(!IsLinear(result.barcodeType), !result.templateMatching, result.binaryData.size());
}

}  // namespace

bool MergeWithOverlapping(const BaseResult& reading, std::vector<BaseResult>& results) {
    for (BaseResult& result : results) {
        if (IsRepeat(result, reading)) {
            WidenLocation(result, reading);
            return true;
        }
        if (AreRivals(result, reading) && Credibility(result) >= Credibility(reading)) return true;
    }
    std::erase_if(results, [&reading](const BaseResult& result) { return AreRivals(result, reading); });
    return false;
}

}  // namespace NSZentrova
