#include "engine/readers/pdf417_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "engine/readers/paper_margin.h"
#include "imaging/filters.h"
#include "imaging/kernels/kernels.h"
#include "imaging/regions/region_finder.h"
#include "pdf417/detector/glance.h"

namespace NSZentrova {
namespace {

using namespace pdf417;
using enum StackedLook;

// The images that an attempt works on, and where they lie in the scan area.
struct View {
    EdgeImages images;
    float scale;       // pixels of the scan area for each of its own
    ZVPoint corner{};  // the first pixel of the scan area that it covers

    ZVPoint Origin() const { return corner + ZVPoint{scale - 1, scale - 1} / 2; }
    ZVQuad FromScanArea(const ZVQuad& quad) const { return (quad + -Origin()) * (1 / scale); }
    ZVQuad ToScanArea(const ZVQuad& quad) const { return quad * scale + Origin(); }
};

// Leaves the lines only to candidates that show stacked codewords, in the order in which those read, and puts the most
// convincing first. The others may still bound a MicroPDF417, whose columns are not evenly spaced.
void RankByGlance(std::vector<ZVPDFPreLocation>& candidates, const ZVImage& grey, int speed) {
    const int leastColumns = speed < 3 ? 2 : 1;
    int most = 0;
    for (ZVPDFPreLocation& candidate : candidates) {
        const auto [forwards, backwards] = CountStackedColumns(grey, candidate);
        const int columns = std::max(forwards, backwards);
        if (backwards > forwards) std::ranges::reverse(candidate.columnLines);
        if (columns < leastColumns) candidate.columnLines.clear();
        if (columns > most) std::swap(candidate, candidates.front());
        most = std::max(most, columns);
    }
}

// The shortest edge that may bound a column. Short ones suffice as a rule, and let bent columns and those of a
// tilted symbol through in pieces. In rows many modules high, though, the bars inside the codewords have edges as long
// as the rows, so many that the columns are lost among them. A symbol has at least three rows, and its columns span
// them all.
float ShortestColumnEdge(const ZVRegion& region, bool longEdgesOnly) {
    constexpr float kShortestEdge = 8;
    constexpr float kLongEdgeShare = 0.4f;  // of the region's height; a row takes no more than a third of the symbol
    const bool besideLinear = region.type == ZVRegionType::kAboveLinear || region.type == ZVRegionType::kBelowLinear;
    const float longEnoughEdge = besideLinear ? 10 : 20;  // a composite component may have only three low rows
    const float height = Length(region.corners[3] - region.corners[0]);
    if (longEdgesOnly) return std::max(kShortestEdge, kLongEdgeShare * height);
    return std::clamp(height / 2, kShortestEdge, longEnoughEdge);
}

// `showsColumns`, when given, is set where some candidate shows columns of stacked codewords.
std::optional<BaseResult> ReadView(const View& view, ZVRegion region, Variants variants, const Config& config,
                                   Deadline deadline, bool* showsColumns, bool longEdgesOnly = false) {
    if (deadline.Passed()) return std::nullopt;
    const ZVQuad& outline = region.corners = view.FromScanArea(region.corners);
    const float minLength = ShortestColumnEdge(region, longEdgesOnly);
    // An odd number of probes has one through the centre, where a symbol is most likely in the whole area, and where
    // tall rows are crossed the furthest from their own edges.
    const int probes = region.type == ZVRegionType::kFinderArea ? 3
                       : longEdgesOnly                          ? std::max(3, config.Speed() + 1)
                                                                : config.Speed() + 1;
    // More probes find more lines, which now and then group otherwise than those of the centre alone: a closer look
    // still reads what the quickest one does, taking it as the quickest speed does. With the work of its own speed it
    // would cost as much as the closer look, mostly on pictures that hold no symbol at all.
    constexpr int kQuickestProbes = 1;
    constexpr int kQuickestSpeed = 0;
    const bool bySpeed = region.type != ZVRegionType::kFinderArea && !longEdgesOnly;
    // The quickest look lays the middle probe of the closer one again, and takes its traces.
    MiddleProbeTraces middle;
    MiddleProbeTraces* const kept = bySpeed && probes > kQuickestProbes ? &middle : nullptr;
    const auto fromLines = [&](int probeCount, int speed) {
        auto candidates = ZVGetPDFColumns(view.images, region, probeCount, minLength, kept, deadline);
        if (variants.standard && !deadline.Passed()) RankByGlance(candidates, view.images.grey, speed);
        if (showsColumns != nullptr)
            *showsColumns |= std::ranges::any_of(candidates, [](const auto& c) { return !c.columnLines.empty(); });
        return candidates;
    };
    auto candidates = fromLines(probes, config.Speed());
    // The region's own outline bounds a MicroPDF417 whose few columns leave the edges too short to trace, and not only
    // beside a linear symbol.
    if (variants.micro) candidates.push_back({.boundary = {{outline[0], outline[1]}, {outline[3], outline[2]}}});

    auto result = PDF(view.images.grey, config, deadline).Decode(std::move(candidates), variants);
    if (!result && bySpeed && probes > kQuickestProbes && !deadline.Passed())
        result = PDF(view.images.grey, config, deadline, kQuickestSpeed)
                     .Decode(fromLines(kQuickestProbes, kQuickestSpeed), variants);
    if (result) result->location = view.ToScanArea(result->location);
    return result;
}

// An unsharp mask.
void Sharpen(ZVImage& image, float sigma, int gain) {
    constexpr float kKernelCutoff = 0.01f;
    ZVImage blurred;
    ZVImageProcessing_SW::ApplyGausToImage(image, blurred, sigma, kKernelCutoff);
    // A grey plus a few times its difference from the mean fits in 16 bits, so many pixels are sharpened at a time.
    const auto factor = static_cast<int16_t>(gain);
    const std::span<uint8_t> pixels = image.Bytes();
    const std::span<const uint8_t> means = blurred.Bytes();
    for (size_t i = 0; i < std::min(pixels.size(), means.size()); ++i) {
        const int16_t grey = pixels[i];
        const auto sharpened = static_cast<int16_t>(grey + (grey - means[i]) * factor);
        pixels[i] = static_cast<uint8_t>(std::clamp<int16_t>(sharpened, 0, 255));
    }
}

// Works on a copy of the region and its surroundings.
std::optional<BaseResult> ReadEnhanced(Frame& frame, const ZVRegion& region, Variants variants, bool enlarge,
                                       bool* showsColumns) {
    constexpr float kSurroundings = 1.6f;
    constexpr int64_t kMostPixelsEnlarged = 500'000;
    const int scale = enlarge ? 1 : region.scale;
    const ZVImage& level = frame.Images().Grey(scale);
    const ZVRect box = ZVPointsToRectangle(Inflated(region.ScaledDown(scale).corners, kSurroundings));
    const ZVRectInt area = ClipToImage({Truncate(box.x), Truncate(box.y), Round(box.width), Round(box.height)}, level);
    if (area.Empty() || (enlarge && int64_t{area.width} * area.height > kMostPixelsEnlarged)) return std::nullopt;

    ZVImage grey, angles, magnitudes;
    if (enlarge) {
        ZVImageProcessing_SW_SIMD::ScaleUp2x(ZVGetCroppedImage(level, area), grey);
        Sharpen(grey, 1.5f, 2);
    } else {
        grey = ZVGetCroppedImage(level, area);
        Sharpen(grey, 2, 3);
    }
    ZVImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages(grey, angles, magnitudes);
    const View view{{grey, angles, magnitudes}, enlarge ? 0.5f : scale, ToPoint({area.x, area.y}) * scale};
    return ReadView(view, region, variants, frame.config, frame.Images().deadline, showsColumns);
}

// The grey beyond one side of a picture: paper where ink touches that side, ink where paper does, as a symbol that
// reaches the edge is bounded by its outermost bar.
uint8_t Beyond(std::span<const uint8_t> side, uint8_t darkest, uint8_t lightest) {
    int64_t sum = 0;
    for (const uint8_t grey : side) sum += grey;
    const int64_t midGrey = (darkest + lightest) / 2;
    return sum < midGrey * std::ssize(side) ? lightest : darkest;
}

// A symbol printed up to the picture's edge has no paper beyond its outermost bar, where the edges of its columns and
// the column scans need it. The region's surroundings are copied with a margin of paper on each side where the region
// reaches the edge of the scan area. None when it reaches none, and for the whole area, whose copy would cost as much
// as the picture's own pyramid.
std::optional<BaseResult> ReadWithPaperBeyondEdges(Frame& frame, const ZVRegion& region, Variants variants,
                                                   bool* showsColumns) {
    if (region.type == ZVRegionType::kFinderArea) return std::nullopt;
    constexpr float kSurroundings = 1.6f;
    constexpr int kMargin = 8;      // beyond the border that the edge tracer keeps
    constexpr float kNearEdge = 2;  // pixels of the level
    const int scale = region.scale;
    const ZVImage& level = frame.Images().Grey(scale);
    const ZVRectInt picture{0, 0, std::min(level.width, (frame.scanArea.width + scale - 1) / scale),
                            std::min(level.height, (frame.scanArea.height + scale - 1) / scale)};
    const ZVQuad outline = region.ScaledDown(scale).corners;
    const ZVRect limits = ZVPointsToRectangle(outline);
    const std::array<bool, 4> reaches{(limits.x < kNearEdge), (limits.y < kNearEdge),
                                      (limits.x + limits.width > picture.width - kNearEdge),
                                      (limits.y + limits.height > picture.height - kNearEdge)};
    if (std::ranges::none_of(reaches, std::identity{})) return std::nullopt;
    const ZVRect box = ZVPointsToRectangle(Inflated(outline, kSurroundings));
    const int left = std::max(Truncate(box.x), 0), top = std::max(Truncate(box.y), 0);
    const int right = std::min(Round(box.x + box.width), picture.width);
    const int bottom = std::min(Round(box.y + box.height), picture.height);
    if (right - left < 2 || bottom - top < 2) return std::nullopt;
    const std::array<bool, 4> atEdge{reaches[0] && left == 0, reaches[1] && top == 0,
                                     reaches[2] && right == picture.width, reaches[3] && bottom == picture.height};

    const ZVImage area = ZVGetCroppedImage(level, {left, top, right - left, bottom - top});
    const auto extremes = std::ranges::minmax(area.Bytes());
    const uint8_t darkest = extremes.min, lightest = extremes.max;
    const auto margin = [&](int side) { return atEdge[side] ? kMargin : 0; };
    std::vector<uint8_t> column(area.height);
    const auto columnAt = [&](int x) {
        for (int y = 0; y < area.height; ++y) column[y] = area.At(x, y);
        return Beyond(column, darkest, lightest);
    };
    const SideGreys paper{columnAt(0), Beyond({area.Row(0), size_t(area.width)}, darkest, lightest),
                          columnAt(area.width - 1),
                          Beyond({area.Row(area.height - 1), size_t(area.width)}, darkest, lightest)};
    const ZVImage grey =
        WithPaperBeyond(area, {0, 0, area.width, area.height}, {margin(0), margin(1), margin(2), margin(3)}, paper);
    ZVImage angles, magnitudes;
    ZVImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages(grey, angles, magnitudes);
    const View view{{grey, angles, magnitudes},
                    static_cast<float>(scale),
                    ToPoint({left - margin(0), top - margin(1)}) * static_cast<float>(scale)};
    return ReadView(view, region, variants, frame.config, frame.Images().deadline, showsColumns);
}

std::optional<BaseResult> ReadLevel(Frame& frame, const ZVRegion& region, Variants variants, int scale,
                                    StackedLook look, bool* showsColumns) {
    if (scale < kPyramidScales.front() || scale > kPyramidScales.back()) return std::nullopt;
    ZVImagesSet& images = frame.Images();
    const ZVImage& grey = look == kEvenlyLit ? images.Corrected(scale) : images.Grey(scale);
    const ZVImage& angles = images.Angles(scale);
    const ZVImage& magnitudes = images.Magnitudes(scale);
    // Edges that the deadline cut short do not cover the grey image, as the tracer expects.
    if (magnitudes.height != grey.height) return std::nullopt;
    const View view{{grey, angles, magnitudes}, static_cast<float>(scale)};
    return ReadView(view, region, variants, frame.config, frame.Images().deadline, showsColumns, look == kLongEdges);
}

// The part of a region beyond a symbol read in it, on the side where more of the region lies, when that part is long
// enough for a neighbour: the lines of a region that spans two symbols side by side group to one of them.
std::optional<ZVRegion> Beside(const ZVRegion& region, const ZVQuad& symbol) {
    constexpr float kLeastShare = 0.25f;  // of the region's length
    const ZVQuad& corners = region.corners;
    const ZVPoint along = corners[1] - corners[0];
    const float squared = Dot(along, along);
    if (squared <= 0) return std::nullopt;
    float low = 1;
    float high = 0;
    for (const ZVPoint corner : symbol) {
        const float t = Dot(corner - corners[0], along) / squared;
        low = std::min(low, t);
        high = std::max(high, t);
    }
    const bool after = 1 - high >= low;
    const float from = after ? std::max(high, 0.f) : 0;
    const float to = after ? 1 : std::min(low, 1.f);
    if (to - from < kLeastShare) return std::nullopt;
    ZVRegion rest = region;
    rest.corners = {Lerp(corners[0], corners[1], from), Lerp(corners[0], corners[1], to),
                    Lerp(corners[3], corners[2], to), Lerp(corners[3], corners[2], from)};
    return rest;
}

// By speed.
constexpr std::array kRetries{kLongEdges, kCoarser, kFiner, kSharpened, kEvenlyLit, kEnlarged};
constexpr std::array<size_t, 4> kRetryCount{0, 4, 6, 6};
constexpr std::array kLeastPromiseToRetry{1.f, 0.5f, 0.45f, 0.35f};  // print seldom passes 0.45
constexpr std::array<size_t, 4> kMostRegionsRetried{0, 2, 4, 8};
constexpr std::array<size_t, 4> kMostLinearRegionsRetried{0, 1, 2, 4};  // most are clutter

// A region to look at again, and whether a look has seen a symbol in it so far: columns of stacked codewords, or one
// that it read.
struct Unread {
    ZVRegion region;
    bool showsSymbol = false;
};

// The closer looks trace the same edges on other images. They read a symbol whose columns a quicker look saw but whose
// codewords it could not make out; where those saw no columns at all, the region holds something else. A MicroPDF417's
// few columns, though, leave edges too short to trace, and it is read by the region's outline.
bool IsWorthLook(const Frame& frame, const Unread& unread, StackedLook look) {
    return look <= kCoarser || unread.showsSymbol || frame.Wants(DecoderType::kPDF417Micro);
}

class Pdf417Reader : public Reader {
public:
    void ReadRegion(Frame& frame, ZVRegion& region) override {
        const bool hasBars = region.type == ZVRegionType::kUndecided || region.type == ZVRegionType::kLinear;
        if (!hasBars) return;
        // A region that was read may still hold a neighbour beside the symbol that it gave.
        Unread unread{region};
        if (const auto symbol = Read(frame, region, kAsFound, &unread.showsSymbol)) {
            if (frame.IsRead(region)) return;
            unread.showsSymbol = true;
            if (const auto rest = Beside(region, *symbol)) Read(frame, *rest, kAsFound);
        }
        if (region.promise < kLeastPromiseToRetry[frame.config.Speed()]) return;
        // Only rows many modules high look like a linear symbol, and those are easy to read once their codewords'
        // own edges are left out.
        (region.type == ZVRegionType::kUndecided ? unread_ : unreadLinear_).push_back(unread);
    }

