/*
 * Turns one region of an image into barcode results, one pass at a time. The constructor settles
 * the sampling context and builds the decoders. Both entry points then run through ScanWith, which
 * samples lines, collects start patterns by decoder, follows them to symbols and merges the
 * readings by place. If that yields nothing, a pass may fall back on matching templates against
 * the same lines. Lines and results are replaced by the next pass, while the record of which
 * decoders saw starts carries over.
 */
#include "linear/scan/oned_main.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "linear/deblur/fallback.h"
#include "linear/decoders.h"
#include "linear/scan/location.h"
#include "linear/scan/symbol_finder.h"
#include "model/options.h"

namespace NSZentrova::linear {
namespace {

// What a decoding speed buys.
constexpr std::array<OnedMain::Effort, 4> kEfforts{
    {{5, 1, 1, 32}, {7, 0.5f, 2, 16}, {9, 0.5f, 2, 16}, {13, 0.5f, 3, 16}}};

OnedMain::Effort EffortFor(DecodingSpeed speed) {
    // A speed outside the table, such as -1 or 4, gets entry 1: 7 lines at half-pixel steps.
    return kEfforts[speed >= 0 && speed < std::ssize(kEfforts) ? speed : 1];
}

ScanContext MakeContext(const ZVImage& image, const ZVRegion& region, const Config& config,
                        std::span<const PictureColumns> pictureRows, Deadline deadline, ImageEdges imageEdges) {
    const bool singleLine = options::singleLineScan != 0;
    // Sharpening needs both the setting and a region sharpness of at least 25; a pass can later
    // decline it but not force it. Single-line mode implies tight location.
    return {.image = image,
            .config = config,
            .step = EffortFor(config.decodingSpeed).sampleStep,
            .sharpen = config.lineSharpening != 0 && region.sharpness >= OnedMain::kMinSharpnessToSharpen,
            .singleLine = singleLine,
            .tight = singleLine || options::tight1DLocation != 0,
            .pictureRows = pictureRows,
            .imageEdges = imageEdges,
            .deadline = deadline};
}

// Uses the symbol up, moving its text and corners out. A symbol without a location gets a default
// quad.
BaseResult ToBaseResult(ZVOnedDetectorResult symbol) {
    BaseResult result;
    result.SetType(symbol.barcodeType);
    result.barcodeTypeName = symbol.name;
    result.binaryData.assign(symbol.bytes.begin(), symbol.bytes.end());
    result.textualData = std::move(symbol.text);
    result.location = symbol.location.value_or(ZVQuad());
    result.polygonLocation = std::move(symbol.blockCorners);
    result.gs1 = symbol.gs1;
    result.linkageFlag = symbol.link;
    if (symbol.gs1) result.extra.emplace("gs1", "1");
    if (symbol.rows > 0) result.extra.emplace("rows", std::to_string(symbol.rows));
    if (symbol.link) result.extra.emplace("link", "1");
    result.extra.insert(symbol.extras.begin(), symbol.extras.end());
    return result;
}

// Keeps one reading for each place, the longer one. Different texts of one length cannot be ranked, and both stay.
void AddUnlessRepeated(BaseResult result, std::vector<BaseResult>& results) {
    const std::string& text = result.textualData;
    // With "12345" stored, an overlapping "1234" is dropped, "1234567" takes its place and "12346"
    // is added beside it. Only the first rival found is compared.
    const auto rival = std::ranges::find_if(results, [&](const BaseResult& other) {
        return (other.textualData == text || other.textualData.size() != text.size()) &&
               ZVQuadsOverlap(other.location, result.location);
    });
    if (rival == results.end())
        results.push_back(std::move(result));
    else if (text.size() > rival->textualData.size())
        *rival = std::move(result);
}

}  // namespace

// The decoders are made from the finished context and the flags are sized by the decoders, so
// these members must stay declared in this order.
OnedMain::OnedMain(const ZVImage& image, ZVRegion& region, std::span<const ZVSymbology> symbologies,
                   const Config& config, std::span<const PictureColumns> pictureRows, Deadline deadline,
                   ImageEdges imageEdges)
    : region_(region),
      context_(MakeContext(image, region, config, pictureRows, deadline, imageEdges)),
      decoders_(MakeDecoders(context_, symbologies)),
      sawStarts_(decoders_.size()) {}

bool OnedMain::Scan(bool noSharpen, int dilation) {
    return ScanWith(EffortFor(context_.config.decodingSpeed), noSharpen, dilation);
}

bool OnedMain::ScanAsSpeed(DecodingSpeed lower, int dilation, bool everySymbology) {
    const Effort effort = EffortFor(lower);
    // ScanWith takes lines and thresholds from the effort, but the sampling step from the context.
    // It is therefore swapped here and put back for later calls of Scan.
    const float step = std::exchange(context_.step, effort.sampleStep);
    // The templates would match much what they matched on the lines of the speed's own pass, at many times the cost
    // of a pass. The lowest speed's lines sample differently, and are worth it.
    const bool sharpened = ScanWith(effort, false, dilation, !everySymbology, lower == 0);
    context_.step = step;
    return sharpened;
}

bool OnedMain::ScanWith(const Effort& effort, bool noSharpen, int dilation, bool onlyWhereStartsWereSeen,
                        bool mayDeblur) {
    // A vehicle's label is read through a windscreen, under glare.
    const int thoroughness = context_.config.enableVINRestrictions ? 2 : 1;
    const bool sharpen = context_.sharpen && !noSharpen;
    results_.clear();
    context_.dilation = dilation;
    if (!decoders_.empty()) decoders_.front()->SetStartThresholds(effort.thresholdCount, effort.thresholdStep);

    // At speed 1 this lays 7 lines, or 14 with the vehicle restrictions.
    LayLines(context_.singleLine ? 1 : effort.lines * thoroughness, sharpen);
    std::vector<CharacterCache> starts =
        FindStarts(effort.thresholdCount * thoroughness, effort.thresholdStep, onlyWhereStartsWereSeen);
    // Flags are only ever turned on, so one pass without starts does not forget an earlier one.
    // This must precede the next loop, which moves the caches away.
    for (size_t i = 0; i < decoders_.size(); ++i) sawStarts_[i] = sawStarts_[i] || !starts[i].empty();
    for (size_t i = 0; i < decoders_.size() && !context_.deadline.Passed(); ++i)
        ProcessSymbologyResults(FindSymbols(*decoders_[i], std::move(starts[i]), lines_));
    if (results_.empty() && !region_.decoded && !noSharpen && mayDeblur && MayDeblur() && !context_.deadline.Passed())
        Deblur();
    return sharpen && !lines_.empty();
}

void OnedMain::Deblur() {
    // The count is as good as unlimited, so the deadline is what bounds the matching.
    Templates::MatchBudget budget(std::numeric_limits<int>::max(), context_.deadline);
    auto result = ReadByTemplates(context_.image, lines_, context_.config, budget, context_.sharpen);
    if (!result) return;
    results_.push_back(*std::move(result));
    region_.decoded = true;
}

// LayLines asks this too, to choose the overshoot before the pass knows whether it will need the
// templates.
bool OnedMain::MayDeblur() const {
    const Config& config = context_.config;
    return config.upcEanDeblur && region_.sharpness > kMinSharpnessOfSoftBars &&
           std::ranges::any_of(AllDecoderTypes(), [&](DecoderType type) {
               return IsRetail(BarcodeTypeOf(type)) && config.IsEnabled(type);
           });
}

// Evenly spaced, and longer than the region so that they reach into the quiet zones.
void OnedMain::LayLines(int count, bool sharpen) {
    constexpr float kOvershootPercent = 10;
    constexpr float kDeblurOvershootPercent = 20;
    const ZVQuad& corners = region_.corners;
    const ZVPoint fromStep = (corners[3] - corners[0]) / static_cast<float>(count);
    const ZVPoint toStep = (corners[2] - corners[1]) / static_cast<float>(count);
    // Half a step in puts each line mid-band: 5 lines down a side of 100 pixels start at 10, 30,
    // 50, 70 and 90. The two sides step separately, so the lines follow a skewed region.
    ZVPoint from = corners[0] + fromStep / 2;
    ZVPoint to = corners[1] + toStep / 2;
    ZVExpandLine(from, to, MayDeblur() ? kDeblurOvershootPercent : kOvershootPercent);

    lines_.resize(count);
    for (ScanLine& line : lines_) {
        context_.Sample(line, from, to, sharpen);
        from += fromStep;
        to += toStep;
    }
    // Fewer than `count` lines may remain, even none, and ScanWith then reports that nothing was
    // sharpened.
    std::erase_if(lines_, [](const ScanLine& line) { return line.isEmpty(); });
}

// The starts that each decoder sees on the lines.
std::vector<CharacterCache> OnedMain::FindStarts(int thresholdCount, int thresholdStep, bool onlyWhereStartsWereSeen) {
    std::vector<CharacterCache> starts(decoders_.size());
    for (ScanLine& line : lines_) {
        // Each line is cut around its own mid-grey, as brightness may differ between lines. A
        // count of 2 tries 5 thresholds.
        const int midGrey = line.sharpenedThreshold();
        for (int k = 0; k <= 2 * thresholdCount; ++k) {
            // Starts gathered so far are dropped, but the list keeps one entry per decoder because
            // ScanWith indexes it that way.
            if (context_.deadline.Passed()) return std::vector<CharacterCache>(decoders_.size());
            const auto threshold = static_cast<float>(ThresholdAround(midGrey, thresholdStep, k));
            // A threshold the line refuses has no runs of its own, and the starts on those of the one before are
            // already cached: read again, they would only vote twice for it.
            if (line.GetElementsByThreshold(threshold, 0, context_.dilation) == 0) continue;
            for (size_t i = 0; i < decoders_.size(); ++i)
                if (sawStarts_[i] || !onlyWhereStartsWereSeen) decoders_[i]->CheckStartOnLine(line, starts[i]);
        }
    }
    return starts;
}

void OnedMain::ProcessSymbologyResults(std::vector<ZVOnedDetectorResult> detected) {
    for (ZVOnedDetectorResult& symbol : detected) {
        BaseResult result = ToBaseResult(std::move(symbol));
        // Expanding comes before merging, so the overlap test compares the final locations.
        if (options::enableLocationExpanding1D != 0) ExpandLocationByLinesSimilarity(context_.image, result.location);
        AddUnlessRepeated(std::move(result), results_);
    }
}

}  // namespace NSZentrova::linear
