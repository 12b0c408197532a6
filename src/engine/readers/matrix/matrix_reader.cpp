#include "engine/readers/matrix/matrix_reader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/readers/matrix/finder_reading.h"
#include "engine/readers/matrix/patch.h"
#include "matrix/datamatrix/datamatrix.h"
#include "matrix/dots/dots_info.h"
#include "matrix/locator/finders/search.h"
#include "matrix/qr/qr.h"

namespace NSZentrova {
namespace {

// A further attempt on the regions that are still unread.
struct Retry {
    Treatment treatment;
    DecodingSpeed fromSpeed;  // on print
    bool forDots = false;  // joins the dots of a direct part mark, so it is made at any speed when those are expected
    DecodingSpeed fromSpeedForMaxiCode = 4;  // where MaxiCode is wanted
};

// The modules of print touch already: grey morphology would only move their edges, which the decoders' several
// thresholds allow for.
constexpr DecodingSpeed kOnlyForDots = 4;

// A MaxiCode bull's-eye as some encoders draw it has a light centre about three rings wide, beyond what the finder
// search takes. On some turns of such a symbol only the halved region, sharpened or not, whose pixels round the runs
// afresh, shows rows that pass; a frame that gives nothing gets both looks at speed 1.
constexpr DecodingSpeed kHalvedForMaxiCode = 1;

using enum Morphology;
constexpr std::array kRetries{
    Retry{{.sharpened = true}, 1},
    Retry{{.magnification = 1}, 1},
    Retry{{.magnification = 1, .sharpened = true}, 2},
    Retry{{.magnification = -1, .sharpened = true}, 2, false, kHalvedForMaxiCode},
    Retry{{.evenLighting = true}, 2},
    Retry{{.magnification = -1}, 2, true, kHalvedForMaxiCode},
    Retry{{.morphology = kEroded}, kOnlyForDots, true},
    Retry{{.morphology = kDilated}, kOnlyForDots, true},
    Retry{{.morphology = kCombined}, kOnlyForDots, true},
    Retry{{.morphology = kEroded, .morphologySteps = 2}, kOnlyForDots, true},
    Retry{{.morphology = kDilated, .morphologySteps = 2}, kOnlyForDots, true},
    Retry{{.magnification = 2}, 3},
};

// Most regions below this are print; only the slower speeds give them a single quick look. A tiny symbol shows its grid
// less plainly, and costs little to try.
float LeastPromise(const ZVRegion& region, DecodingSpeed speed) {
    constexpr std::array kBySpeed{0.38f, 0.33f, 0.3f, 0.2f};
    constexpr float kTinyArea = 56 * 56;
    constexpr float kAllowanceForTiny = 0.8f;
    return kBySpeed[speed] * (ZVPolygonArea(region.corners) < kTinyArea ? kAllowanceForTiny : 1);
}

float ShortestSide(const ZVQuad& corners) {
    float shortest = Length(corners[1] - corners[0]);
    for (int k = 1; k < 4; ++k) shortest = std::min(shortest, Length(corners[(k + 1) % 4] - corners[k]));
    return shortest;
}

// Whether a region, in pixels of the image it is read in, may hold a symbol too thin for its modules to be counted
// there. Data Matrix counts them on a side only where the sides beside it are 20 pixels long; the region may be a
// little larger than its symbol.
bool IsThin(const ZVRegion& region) {
    constexpr float kThinnest = 24;  // pixels
    return ShortestSide(region.corners) < kThinnest;
}

// A thin symbol shows its grid in few cells of the region finder, and so less plainly, as a tiny one does. It gets a
// first look, which at twice the size costs as little as a tiny one's.
bool MayBeThinDatamatrix(const Frame& frame, const ZVRegion& region) {
    constexpr float kAllowanceForThin = 0.8f;
    return frame.Wants(DecoderType::kDatamatrix) && IsThin(region.ScaledDown(region.scale)) &&
           region.promise >= LeastPromise(region, frame.config.Speed()) * kAllowanceForThin;
}

// A symbol printed to the picture's edge shows no edge there, so its region stops short of the border, by up to a
// module: a corner that close to the border is taken to it. Corners are in pixels of the frame.
ZVQuad ReachingTheBorder(ZVQuad corners, ZVPointInt picture) {
    constexpr float kShareNear = 0.1f;  // of the shortest side; a module of a symbol of ten
    const float near = kShareNear * ShortestSide(corners);
    const ZVPoint last = ToPoint(picture) - ZVPoint{0.5f, 0.5f};
    const auto reach = [&](float& coordinate, float end) {
        if (std::abs(coordinate - end) < near) coordinate = end;
    };
    for (ZVPoint& corner : corners) {
        reach(corner.x, -0.5f);
        reach(corner.y, -0.5f);
        reach(corner.x, last.x);
        reach(corner.y, last.y);
    }
    return corners;
}

bool WantsDots(const Frame& frame) {
    using enum DecoderType;
    const auto wantsDotted = [&](DecoderType type) { return frame.Wants(type) && frame.config[type].dpmMode != 0; };
    return wantsDotted(kDatamatrix) || wantsDotted(kQR) || wantsDotted(kQRMicro);
}

// Dots have weak edges, so until a mark has been read it may be in any region, or in none.
bool IsStillSeekingDots(Frame& frame) {
    return WantsDots(frame) && (frame.Results().empty() || frame.config.Speed() == 3);
}

// A retry that keeps the region's pixels, or halves them, costs about as much as the first look, which grows with the
// region. Clutter outlines the largest regions: one larger at its level than a symbol of about a hundred modules of
// three pixels gets those retries below the top speed only where it looks much like a symbol. Enlarging retries are
// for modules of a pixel or two, which make large symbols of small regions.
bool IsWorthRetrying(const Frame& frame, const ZVRegion& region, const Treatment& treatment) {
    constexpr float kLargestOrdinaryArea = 300 * 300;  // pixels of the region's level
    constexpr float kLeastPromiseOfLarge = 0.6f;
    const float scale = static_cast<float>(region.scale);
    return treatment.magnification > 0 || frame.config.Speed() == 3 || region.promise >= kLeastPromiseOfLarge ||
           ZVPolygonArea(region.corners) <= kLargestOrdinaryArea * scale * scale;
}

// A region around a symbol that has been read is mostly a loose outline of that symbol or its label.
bool LooksLikeSymbol(Frame& frame, const ZVRegion& region) {
    const auto liesInRegion = [&](const BaseResult& result) {
        return ZVPointInQuad(result.location.Centre(), region.corners);
    };
    return region.promise >= LeastPromise(region, frame.config.Speed()) &&
           (frame.config.Speed() == 3 || std::ranges::none_of(frame.Results(), liesInRegion));
}

class MatrixReader : public Reader {
public:
    void ReadScanArea(Frame& frame) override {
        allowance_ = ZVCommon2D::WorkAllowance::ForPixels(int64_t{frame.scanArea.width} * frame.scanArea.height);
        if (!frame.SeeksFindersOnly()) return;
        SearchScanArea(frame);
        if (!frame.Results().empty() || !frame.SeeksFindersOnly()) return;
        // Modules of a pixel or so show no finder; at speed 1 a frame that gives nothing gets the regions' look. At
        // speed 0 it gets the rows between those searched, where alone a small turned finder may show its pattern.
        if (frame.config.Speed() >= 1)
            frame.SeekRegionsToo();
        else
            SearchOtherQRRows(frame);
    }

