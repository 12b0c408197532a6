#include "documents/mrz/zone_reader.h"

#include <allheaders.h>

#include "parsers/mrz/mrz.h"

namespace NSZentrova {
namespace {

int StripHeight(int lines) {
    constexpr int kLineHeight = 24;
    const int gap = lines == 3 ? kLineHeight / 2 : kLineHeight;
    return lines * kLineHeight + (lines - 1) * gap;
}

bool HasShapeOfZone(const ZoneStrip& strip) {
    const int elongation = pixGetWidth(strip.pix.get()) / pixGetHeight(strip.pix.get());
    return elongation >= kShortestZone && elongation <= kLongestZone;
}

}  // namespace

std::vector<std::string> ZVCombineLines(const LineCandidates& candidates) {
    constexpr std::size_t kShortestLine = 20;
    std::vector<std::string> texts{""};
    for (const auto& line : candidates) {
        if (line.empty()) continue;
        std::vector<std::string> longer;
        for (const std::string& text : texts)
            for (const std::string& candidate : line)
                if (candidate.size() >= kShortestLine) longer.push_back(text + candidate + '\n');
        texts = std::move(longer);
    }
    return texts;
}

BaseResult MRZInterface::DecodeMRZFromImage(const Config& config, const ZVImage& grey, const ZVQuad& zone,
                                            ZVOCRSpeed speed, int lines) {
    BaseResult result{.location = zone};
    result.SetType(BarcodeType::kMRZ);
    auto strip = normalizeQuadToRect(grey, zone, StripHeight(lines));
    if (!strip || !HasShapeOfZone(*strip)) return result;

    const LineCandidates candidates = ZVExtractTextFromImage(*strip, speed);
    result.location = strip->corners;
    for (const std::string& text : ZVCombineLines(candidates)) {
        const auto parsed = ZVparseMRZ(text, config[DecoderType::kIDDocument].masterChecksum == 1);
        if (!parsed.success) continue;
        result.textualData = parsed.formattedResult.empty() ? parsed.normalResult : parsed.formattedResult;
        result.binaryData.assign(text.begin(), text.end());
        result.extra = {{"non-formatted", parsed.normalResult}, {"raw", parsed.rawResult}, {"JSON", parsed.jsonResult}};
        break;
    }
    return result;
}

}  // namespace NSZentrova
