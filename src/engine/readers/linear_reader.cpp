#include "engine/readers/linear_reader.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "imaging/kernels/kernels.h"
#include "linear/deblur/bands.h"
#include "linear/scan/location.h"
#include "linear/scan/oned_main.h"
#include "linear/scan/strip.h"

namespace NSZentrova {
namespace {

using linear::OnedMain;

constexpr int kDotClosingDilation = 3;  // samples

std::vector<DecoderType> LinearTypes() {
    std::vector<DecoderType> types;
    for (size_t number = 0; number < kDecoderTypeCount; ++number)
        if (const auto type = static_cast<DecoderType>(number); IsLinear(BarcodeTypeOf(type))) types.push_back(type);
    return types;
}

std::vector<ZVSymbology> WantedSymbologies(const Frame& frame) {
    std::vector<ZVSymbology> symbologies;
    for (const DecoderType type : LinearTypes())
        if (frame.Wants(type)) symbologies.push_back(BarcodeTypeOf(type));
    return symbologies;
}

// True when there was something to deliver, or no more is wanted.
bool Deliver(Frame& frame, std::vector<BaseResult>& results, int scale) {
    for (BaseResult& result : results) {
        if (frame.config.enableMisshaped1D && !IsDatabar(result.barcodeType))
            linear::CorrectLocation(result.location, result.polygonLocation);
        frame.Add(std::move(result), scale);
    }
    return !results.empty() || frame.IsFinished();
}

// A symbol comes in several outlines, some of them much larger than it is.
bool IsUnreadBars(const Frame& frame, const ZVRegion& region) {
    return region.type != ZVRegionType::kMatrix && !frame.IsRead(region) && !frame.IsRead(region.Centre());
}

// Postal bars a pixel or two wide, whose states are told by following each bar along its length, are followed more
// surely at twice the resolution. Only thin regions of the finest level are worth it: a text line is thin too. Where
// print or blur breaks a symbol up, its region may hold only a part of it, so the lines reach well beyond.
bool ReadPostalDoubled(Frame& frame, const ZVRegion& region, bool lengthened) {
    constexpr float kMaxHeightShare = 0.2f;  // of the region's length
    constexpr float kMaxHeight = 40;         // pixels; taller symbols are read well as they are
    constexpr float kMarginShare = 0.15f;
    constexpr float kLengtheningPercent = 50;  // at each end
    std::vector<ZVSymbology> symbologies = WantedSymbologies(frame);
    std::erase_if(symbologies, [](ZVSymbology symbology) { return !IsPostal(symbology); });
    ZVQuad corners = region.corners;
    const float length = Length(corners[1] - corners[0]);
    const float height = Length(corners[3] - corners[0]);
    if (symbologies.empty() || region.scale != 1 || height > kMaxHeight || height > kMaxHeightShare * length)
        return false;
    if (lengthened) {
        ZVExpandLine(corners[0], corners[1], kLengtheningPercent);
        ZVExpandLine(corners[3], corners[2], kLengtheningPercent);
    }

    const ZVImage& grey = frame.Images().Grey(1);
    const ZVRect bounds = ZVPointsToRectangle(corners);
    const float margin = kMarginShare * std::max(bounds.width, bounds.height);
    ZVRectInt area = ClipToImage({Round(bounds.x - margin), Round(bounds.y - margin), Round(bounds.width + 2 * margin),
                                  Round(bounds.height + 2 * margin)},
                                 grey);
    // Not into the padding beyond the picture, which repeats its last column and row: the copy's edge must be the
    // picture's where the two meet, as the decoder reads light beyond it.
    area.width = std::min(area.width, grey.contentWidth - area.x);
    area.height = std::min(area.height, grey.contentHeight - area.y);
    if (area.Empty()) return false;
    ZVImage doubled;
    ZVImageProcessing_SW_SIMD::ScaleUp2x(ZVGetCroppedImage(grey, area), doubled);
    const ZVPoint origin = ToPoint({area.x, area.y});
    ZVRegion enlarged = region;
    enlarged.corners = (corners + -origin) * 2.f;
    OnedMain scanner(doubled, enlarged, symbologies, frame.config, {}, frame.deadline(), linear::ImageEdges::kCutOut);
    scanner.Scan(true);
    for (BaseResult& result : scanner.results()) {
        for (ZVPoint& corner : result.location) corner = corner / 2 + origin;
        for (ZVPoint& point : result.polygonLocation) point = point / 2 + origin;
    }
    return Deliver(frame, scanner.results(), 1);
}

// Where blur has softened the short bars of a postal symbol, the region finder may offer it as fragments that lie in
// line, each too short to read. Two fragments continue each other when their bars agree, the one lies along the
// other's axis, and the gap between them is no longer than the longer of them.
std::optional<ZVQuad> JoinedInLine(const ZVRegion& region, const ZVRegion& other) {
    constexpr float kMostTurn = 0.1f;         // radians
    constexpr float kMostOffsetShare = 0.5f;  // of the region's height
    if (other.scale != region.scale || ZVMinAnglesDifferencePi(region.angle, other.angle) > kMostTurn) return {};
    const ZVQuad& own = region.corners;
    const ZVPoint forward = Normalized(own.Across());
    ZVQuad next = other.corners;
    if (Dot(next.Across(), forward) < 0) next = {next[2], next[3], next[0], next[1]};
    const float length = Length(own.Across());
    const float otherLength = Length(next.Across());
    const float height = Length(own.Down());
    const ZVPoint offset = next.Centre() - own.Centre();
    const float gap = std::abs(Dot(offset, forward)) - (length + otherLength) / 2;
    if (std::abs(Cross(forward, offset)) > kMostOffsetShare * height || gap > std::max(length, otherLength)) return {};
    const bool ahead = Dot(offset, forward) > 0;
    const ZVQuad& back = ahead ? own : next;
    const ZVQuad& front = ahead ? next : own;
    return ZVQuad{back[0], front[1], front[2], back[3]};
}

// A fragment is read together with each unread one after it in the finder's order; those before it have had their
// turn with it already. Only where a postal symbology is wanted, and on the finest level, as the doubled reading asks.
bool ReadPostalFragments(Frame& frame, const ZVRegion& region) {
    const auto isPostal = [](ZVSymbology symbology) { return IsPostal(symbology); };
    if (region.scale != 1 || std::ranges::none_of(WantedSymbologies(frame), isPostal)) return false;
    const std::vector<ZVRegion>& regions = frame.Regions();
    const auto self = std::ranges::find_if(regions, [&](const ZVRegion& listed) { return &listed == &region; });
    if (self == regions.end()) return false;
    for (auto other = std::next(self); other != regions.end(); ++other) {
        if (frame.IsFinished()) return true;
        if (!IsUnreadBars(frame, *other)) continue;
        const auto joined = JoinedInLine(region, *other);
        if (!joined) continue;
        ZVRegion whole = region;
        whole.corners = *joined;
        if (ReadPostalDoubled(frame, whole, false) || ReadPostalDoubled(frame, whole, true)) return true;
    }
    return false;
}

// A quad's extent along two directions at a right angle.
struct Extent {
    ZVPoint least{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    ZVPoint most{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};

    Extent(const ZVQuad& quad, ZVPoint along, ZVPoint across) {
        for (const ZVPoint corner : quad) Take({Dot(corner, along), Dot(corner, across)});
    }
    void Take(ZVPoint p) {
        least = {std::min(least.x, p.x), std::min(least.y, p.y)};
        most = {std::max(most.x, p.x), std::max(most.y, p.y)};
    }
    bool Meets(const Extent& other, float reach) const {
        return other.least.x <= most.x + reach && other.most.x >= least.x - reach && other.least.y <= most.y + reach &&
               other.most.y >= least.y - reach;
    }
};

// The rows of a stacked DataBar symbol are only five and seven modules tall, and the region finder may offer such a
// symbol as several regions, each a row or a part of one, in none of which the two halves of the symbol meet. The
// unread bar regions parallel to a region that come within twice its height of it are taken together: the box of them
// all, turned as the region is. None when no other comes so near.
std::optional<ZVQuad> BoxOfNeighbours(Frame& frame, const ZVRegion& region) {
    constexpr float kMostTurn = 0.1f;  // radians
    constexpr float kReachHeights = 2;
    const ZVQuad& own = region.corners;
    const ZVPoint along = Normalized(own.Across());
    const ZVPoint across{-along.y, along.x};
    const Extent extent(own, along, across);
    const float reach = kReachHeights * Length(own.Down());
    Extent box = extent;
    int neighbours = 0;
    for (const ZVRegion& other : frame.Regions()) {
        if (&other == &region || ZVMinAnglesDifferencePi(region.angle, other.angle) > kMostTurn ||
            !IsUnreadBars(frame, other))
            continue;
        const Extent theirs(other.corners, along, across);
        if (!extent.Meets(theirs, reach)) continue;
        ++neighbours;
        box.Take(theirs.least);
        box.Take(theirs.most);
    }
    if (neighbours == 0) return std::nullopt;
    const auto at = [&](float x, float y) { return along * x + across * y; };
    return ZVQuad{at(box.least.x, box.least.y), at(box.most.x, box.least.y), at(box.most.x, box.most.y),
                  at(box.least.x, box.most.y)};
}

// The modules of a retail symbol without its add-on, by the digits it reads as; none for a reading with an add-on.
// UPC-E may read without its number system, or expanded to UPC-A.
std::optional<int> ModulesOfBareRetail(const BaseResult& result) {
    struct Bare {
        BarcodeType type;
        size_t digits;
        int modules;
    };
    using enum BarcodeType;
    constexpr std::array kBare{Bare{kEan13, 13, 95}, Bare{kUpcA, 12, 95}, Bare{kEan8, 8, 67},
                               Bare{kUpcE, 8, 51},   Bare{kUpcE, 7, 51},  Bare{kUpcE, 12, 51},
                               Bare{kUpcE1, 8, 51},  Bare{kUpcE1, 7, 51}, Bare{kUpcE1, 12, 51}};
    const auto bare = std::ranges::find_if(kBare, [&](const Bare& form) {
        return form.type == result.barcodeType && form.digits == result.binaryData.size();
    });
    return bare == kBare.end() ? std::nullopt : std::optional(bare->modules);
}

// An add-on stands seven to twelve modules beyond a retail symbol's end, and the region finder may give it a region
// of its own, which the lines of the symbol's region do not reach. So a region that gave a retail symbol without an
// add-on is read again together with an unread region in line with it that begins no further away than an add-on.
void ReadAddOnBeside(Frame& frame, const ZVRegion& region) {
    constexpr float kMostGapModules = 16;  // the widest gap, and the blur of the regions' ends
    const auto bare = std::ranges::find_if(frame.Results(), [&](const BaseResult& result) {
        return ModulesOfBareRetail(result) && ZVPointInQuad(result.location.Centre(), region.corners);
    });
    if (bare == frame.Results().end()) return;
    const ZVQuad symbol = bare->location;
    const float length = Length(symbol.Across());
    const float mostGap = kMostGapModules * length / static_cast<float>(*ModulesOfBareRetail(*bare));
    const ZVPoint along = Normalized(symbol.Across());
    std::vector<ZVSymbology> symbologies = WantedSymbologies(frame);
    std::erase_if(symbologies, [](ZVSymbology symbology) { return !IsRetail(symbology); });
    for (const ZVRegion& other : frame.Regions()) {
        if (frame.IsFinished()) return;
        if (&other == &region || !IsUnreadBars(frame, other)) continue;
        const float otherLength = Length(other.corners.Across());
        const float gap = std::abs(Dot(other.Centre() - symbol.Centre(), along)) - (length + otherLength) / 2;
        const auto joined = gap <= mostGap ? JoinedInLine(region, other) : std::nullopt;
        if (!joined) continue;
        ZVRegion whole = region;
        whole.corners = *joined;
        ZVRegion scaled = whole.ScaledDown(region.scale);
        OnedMain scanner(frame.Images().Grey(region.scale), scaled, symbologies, frame.config, {}, frame.deadline());
        scanner.Scan();
        if (Deliver(frame, scanner.results(), region.scale)) return;
    }
}

// The samples that the scan lines of one frame may take. Frames of real symbols take up to a few million, even those
// whose symbols the decoders cannot read; a frame of bar-like texture everywhere can take sixty million, and seconds.
constexpr int64_t kSampleAllowance = 16'000'000;

void ReadInPlace(Frame& frame, const ZVRegion& region, int64_t& samplesLeft) {
    const std::vector<ZVSymbology> symbologies = WantedSymbologies(frame);
    const int speed = frame.config.Speed();
    ZVRegion scaled = region.ScaledDown(region.scale);
    OnedMain scanner(frame.Images().Grey(region.scale), scaled, symbologies, frame.config, {}, frame.deadline());
    int64_t counted = 0;
    const auto isDone = [&] {
        samplesLeft -= scanner.SamplesTaken() - std::exchange(counted, scanner.SamplesTaken());
        return Deliver(frame, scanner.results(), region.scale) || samplesLeft <= 0;
    };

    const bool sharpened = scanner.Scan();
    if (isDone()) return;
    if (sharpened && speed >= 2) {
        scanner.Scan(true);
        if (isDone()) return;
    }
    if (speed > 2 || (speed == 2 && std::ranges::any_of(symbologies, IsPostal))) {
        scanner.Scan(false, kDotClosingDilation);
        if (isDone()) return;
    }
    if (speed >= 2 && (ReadPostalDoubled(frame, region, false) || ReadPostalDoubled(frame, region, true) ||
                       ReadPostalFragments(frame, region)))
        return;
    // The lowest speed samples its lines a pixel apart, which modules under two pixels wide defeat, and its starts are
    // then often seen where the symbol's characters do not read. Where a start was seen, the next speed's pass, on
    // the decoders that saw one, costs a few lines; elsewhere nothing more is done.
    if (speed == 0 && scanner.sawStarts()) {
        scanner.ScanAsSpeed(1);
        if (isDone()) return;
    }
    // A higher speed reads whatever a lower one would. In soft bars the lowest speed's sampling of every pixel shows
    // starts that half-pixel steps blur into their neighbours, so there it looks for every symbology.
    const bool soft = region.sharpness > OnedMain::kMinSharpnessOfSoftBars;
    if (speed > 0 && (scanner.sawStarts() || soft)) {
        scanner.ScanAsSpeed(0, 0, !scanner.sawStarts());
        if (isDone()) return;
    }
    // Each speed lays its lines in its own places, and soft bars that noise breaks up here and there may read on a
    // lower speed's alone.
    for (int lower = speed - 1; lower > 0 && soft && scanner.sawStarts(); --lower) {
        scanner.ScanAsSpeed(lower);
        if (isDone()) return;
    }
    if (frame.config.enableVINRestrictions) {
        OnedMain evenlyLit(frame.Images().Corrected(region.scale), scaled, symbologies, frame.config, {},
                           frame.deadline());
        evenlyLit.Scan();
        Deliver(frame, evenlyLit.results(), region.scale);
    }
}

struct StripPass {
    bool sharpen;
    int dilation;
};
// For soft bars, for noisy ones and for those printed too thin.
constexpr std::array<StripPass, 3> kStripPasses{{{true, 0}, {false, 0}, {false, 1}}};

void ReadAsStrip(Frame& frame, const ZVRegion& region) {
    std::vector<ZVSymbology> symbologies = WantedSymbologies(frame);
    std::erase_if(symbologies, IsPostal);  // their data is in the lengths of the bars
    if (symbologies.empty()) return;

    const int scale = std::max(region.scale / 2, 1);  // the region's own level has had its chance
    const linear::Strip strip(frame.Images().Grey(scale), region.ScaledDown(scale).corners, frame.deadline());
    if (strip.IsBlank()) return;  // texture, or the deadline passed
    for (const auto& [sharpen, dilation] : kStripPasses) {
        ZVRegion upright{.corners = strip.Corners(), .sharpness = sharpen ? OnedMain::kMinSharpnessToSharpen : 0};
        OnedMain scanner(strip.image(), upright, symbologies, frame.config, strip.pictureRows(), frame.deadline());
        scanner.Scan(false, dilation);
        // Each speed lays its lines in its own places; the sharpened pass looks along the lower speeds' lines too. On
        // the other passes that would cost a fifth more of a frame of print that only looks like starts.
        for (int lower = frame.config.Speed() - 1;
             lower > 0 && sharpen && scanner.results().empty() && scanner.sawStarts(); --lower)
            scanner.ScanAsSpeed(lower, dilation);
        for (BaseResult& result : scanner.results()) {
            for (ZVPoint& corner : result.location) corner = strip.ToSource(corner);
            for (ZVPoint& point : result.polygonLocation) point = strip.ToSource(point);
        }
        if (Deliver(frame, scanner.results(), scale)) return;
    }
}

struct BandsPass {
    int samplesAcross;
    int coarsening;  // times the finest level read: the one below the region's own
};
// About ten samples for each module of an EAN-13, for narrow quiet zones; then six, for the heaviest blur, on a level
// twice as coarse: such a symbol has no detail finer than its blur, and the coarser pixels average away the noise and
// the compression blocks that the templates would match instead.
constexpr std::array<BandsPass, 2> kBandsPasses{{{1000, 1}, {600, 2}}};

// Checks of a signal against one set of templates, for all of a frame's blurred regions, each some tens of
// microseconds. Blurred photos that are read take up to about ten thousand; those that are not would take as many as
// their lines have starts and stops.
constexpr int kDeblurChecks = 12'000;

// With `lookAgain`, each pass reads a region that gives nothing again in other ways, at up to five times the cost.
void ReadAsBlurredRetail(Frame& frame, const ZVRegion& region, bool lookAgain, linear::Templates::MatchBudget& budget) {
    const int finest = std::max(region.scale / 2, 1);
    for (const auto& [samples, coarsening] : std::span(kBandsPasses).first(frame.config.Speed() >= 2 ? 2 : 1)) {
        if (frame.IsFinished() || !IsUnreadBars(frame, region)) return;
        const int scale = std::min(finest * coarsening, kPyramidScales.back());
        if (auto result = linear::ReadBandsByTemplates(frame.Images().Grey(scale), region.ScaledDown(scale).corners,
                                                       samples, frame.config, lookAgain, budget))
            frame.Add(*std::move(result), scale);
    }
}

// A picture a few pixels high or wide holds no cells for the region finder, and one row of it may be all there is of a
// symbol, printed along its length. It is read as one region, from a copy of it laid along its length and stretched
// to rows enough for scan lines.
void ReadThinPicture(Frame& frame) {
    constexpr int kThinnest = 16;  // pixels across: two of the region finder's cells
    constexpr int kCopyRows = 16;
    const ZVImage& grey = frame.Images().Grey(1);
    const int width = grey.contentWidth;
    const int height = grey.contentHeight;
    const bool upright = width >= height;
    const int length = upright ? width : height;
    const int across = upright ? height : width;
    if (across >= kThinnest || length < kThinnest) return;

    ZVImage copy = ZVImage::Filled(length, kCopyRows, 0);
    for (int row = 0; row < kCopyRows; ++row) {
        const int source = row * across / kCopyRows;
        for (int i = 0; i < length; ++i) copy.At(i, row) = upright ? grey.At(i, source) : grey.At(source, i);
    }
    ZVRegion region{.corners = ZVRect{0, 0, length - 1.f, kCopyRows - 1.f}.Corners(), .type = ZVRegionType::kLinear};
    OnedMain scanner(copy, region, WantedSymbologies(frame), frame.config, {}, frame.deadline());
    scanner.Scan();
    const float rowHeight = static_cast<float>(across) / kCopyRows;
    const auto toPicture = [&](ZVPoint p) {
        const ZVPoint along{p.x, p.y * rowHeight};
        return upright ? along : ZVPoint{along.y, along.x};
    };
    for (BaseResult& result : scanner.results()) {
        for (ZVPoint& corner : result.location) corner = toPicture(corner);
        for (ZVPoint& point : result.polygonLocation) point = toPicture(point);
        if (!upright)
            result.location = {result.location[3], result.location[2], result.location[1], result.location[0]};
    }
    Deliver(frame, scanner.results(), 1);
}

class LinearReader : public Reader {
public:
    void ReadRegion(Frame& frame, ZVRegion& region) override {
        if (samplesLeft_ > 0 && IsUnreadBars(frame, region)) {
            ReadInPlace(frame, region, samplesLeft_);
            ReadAddOnBeside(frame, region);
        }
        if (frame.Wants(DecoderType::kDatabar14) && !frame.IsFinished() && IsUnreadBars(frame, region))
            ReadStackedPieces(frame, region);
    }