    void ReadRegion(Frame& frame, ZVRegion& region) override {
        if (region.type == ZVRegionType::kMatrix &&
            (frame.config.Speed() >= 2 || LooksLikeSymbol(frame, region) || MayBeThinDatamatrix(frame, region)))
            Attempt(frame, region, {});
    }

    void ReadRemainder(Frame& frame) override {
        // Where the finders alone did not do, the region finder's look includes this.
        if (!frame.SeeksFindersOnly()) SearchScanArea(frame);
        for (const ZVRegion& region : frame.Regions())
            if (region.type == ZVRegionType::kMatrix) RetryRegion(frame, region);
        SearchSmallPictureEnlarged(frame);
        if (IsStillSeekingDots(frame)) ReadDotArea(frame);
    }

private:
    void RetryRegion(Frame& frame, const ZVRegion& region) {
        const bool looksLikeSymbol = LooksLikeSymbol(frame, region);
        // Below speed 2 they are for frames that would otherwise give nothing.
        const bool retries = frame.config.Speed() >= 2 || frame.Results().empty();
        const bool wantsMaxiCode = frame.Wants(DecoderType::kMaxiCode);
        for (const Retry& retry : kRetries) {
            const bool forDots = retry.forDots && (looksLikeSymbol ? WantsDots(frame) : IsStillSeekingDots(frame));
            const DecodingSpeed fromSpeed =
                wantsMaxiCode ? std::min(retry.fromSpeed, retry.fromSpeedForMaxiCode) : retry.fromSpeed;
            if (!forDots && (!looksLikeSymbol || !retries || frame.config.Speed() < fromSpeed ||
                             !IsWorthRetrying(frame, region, retry.treatment)))
                continue;
            if (frame.IsFinished() || frame.IsRead(region)) return;
            // A look that is made at this speed for MaxiCode alone seeks nothing else.
            Attempt(frame, region, retry.treatment, !forDots && frame.config.Speed() < retry.fromSpeed);
        }
    }