    void ReadRemainder(Frame& frame) override {
        const int speed = frame.config.Speed();
        // Few linear regions are looked at again, so the most promising first.
        std::ranges::stable_sort(unreadLinear_, std::ranges::greater{},
                                 [](const Unread& unread) { return unread.region.promise; });
        for (const auto& [regions, most] : {std::pair{&unread_, kMostRegionsRetried[speed]},
                                            std::pair{&unreadLinear_, kMostLinearRegionsRetried[speed]}}) {
            std::erase_if(*regions, [&frame](const Unread& unread) { return frame.IsRead(unread.region); });
            regions->resize(std::min(regions->size(), most));
        }
        for (const StackedLook look : std::span(kRetries).first(kRetryCount[speed]))
            for (Unread& unread : look == kLongEdges ? unreadLinear_ : unread_)
                if (IsWorthLook(frame, unread, look)) Read(frame, unread.region, look, &unread.showsSymbol);
        if (frame.Results().empty()) ReadWithoutBarRegion(frame);
    }

private:
    // Where the symbol that was read lies.
    static std::optional<ZVQuad> Read(Frame& frame, const ZVRegion& region, StackedLook look,
                                      bool* showsColumns = nullptr) {
        if (frame.IsFinished() || frame.IsRead(region)) return std::nullopt;
        // Such a region mostly spans several symbols that were read one by one.
        if (frame.config.Speed() < 2 && frame.IsRead(region.Centre())) return std::nullopt;
        const Variants variants{frame.Wants(DecoderType::kPDF417), frame.Wants(DecoderType::kPDF417Micro)};
        auto result = ReadStackedSymbol(frame, region, variants, look, showsColumns);
        if (!result) return std::nullopt;
        const ZVQuad location = result->location;
        frame.Add(std::move(*result));
        return location;
    }