    // Strips cost several times a pass. They are for regions that can hardly be print and, below the top speed, for
    // frames that would otherwise give nothing. So are the second looks of the deblurring, for the two most promising
    // regions only: a frame of bar-like print would otherwise take many times as long.
    void ReadRemainder(Frame& frame) override {
        if (frame.Results().empty()) ReadThinPicture(frame);
        constexpr float kLeastPromise = 0.4f;
        constexpr std::array kMostStrips{0, 1, 3, 8};  // by speed
        constexpr int kMostSecondLooks = 2;
        const int speed = frame.config.Speed();
        int strips = kMostStrips[speed];
        int secondLooks = speed >= 2 ? kMostSecondLooks : 0;
        for (const ZVRegion& region : frame.Regions()) {
            if (strips == 0 || frame.IsFinished() || (speed < 3 && !frame.Results().empty())) return;
            if (region.promise < kLeastPromise || !IsUnreadBars(frame, region)) continue;
            ReadAsStrip(frame, region);
            if (frame.config.upcEanDeblur) ReadAsBlurredRetail(frame, region, secondLooks-- > 0, DeblurBudget(frame));
            --strips;
        }
    }

private:
    // Reads the box of a region and its neighbours for stacked DataBar, once for each box.
    void ReadStackedPieces(Frame& frame, const ZVRegion& region) {
        constexpr std::array kDatabar{BarcodeType::kDatabar14};
        const auto box = BoxOfNeighbours(frame, region);
        if (!box ||
            std::ranges::any_of(stackedBoxes_, [&](const ZVQuad& read) { return ZVPointInQuad(box->Centre(), read); }))
            return;
        stackedBoxes_.push_back(*box);
        ZVRegion whole = region;
        whole.corners = *box;
        ZVRegion scaled = whole.ScaledDown(region.scale);
        OnedMain scanner(frame.Images().Grey(region.scale), scaled, kDatabar, frame.config, {}, frame.deadline());
        scanner.Scan();
        Deliver(frame, scanner.results(), region.scale);
    }