    // Bull's-eyes of modules of a pixel are too small for the finder search; the quickest speed enlarges no region, and
    // a small symbol may have none. A small picture that gives nothing, as an encoder writes a symbol with such
    // modules, is searched for them once more at twice its size.
    void SearchSmallPictureEnlarged(Frame& frame) {
        constexpr int64_t kLargestSmallPicture = 128 * 128;
        constexpr std::array kThresholds{128};
        FinderKinds bullseyes = WantedFinders(frame);
        bullseyes.Remove(FinderKind::kQR);
        const int64_t pixels = int64_t{frame.scanArea.width} * frame.scanArea.height;
        if (bullseyes.Empty() || pixels > kLargestSmallPicture || !frame.Results().empty() || frame.IsFinished() ||
            !patch_.Cut(frame.Images(), {frame.scanArea.width, frame.scanArea.height},
                        frame.WholeArea(ZVRegionType::kMatrix), {.magnification = 1}))
            return;
        std::vector<ZVFinder> finders;
        SearchPatch(frame, kThresholds, finders, bullseyes);
    }

    // For a mark that the user holds in the middle of the scan area.
    void ReadDotArea(Frame& frame) {
        ZVRegion area = frame.WholeArea(ZVRegionType::kDotArea);
        // The modules' lattice in the middle of the area tells how the mark is turned.
        if (ZVGetRegionDotsInfo(area, frame.Images().Grey()).valid)
            area.angle = WrapAngle(area.angle, kPi);
        else
            area.angle = kPi / 2;
        for (const Morphology morphology : {kEroded, kDilated})
            if (!frame.IsFinished() && !frame.IsRead(area.Centre())) Attempt(frame, area, {.morphology = morphology});
    }

