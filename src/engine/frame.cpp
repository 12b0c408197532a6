#include "engine/frame.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/reader.h"
#include "engine/results/history.h"
#include "engine/results/merge.h"
#include "imaging/regions/region_finder.h"
#include "model/options.h"

namespace NSZentrova {
namespace {

// With "center_only_scan" a symbol counts when it reaches this close to the centre, in shares of the scan area.
constexpr float kCentreZone = 0.05f;

void Relocate(BaseResult& result, float scale, ZVPoint shift) {
    result.location = result.location * scale + shift;
    for (ZVPoint& point : result.polygonLocation) point = point * scale + shift;
}

ZVQuad CornersOf(ZVRectInt area) { return ZVRect{0, 0, area.width - 1.f, area.height - 1.f}.Corners(); }

bool IsOffCentre(const ZVQuad& outline, ZVRectInt area) {
    return options::centerOnlyScan && !ZVQuadsOverlap(outline, Inflated(CornersOf(area), kCentreZone));
}

// Text and documents may hold barcodes, so only barcodes settle what is in their place.
bool IsBarcode(const BaseResult& result) {
    return result.decoderType != DecoderType::kIDDocument && result.decoderType != DecoderType::kOCRText;
}

// Postal bars and the rows of stacked symbols are too short for a single cell to show their direction. So, in
// photographs, are the bars of retail symbols, which are often small, curved or out of focus.
bool SeeksShortBars(DecoderType type) {
    using enum DecoderType;
    const BarcodeType barcode = BarcodeTypeOf(type);
    return IsPostal(barcode) || IsRetail(barcode) || type == kPDF417 || type == kPDF417Micro || type == kDatabar14 ||
           type == kDatabarExpanded;
}

// At the lower speeds, QR and Micro QR symbols are sought by their finders alone.
bool IsSoughtByFindersOnly(const Config& config) {
    using enum DecoderType;
    constexpr int kFastestSpeedWithRegions = 2;
    constexpr std::array kAnnouncedByFinders{kQR, kQRMicro};
    if (config.Speed() >= kFastestSpeedWithRegions) return false;
    for (const DecoderType type : config.GetEnabledDecoders())
        if (std::ranges::find(kAnnouncedByFinders, type) == kAnnouncedByFinders.end() || config[type].dpmMode != 0)
            return false;
    return true;
}

}  // namespace

Frame::Frame(const Config& settings, const ZVImage& picture, ZVImagesSet& images)
    : config(settings),
      input(picture),
      scanArea(PercentOfImage(settings.RegionOfInterest(), picture)),
      images_(images),
      findersOnly_(IsSoughtByFindersOnly(settings)) {
    const int timeoutMs = options::decodingTimeoutMs;
    images_.deadline = timeoutMs > 0 ? Deadline(std::chrono::milliseconds(timeoutMs)) : Deadline();
}

ZVImagesSet& Frame::Images() {
    if (!std::exchange(imagesLoaded_, true)) {
        const bool onGpu = options::useGPUImageProcessing && !options::disableGPUCompletely;
        images_.Load(input, scanArea, onGpu ? Processor::kGpu : Processor::kCpu);
    }
    return images_;
}

std::vector<ZVRegion>& Frame::Regions() {
    if (regions_) return *regions_;
    if (findersOnly_) return noRegions_;
    // Dots have too little ink, and edges in too many directions, to promise much.
    const bool seeksDots = config[DecoderType::kDatamatrix].dpmMode != 0 || config[DecoderType::kQR].dpmMode != 0 ||
                           config[DecoderType::kQRMicro].dpmMode != 0;
    RegionSearch search{
        .shortBars = false, .speed = config.Speed(), .relaxed = seeksDots || options::relaxed2DLocation != 0};
    for (const Family& family : Families()) {
        if (!WantsAnyOf(family.types)) continue;
        search.bars |= family.readsBarRegions;
        search.shortBars |= family.readsBarRegions && std::ranges::any_of(family.types, [this](DecoderType type) {
                                return SeeksShortBars(type) && Wants(type);
                            });
        search.matrices |= family.readsMatrixRegions;
        search.everyEdgeRow |= family.readsEdgeImages;
    }
    regions_ = search.bars || search.matrices ? FindRegions(Images(), search) : std::vector<ZVRegion>{};
    std::erase_if(*regions_, [this](const ZVRegion& region) { return IsOffCentre(region.corners, scanArea); });
    return *regions_;
}

ZVRegion Frame::WholeArea(ZVRegionType type) const {
    return {.corners = CornersOf(scanArea), .type = type, .angle = kPi / 2};
}

bool Frame::Wants(DecoderType type) const {
    if (!config.IsEnabled(type)) return false;
    const int expected = config[type].expectedCount;
    return expected <= 0 || std::ranges::count(results_, type, &BaseResult::decoderType) < expected;
}

bool Frame::WantsAnyOf(std::span<const DecoderType> types) const {
    return std::ranges::any_of(types, [this](DecoderType type) { return Wants(type); });
}

bool Frame::IsFinished() const { return std::ssize(results_) >= config.ResultLimit() || images_.deadline.Passed(); }

template <class Test>
bool Frame::AnyReadOutline(Test test) const {
    return std::ranges::any_of(withheld_, test) || std::ranges::any_of(results_, [&](const BaseResult& result) {
               return IsBarcode(result) && test(result.location);
           });
}

bool Frame::IsRead(ZVPoint point) const {
    return AnyReadOutline([point](const ZVQuad& outline) { return ZVPointInQuad(point, outline); });
}

bool Frame::IsRead(const ZVRegion& region) const {
    constexpr float kCovered = 0.6f;
    if (region.decoded) return true;
    // Symbols seldom overlap, so what each covers adds up to what all cover, and an outline around two of them is one
    // of both rather than of a third.
    float covered = 0;
    int centres = 0;
    const auto count = [&](const ZVQuad& outline) {
        covered += IntersectionArea(region.corners, outline);
        centres += ZVPointInQuad(outline.Centre(), region.corners);
    };
    std::ranges::for_each(withheld_, count);
    for (const BaseResult& result : results_)
        if (IsBarcode(result)) count(result.location);
    return centres >= 2 || covered >= kCovered * ZVPolygonArea(region.corners);
}

bool Frame::Add(BaseResult result, int scale) {
    Relocate(result, scale, ToPoint({scale - 1, scale - 1}) / 2);
    if (!IsAcceptable(result) || MergeWithOverlapping(result, results_) || !Wants(result.decoderType)) return false;
    auto reportable = UnlessWithheld(std::move(result));
    if (!reportable) return false;
    results_.push_back(*std::move(reportable));
    return true;
}

bool Frame::AddFromInput(BaseResult result) {
    Relocate(result, 1, -ToPoint({scanArea.x, scanArea.y}));
    return Add(std::move(result));
}

std::vector<BaseResult> Frame::TakeResults() {
    for (BaseResult& result : results_) Relocate(result, 1, ToPoint({scanArea.x, scanArea.y}));
    return std::move(results_);
}

bool Frame::IsAcceptable(const BaseResult& result) const {
    if (!config.IsEnabled(result.decoderType) ||
        !std::ranges::all_of(result.location, [](ZVPoint p) { return IsFinite(p); }))
        return false;
    if (IsOffCentre(result.location, scanArea)) return false;
    // The linear decoders apply the range themselves, before a check digit is added or a UPC-E expanded.
    return IsLinear(result.barcodeType) || result.barcodeType == BarcodeType::kDocument ||
           config[result.decoderType].AcceptsLength(result.binaryData.size());
}

// A part of a longer message, or a symbol that was just reported, must not use up a place among the results: the next
// symbol would never be read.
std::optional<BaseResult> Frame::UnlessWithheld(BaseResult result) {
    const ZVQuad outline = result.location;
    const bool isBarcode = IsBarcode(result);
    std::optional reportable(std::move(result));
    if (config[reportable->decoderType].multiPartMerge && IsMessagePart(*reportable)) {
        if (IsRead(outline.Centre())) return std::nullopt;
        reportable = History::Shared().AddMessagePart(*reportable, History::Clock::now());
    }
    if (reportable && !History::Shared().WasJustReported(*reportable, config, History::Clock::now())) return reportable;
    if (isBarcode) withheld_.push_back(outline);
    return std::nullopt;
}

}  // namespace NSZentrova
