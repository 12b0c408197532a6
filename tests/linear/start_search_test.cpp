#include <gmock/gmock.h>

#include <algorithm>
#include <string_view>
#include <tuple>
#include <vector>

#include "linear/decoders.h"
#include "support/render.h"
#include "support/scan.h"

namespace NSZentrova {
namespace {

using enum BarcodeType;

// What a start in the cache says; the rest is derived from it.
using StartKey = std::tuple<int, int, int, float, float, float, float>;

std::vector<StartKey> Keys(const linear::CharacterCache& cache) {
    std::vector<StartKey> keys;
    for (const linear::ZVOnedCharResult& start : cache)
        keys.emplace_back(start.value, start.direction, start.neighbourValue, start.span.start.x, start.span.end.x,
                          start.span.outerEnd.x, start.error);
    return keys;
}

// Every run that a start may begin at, tried in full: what the line search must find, however it rules runs out. A
// DataBar search also stops where a finder shows that the line runs along the bars, so it finds a beginning of this.
linear::CharacterCache EveryStart(const linear::OnedBase& decoder, const ScanLine& line) {
    const LineElements& elements = line.elements();
    const std::span<const float> widths = elements.widths();
    const linear::OnedParams& params = decoder.params();
    linear::CharacterCache cache;
    if (params.family == linear::OnedFamily::kDatabar) {
        for (int run = 1; run + params.startElements < elements.count(); ++run)
            if (const auto start = decoder.CheckStart({elements, run, 1}, {})) decoder.AddResultToCache(*start, cache);
        return cache;
    }
    const int positions = elements.count() - 1 - params.startRunsNeeded;
    for (const int direction : {1, -1})
        for (int k = 0, run = direction > 0 ? 1 : elements.count() - 2; k < positions; ++k, run += direction) {
            if (widths[run - direction] < params.quietZone * widths[run]) continue;
            if (const auto start = decoder.CheckStart({elements, run, direction}, {}))
                decoder.AddResultToCache(*start, cache);
        }
    return cache;
}

// The quick tests that rule runs out before a start is measured must never rule out one that is there: on lines
// across real symbols, soft and noisy, at many thresholds, each decoder finds what trying every run finds.
TEST(LinearStartSearch, FindsWhatTryingEveryRunFinds) {
    const struct {
        int symbology;
        std::string_view text;
        BarcodeType type;
    } cases[] = {
        {BARCODE_CODE128, "START128", kCode128},
        {BARCODE_CODE93, "START93", kCode93},
        {BARCODE_CODE39, "START39", kCode39},
        {BARCODE_CODABAR, "A123456B", kCodabar},
        {BARCODE_C25INTER, "12345678", kInterleaved25},
        {BARCODE_EANX, "400638133393", kEan13},
        {BARCODE_DBAR_OMN, "0950110153000", kDatabar14},
        {BARCODE_DBAR_LTD, "0950110153000", kDatabarLimited},
        {BARCODE_DBAR_EXP, "[01]09501101530003", kDatabarExpanded},
    };
    std::vector<ZVSymbology> symbologies;
    for (const auto& each : cases) symbologies.push_back(each.type);
    const Config config =
        ConfigFor({DecoderType::kCode128, DecoderType::kCode93, DecoderType::kCode39, DecoderType::kCodabar,
                   DecoderType::kInterleaved25, DecoderType::kEan13, DecoderType::kDatabar14,
                   DecoderType::kDatabarLimited, DecoderType::kDatabarExpanded});
    for (const auto& [symbology, text, type] : cases)
        for (const float blur : {0.5f, 1.2f}) {
            SCOPED_TRACE(testing::Message() << text << ", blur " << blur);
            Scene scene(900, 120);
            const ZVQuad outline = scene.Place(symbology, text, {.height = 20, .pitch = 2.3f});
            const ZVImage photo = scene.Photograph({.blur = blur, .noise = 3, .seed = 7});
            const linear::ScanContext context{.image = photo, .config = config};
            const auto decoders = linear::MakeDecoders(context, symbologies);
            ASSERT_EQ(decoders.size(), symbologies.size());
            const float middle = (outline[0].y + outline[3].y) / 2;
            ScanLine line(photo, {0, middle}, {photo.width - 1.f, middle}, 0.5f);
            bool foundOwnStart = false;
            for (int threshold = 60; threshold <= 200; threshold += 7) {
                if (line.GetElementsByThreshold(static_cast<float>(threshold)) == 0) continue;
                for (size_t i = 0; i < decoders.size(); ++i) {
                    linear::CharacterCache searched;
                    decoders[i]->CheckStartOnLine(line, searched);
                    const linear::CharacterCache tried = EveryStart(*decoders[i], line);
                    std::vector<StartKey> expected = Keys(tried);
                    if (decoders[i]->params().family == linear::OnedFamily::kDatabar)
                        expected.resize(std::min(expected.size(), searched.size()));
                    EXPECT_EQ(Keys(searched), expected) << "decoder " << i << " at threshold " << threshold;
                    foundOwnStart = foundOwnStart || (symbologies[i] == type && !tried.empty());
                }
            }
            EXPECT_TRUE(foundOwnStart) << "the line shows no start of its own symbology to be found";
        }
}

}  // namespace
}  // namespace NSZentrova