    // Finds symbols whose surroundings are too busy for the region finder to outline them, and, where the frame seeks
    // finders only, every symbol.
    void SearchScanArea(Frame& frame) {
        // Flat areas of the corrected image are 128, and their noise would make runs at that threshold.
        constexpr std::array kThresholds{116, 140, 93, 163};
        // A symbol that fills the picture has no region, and a bull's-eye beside one that was read may have none. At
        // speed 0 only a frame that has given nothing is searched.
        constexpr std::array<size_t, 4> kThresholdsBySpeed{1, 2, 2, 4};
        // The auto-levelled grey costs no blur, and the correction takes a symbol that fills a small picture for
        // lighting: a frame that nothing else reads gets this look too. A symbol on a sign or a screen lies well to one
        // side of the frame's middle grey.
        constexpr std::array kGreyThresholds{128, 163, 93};
        constexpr DecodingSpeed kFirstSpeedWithBoth = 2;
        const int speed = frame.config.Speed();
        if (frame.SeeksFindersOnly()) {
            if (SearchLevels(frame, Look::kGrey, kGreyThresholds)) {
                frame.SeekRegionsToo();
                finderUnread_ = true;
            }
            return;
        }
        if (speed == 0 && !frame.Results().empty()) return;
        // A finder that was seen and read nothing may have partners that show at another threshold.
        const size_t thresholds = std::max<size_t>(kThresholdsBySpeed[speed], finderUnread_ ? 2 : 0);
        SearchLevels(frame, Look::kCorrected, std::span(kThresholds).first(thresholds));
        if (speed >= kFirstSpeedWithBoth && frame.Results().empty() && WantedFinders(frame).Has(FinderKind::kQR))
            SearchLevels(frame, Look::kGreyForQR, kGreyThresholds);
    }

    enum class Look { kGrey, kCorrected, kGreyForQR };

    // On the finest level at the middle threshold: the rows skip only small finders, and those are of print.
    void SearchOtherQRRows(Frame& frame) {
        constexpr int kThreshold = 128;
        constexpr int kScale = kPyramidScales.front();
        const ZVImage& level = frame.Images().Grey(kScale);
        const FrameView picture = FrameView::OfLevel(PictureOf(frame, level, kScale), kScale);
        ZVCommon2D::FinderSearch search = SearchOf(frame, picture, kScale);
        search.kinds = FinderKind::kQR;
        search.otherQRRows = true;
        std::vector<ZVFinder> finders;
        ZVCommon2D::SearchForFinderPatternsInRegion(
            search, frame.WholeArea(ZVRegionType::kFinderArea).ScaledDown(kScale).corners, std::span(&kThreshold, 1),
            finders);
        ReadFinders(frame, picture, finders, picture);
        if (std::ranges::any_of(finders, [](const ZVFinder& f) { return f.kind == FinderKind::kQR; }))
            frame.SeekRegionsToo();
    }

    // Searches every level of the scan area and reads what it finds. True when a QR finder read nothing: it may be of
    // a symbol that its outline reads.
    bool SearchLevels(Frame& frame, Look look, std::span<const int> thresholds) {
        bool unread = false;
        for (const int scale : kPyramidScales) {
            if (frame.IsFinished() || WantedFinders(frame).Empty()) break;
            // The finders of the coarsest level are so large that the correction takes them for lighting.
            const bool coarsest = scale == kPyramidScales.back();
            const ZVImage& level =
                coarsest || look != Look::kCorrected ? frame.Images().Grey(scale) : frame.Images().Corrected(scale);
            const FrameView view = FrameView::OfLevel(level, scale);
            const FrameView picture = FrameView::OfLevel(PictureOf(frame, level, scale), scale);
            const ZVQuad area = frame.WholeArea(ZVRegionType::kFinderArea).ScaledDown(scale).corners;
            // A QR finder ends where the picture does; the bull's-eyes' decoders rely on the repeated border.
            ZVCommon2D::FinderSearch search = SearchOf(frame, view, scale);
            std::vector<ZVFinder> finders;
            search.kinds.Remove(FinderKind::kQR);
            if (look != Look::kGreyForQR && !search.kinds.Empty())
                ZVCommon2D::SearchForFinderPatternsInRegion(search, area, thresholds, finders);
            if (WantedFinders(frame).Has(FinderKind::kQR)) {
                ZVCommon2D::FinderSearch qrSearch = SearchOf(frame, picture, scale);
                qrSearch.kinds = FinderKind::kQR;
                ZVCommon2D::SearchForFinderPatternsInRegion(qrSearch, area, thresholds, finders);
            }
            ReadFinders(frame, picture, finders, view);
            unread =
                unread || std::ranges::any_of(finders, [](const ZVFinder& f) { return f.kind == FinderKind::kQR; });
        }
        return unread;
    }