    // The symbol may lie either way in the region.
    static bool ReadBothWays(Frame& frame, const ZVRegion& region) {
        ZVRegion turned = region;
        turned.corners = {region.corners[1], region.corners[2], region.corners[3], region.corners[0]};
        turned.angle = WrapAngle(region.angle + kPi / 2, kPi);
        return std::ranges::any_of(std::array{kAsFound, kCoarser}, [&](StackedLook look) {
            return Read(frame, region, look) || Read(frame, turned, look);
        });
    }

    // Rows no higher than a module is wide have no dominant bar direction: they pass for a matrix symbol or, with
    // modules of a pixel, for nothing. Such symbols mostly come as small generated pictures that hold nothing else.
    static void ReadWithoutBarRegion(Frame& frame) {
        constexpr int64_t kSmallPicture = 250'000;
        const int speed = frame.config.Speed();
        if (speed < 2 && int64_t{frame.scanArea.width} * frame.scanArea.height > kSmallPicture) return;
        if (ReadBothWays(frame, frame.WholeArea(ZVRegionType::kFinderArea)) || speed < 2 || frame.IsFinished()) return;

        std::vector<ZVRegion> regions = MatrixRegions(frame);
        regions.resize(std::min(regions.size(), kMostRegionsRetried[speed]));
        for (const ZVRegion& region : regions) ReadBothWays(frame, region);
    }

