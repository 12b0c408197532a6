/*
 * Takes one picture through the readers and hands back finished results. The readers of the wanted
 * families share one Frame and work on it in three stages: scan area, regions, remainder. What one
 * reader adds there decides whether the next still gets a turn. The results then leave the frame
 * in input coordinates, are completed one by one and pass through the shared history.
 */
#include "engine/dispatch.h"

#include "engine/composites.h"
#include "engine/reader.h"
#include "engine/results/history.h"
#include "model/options.h"
#include "parsers/parser.h"

namespace NSZentrova {
namespace {

// The working images of a larger frame than a 4K camera's are not kept for the next.
constexpr int64_t kMostPixelsKept = 4096 * 2304;

struct ActiveReader {
    const Family& family;
    std::unique_ptr<Reader> reader;
};

// Gives each reader that is still wanted a turn, as long as the frame is unfinished.
template <class Turn>
void TakeTurns(Frame& frame, std::span<const ActiveReader> readers, Turn turn) {
    // Both conditions are tested again before each turn, because the previous reader may have
    // reached the result limit or a type's expected count. With an expected count of 1, a single
    // hit ends the search for that type.
    for (const ActiveReader& active : readers)
        if (!frame.IsFinished() && frame.WantsAnyOf(active.family.types)) turn(*active.reader);
}

void DecodeRegion(Frame& frame, std::span<const ActiveReader> readers, ZVRegion& region) {
    TakeTurns(frame, readers, [&](Reader& reader) {
        if (!frame.IsRead(region)) reader.ReadRegion(frame, region);
    });
}

void DecodeRegions(Frame& frame) {
    std::vector<ActiveReader> readers;
    for (const Family& family : Families())
        if (frame.WantsAnyOf(family.types)) readers.push_back({family, family.makeReader()});

    TakeTurns(frame, readers, [&frame](Reader& reader) { reader.ReadScanArea(frame); });
    if (!frame.IsFinished())
        for (ZVRegion& region : frame.Regions()) DecodeRegion(frame, readers, region);
    TakeTurns(frame, readers, [&frame](Reader& reader) { reader.ReadRemainder(frame); });
    if (frame.config.enableComposite)
        JoinComposites(frame, [&](ZVRegion& region) { DecodeRegion(frame, readers, region); });
    else
        AddComponents(frame);
}

void Complete(BaseResult& result, const Config& config) {
    using namespace std::chrono;
    if (result.polygonLocation.empty()) result.polygonLocation.assign(result.location.begin(), result.location.end());
    result.locationCenter = result.location.Centre();
    result.timestampMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The conversion has to come before the parser, which is handed this same result.
    if (!IsValidUtf8(AsBytes(result.textualData)))
        result.textualData = ZentrovaResult::binaryToTextual(AsBytes(result.textualData), config.encodingCharacterSet);
    Parser::Parse(config, result);
}

void ApplyHistory(std::vector<BaseResult>& results, const Config& config) {
    const auto now = History::Clock::now();
    if (options::multicodeCaching)
        History::Shared().AddCached(results, config, std::chrono::milliseconds(options::multicodeCachingTimeMs), now);
    History::Shared().DropDuplicates(results, config, now);
}

}  // namespace

std::vector<BaseResult> DecodeFrame(const Config& config, const ZVImage& input) {
    thread_local ZVImagesSet keptImages;
    ZVImagesSet passingImages;
    // The limit is 9,437,184 pixels, so a 4000 x 3000 picture uses the passing set, which is freed
    // on return. Widening the width first keeps the product from overflowing an int.
    Frame frame(config, input, int64_t{input.width} * input.height <= kMostPixelsKept ? keptImages : passingImages);
    if (!frame.scanArea.Empty()) DecodeRegions(frame);

    std::vector<BaseResult> results = frame.TakeResults();
    // Cutting comes first, so that no surplus result is converted and parsed.
    if (std::ssize(results) > config.ResultLimit()) results.resize(config.ResultLimit());
    for (BaseResult& result : results) Complete(result, config);
    ApplyHistory(results, config);
    return results;
}

}  // namespace NSZentrova