    // A level without the columns and rows that repeat the scan area's last ones: beyond the picture lies paper, which
    // the finders of a symbol printed to its edge need, and not more of their rings. Each is cut once a frame.
    const ZVImage& PictureOf(Frame& frame, const ZVImage& level, int scale) {
        const ZVPointInt size = frame.Images().PictureSize(scale);
        if (size.x >= level.width && size.y >= level.height) return level;
        Picture& picture = pictures_[std::ranges::find(kPyramidScales, scale) - kPyramidScales.begin()];
        if (std::exchange(picture.level, &level) == &level) return picture.image;
        // Where only rows repeat, the picture is the level's first rows.
        if (size.x == level.width) {
            picture.image = ZVImage::Borrow(level.pixels, size.x, size.y);
            return picture.image;
        }
        picture.image.Reset(size.x, size.y);
        ZVExpandImage(level, {0, 0, size.x, size.y}, picture.image);
        return picture.image;
    }

    void Attempt(Frame& frame, const ZVRegion& region, const Treatment& treatment, bool maxiCodeOnly = false) {
        constexpr int kPixelsPerUnitOfWork = 10;
        if (allowance_.Left() <= 0 ||
            !patch_.Cut(frame.Images(), {frame.scanArea.width, frame.scanArea.height}, region, treatment))
            return;
        allowance_.Spend(std::ssize(patch_.View().image.Bytes()) / kPixelsPerUnitOfWork);
        const bool thorough = LooksLikeSymbol(frame, region);
        const auto isOpen = [&] { return !frame.IsFinished() && !frame.IsRead(region); };
        constexpr std::array kFinderThresholds{128, 163, 93};
        std::vector<ZVFinder> finders;
        if (maxiCodeOnly) {
            FinderKinds maxiCode;
            if (WantedFinders(frame).Has(FinderKind::kMaxiCode)) maxiCode.Add(FinderKind::kMaxiCode);
            SearchPatch(frame, kFinderThresholds, finders, maxiCode);
            return;
        }
        SearchPatch(frame, std::span(kFinderThresholds).first(1), finders);
        if (isOpen() && frame.Wants(DecoderType::kDatamatrix)) ReadDatamatrix(frame, region, treatment);
        if (isOpen() && thorough) SearchPatch(frame, std::span(kFinderThresholds).subspan(1), finders);
        if (isOpen() && thorough && WantedFinders(frame).Has(FinderKind::kQR)) ReadQROutline(frame);
    }

    void SearchPatch(Frame& frame, std::span<const int> thresholds, std::vector<ZVFinder>& finders) {
        SearchPatch(frame, thresholds, finders, WantedFinders(frame));
    }

    void SearchPatch(Frame& frame, std::span<const int> thresholds, std::vector<ZVFinder>& finders, FinderKinds kinds) {
        constexpr float kSearchedArea = 1.3f;  // a finder's rings must end in the quiet zone
        const FrameView view = patch_.View();
        if (kinds.Empty()) return;
        const size_t known = finders.size();
        ZVCommon2D::FinderSearch search = SearchOf(frame, view, 1);
        search.kinds = kinds;
        ZVCommon2D::SearchForFinderPatternsInRegion(search, Inflated(patch_.Region().corners, kSearchedArea),
                                                    thresholds, finders);
        if (finders.size() > known) ReadFinders(frame, view, finders);
    }

    void ReadQROutline(Frame& frame) const {
        constexpr float kSearchPercent = 25;
        const FrameView view = patch_.View();
        const ZVRegion& region = patch_.Region();
        const auto boundary =
            ZVCommon2D::DetectBoundaries(frame.config, view.image, region, kSearchPercent,
                                         ZVCommon2D::BlockThreshold(view.image, region.corners), Polarity::kEither);
        if (boundary && boundary->aligned)
            Report(frame, view, QR(view.image, frame.config, frame.deadline()).DecodeByBoundary(*boundary));
    }