    // Those that the frame's own search found, best first, when it sought them: a second search would find them again.
    static std::vector<ZVRegion> MatrixRegions(Frame& frame) {
        std::vector<ZVRegion> regions;
        std::ranges::copy_if(frame.Regions(), std::back_inserter(regions),
                             [](const ZVRegion& region) { return region.type == ZVRegionType::kMatrix; });
        if (regions.empty()) regions = FindRegions(frame.Images(), {.matrices = true, .speed = frame.config.Speed()});
        return regions;
    }

    std::vector<Unread> unread_;        // looked at in every way
    std::vector<Unread> unreadLinear_;  // looked at for tall rows only
};

}  // namespace

Family Pdf417Family() {
    return {.types = {DecoderType::kPDF417, DecoderType::kPDF417Micro},
            .makeReader = []() -> std::unique_ptr<Reader> { return std::make_unique<Pdf417Reader>(); },
            .readsMatrixRegions = false,
            .readsEdgeImages = true};
}

std::optional<BaseResult> ReadStackedSymbol(Frame& frame, const ZVRegion& region, Variants variants, StackedLook look,
                                            bool* showsColumns) {
    switch (look) {
        case kAsFound:
            if (auto result = ReadLevel(frame, region, variants, region.scale, look, showsColumns)) return result;
            return ReadWithPaperBeyondEdges(frame, region, variants, showsColumns);
        case kCoarser: return ReadLevel(frame, region, variants, region.scale * 2, look, showsColumns);
        case kFiner: return ReadLevel(frame, region, variants, region.scale / 2, look, showsColumns);
        case kEvenlyLit:
        case kLongEdges: return ReadLevel(frame, region, variants, region.scale, look, showsColumns);
        case kSharpened:
        case kEnlarged: return ReadEnhanced(frame, region, variants, look == kEnlarged, showsColumns);
    }
    return std::nullopt;
}

}  // namespace NSZentrova