    linear::Templates::MatchBudget& DeblurBudget(const Frame& frame) {
        if (!deblurBudget_) deblurBudget_.emplace(kDeblurChecks, frame.deadline());
        return *deblurBudget_;
    }

    int64_t samplesLeft_ = kSampleAllowance;
    std::vector<ZVQuad> stackedBoxes_;  // in the pixels of the scan area
    std::optional<linear::Templates::MatchBudget> deblurBudget_;
};

}  // namespace

std::vector<BaseResult> ReadLinearSymbols(Frame& frame, const ZVRegion& region, std::span<const DecoderType> types) {
    Config config = frame.config;
    std::vector<ZVSymbology> symbologies;
    for (const DecoderType type : types) {
        config[type].enabled = true;
        symbologies.push_back(BarcodeTypeOf(type));
    }
    ZVRegion scaled = region.ScaledDown(region.scale);
    OnedMain scanner(frame.Images().Grey(region.scale), scaled, symbologies, config, {}, frame.deadline());
    scanner.Scan();
    const auto scale = static_cast<float>(region.scale);
    const ZVPoint shift = ZVPoint{scale - 1, scale - 1} / 2;
    for (BaseResult& result : scanner.results()) {
        result.location = result.location * scale + shift;
        result.polygonLocation.clear();
    }
    return std::move(scanner.results());
}

Family LinearFamily() {
    return {.types = LinearTypes(),
            .makeReader = []() -> std::unique_ptr<Reader> { return std::make_unique<LinearReader>(); },
            .readsMatrixRegions = false};
}

}  // namespace NSZentrova