    // Each threshold outlines dark ink first and light ink only where dark makes no box. The modules along a side are
    // counted only where the sides beside it are long enough to step inside, which the few rows of a thin symbol of
    // small modules are not: its outline is sought at twice the size too, where the region promises as much as a thin
    // one's first look asks (most thin regions are lines of print). The outline's box may grow only a little
    // beyond the region, which for a symbol printed to the picture's edge stops short of the border: the first look
    // tries the region taken to the border too.
    void ReadDatamatrix(Frame& frame, const ZVRegion& region, const Treatment& treatment) {
        if (IsFirstDatamatrixRead(region, treatment) && Report(frame, patch_.View(), DecodeDatamatrix(frame, patch_)))
            return;
        const ZVQuad reaching = ReachingTheBorder(region.corners, {frame.scanArea.width, frame.scanArea.height});
        if (treatment == Treatment{} && reaching != region.corners && !frame.IsFinished() &&
            Report(frame, patch_.View(), DecodeDatamatrix(frame, patch_, reaching)))
            return;
        Treatment finer = treatment;
        ++finer.magnification;
        if (!MayBeThinDatamatrix(frame, region) || !IsThin(patch_.Region()) || frame.IsFinished() ||
            !IsFirstDatamatrixRead(region, finer))
            return;
        if (finerPatch_.Cut(frame.Images(), {frame.scanArea.width, frame.scanArea.height}, region, finer))
            Report(frame, finerPatch_.View(), DecodeDatamatrix(frame, finerPatch_));
    }

    // A thin region's finer look is also one of its retries, which need not read it again.
    bool IsFirstDatamatrixRead(const ZVRegion& region, const Treatment& treatment) {
        const std::pair<ZVQuad, Treatment> read{region.corners, treatment};
        if (std::ranges::find(datamatrixReads_, read) != datamatrixReads_.end()) return false;
        datamatrixReads_.push_back(read);
        return true;
    }

    static std::optional<BaseResult> DecodeDatamatrix(Frame& frame, const Patch& patch) {
        return Datamatrix(patch.View().image, frame.config, frame.Images().deadline).Decode(patch.Region());
    }

    // With the region's corners in the frame moved to `corners`.
    static std::optional<BaseResult> DecodeDatamatrix(Frame& frame, const Patch& patch, const ZVQuad& corners) {
        const FrameView view = patch.View();
        ZVRegion region = patch.Region();
        for (int k = 0; k < 4; ++k) region.corners[k] = (corners[k] + -view.origin) * (1 / view.pixelSize);
        return Datamatrix(view.image, frame.config, frame.Images().deadline).Decode(region);
    }

    // A symbol that has been read gives its finders again, and these would only read it again.
    ZVCommon2D::FinderSearch SearchOf(Frame& frame, const FrameView& view, int level) {
        return {.image = view.image,
                .level = level,
                .kinds = WantedFinders(frame),
                .step = frame.config.Speed() == 3 ? 1 : 2,
                .deadline = frame.Images().deadline,
                .allowance = allowance_,
                .isRead = [&frame, view](ZVPoint p) { return frame.IsRead(view.ToFrame(p)); }};
    }

    struct Picture {
        const ZVImage* level = nullptr;  // that it was cut from
        ZVImage image;
    };

    Patch patch_;
    Patch finerPatch_;                                           // for thin Data Matrix symbols
    std::vector<std::pair<ZVQuad, Treatment>> datamatrixReads_;  // of the frame's regions
    std::array<Picture, kPyramidScales.size()> pictures_;
    bool finderUnread_ = false;  // by the search for finders alone
    ZVCommon2D::WorkAllowance allowance_;
};

}  // namespace

Family MatrixFamily() {
    using enum DecoderType;
    return {.types = {kQR, kQRMicro, kAztec, kAztecCompact, kMaxiCode, kDatamatrix},
            .makeReader = []() -> std::unique_ptr<Reader> { return std::make_unique<MatrixReader>(); },
            .readsBarRegions = false};
}

}  // namespace NSZentrova
