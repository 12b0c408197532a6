#include "matrix/locator/finders/search.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "foundation/geometry.h"
#include "imaging/kernels/two_colours.h"
#include "matrix/locator/finders/bullseye.h"
#include "matrix/locator/finders/cross_check.h"
#include "matrix/locator/finders/run_patterns.h"

namespace NSZentrova::ZVCommon2D {
namespace {

// Against the allowance.
constexpr int kColumnCost = 2;
constexpr int kCrossCheckCostPerDirection = 5;
constexpr int kBullseyeCheckCost = 250;     // it walks every ring along many diameters
constexpr int kFinderCost = 2000;           // with the attempts to decode it
constexpr int kMaxiCodeFinderCost = 20000;  // whose decoder tries many placements of the grid

// The step between rows of the quicker searches.
constexpr int kCoarseStep = 2;

FinderKinds Without(FinderKinds kinds, FinderKinds removed) {
    for (const FinderKind kind :
         {FinderKind::kAztec, FinderKind::kAztecCompact, FinderKind::kQR, FinderKind::kMaxiCode})
        if (removed.Has(kind)) kinds.Remove(kind);
    return kinds;
}

// The middle of the run of like pixels through `start` along `axis`. None when the run reaches `radius` from `origin`.
std::optional<ZVPoint> MiddleOfRun(const ZVImage& image, ZVPointInt start, ZVPointInt axis, ZVPointInt origin,
                                   int radius, int threshold) {
    const bool dark = image.At(origin.x, origin.y) < threshold;
    const auto isInWindow = [&](ZVPointInt p) {
        return std::abs(p.x - origin.x) < radius && std::abs(p.y - origin.y) < radius && p.x > 1 && p.y > 1 &&
               p.x < image.width - 2 && p.y < image.height - 2;
    };
    ZVPoint middle;
    for (const ZVPointInt step : {axis * -1, axis}) {
        ZVPointInt p = start + step;
        while (isInWindow(p) && (image.At(p.x, p.y) < threshold) == dark) p = p + step;
        if (!isInWindow(p)) return std::nullopt;
        middle += ToPoint(p) / 2;
    }
    return middle;
}

// Centres a point in the blob that it lies in, twice along each axis.
std::optional<ZVPoint> FixFinderCenter(const ZVImage& image, ZVPoint center, int radius, int threshold) {
    const ZVPointInt origin = Round(center);
    for (int pass = 0; pass < 2; ++pass) {
        const auto inRow = MiddleOfRun(image, Round(center), {1, 0}, origin, radius, threshold);
        if (!inRow) return std::nullopt;
        const auto inColumn = MiddleOfRun(image, Round(*inRow), {0, 1}, origin, radius, threshold);
        if (!inColumn) return std::nullopt;
        center = {inRow->x, inColumn->y};
    }
    return center;
}

struct ThresholdRange {
    int low;
    int high;

    int Middle() const { return (low + high) / 2; }
};

constexpr int kThresholdStep = 20;
constexpr int kThresholdReach = 140;

// How far the threshold can move either way while a pattern still passes.
template <typename Passes>
ThresholdRange SweepThreshold(int threshold, Passes passes) {
    constexpr int kStep = kThresholdStep;
    constexpr int kReach = kThresholdReach;
    ThresholdRange range{threshold, threshold};
    while (range.low - kStep > std::max(threshold - kReach, 0) && passes(range.low - kStep)) range.low -= kStep;
    while (range.high + kStep < std::min(threshold + kReach, 255) && passes(range.high + kStep)) range.high += kStep;
    return range;
}

// Where two finders coincide, the one that is harder to imitate stays, and one of a symbol already read stays read.
int PriorityOf(FinderKind kind) {
    switch (kind) {
        case FinderKind::kDisabled: return 5;
        case FinderKind::kAztec: return 4;
        case FinderKind::kMaxiCode: return 3;
        case FinderKind::kAztecCompact: return 2;
        default: return 1;
    }
}

void AddNewFinder(ZVFinder finder, std::vector<ZVFinder>& finders) {
    const auto match = std::find_if(finders.begin(), finders.end(), [&](const ZVFinder& listed) {
        return Length(listed.center * listed.level - finder.center * finder.level) <= finder.radius * finder.level;
    });
    if (match != finders.end() && PriorityOf(finder.kind) > PriorityOf(match->kind))
        *match = std::move(finder);
    else if (match == finders.end() || match->level != finder.level)
        finders.push_back(std::move(finder));
}

// One pass over the rows at one threshold.
class RowScanner {
public:
    RowScanner(const FinderSearch& search, int threshold, std::vector<ZVFinder>& finders)
        : search_(search),
          image_(search.image),
          threshold_(threshold),
          finders_(finders),
          edges_(image_.width + 1),
          centers_(image_.width + 1) {}

    void ScanRow(int y, int left, int right, FinderKinds kinds) {
        // In pixels, by the step between scanned rows: a scan that skips rows leaves small patterns to a finer one.
        const float smallestModule = search_.step >= 4 ? 3 : (search_.step == 3 ? 2.5f : 1.5f);
        const auto runs = FindEdges(y, left, right);
        for (const int run : SelectPossibleCenters(runs, kinds, smallestModule, centers_)) {
            const PatternMatch row = CheckFinderPattern(runs, run, kinds);
            const int x = (runs[run] + runs[run + 1]) / 2;
            if (search_.isRead && search_.isRead(ToPoint({x, y}))) continue;
            search_.allowance.Spend(kColumnCost);
            if (const auto column = ConfirmFinderVertically(image_, {x, y}, row, threshold_))
                CheckCandidate({static_cast<float>(x), column->centerY}, {column->kinds, row.moduleSize});
        }
    }

private:
    // Where each run starts. The last run is cut short by the end of the row, so it gets no end and joins no pattern;
    // but where the row ends with the picture, paper lies beyond, and its last run ends there.
    std::span<const int> FindEdges(int y, int left, int right) {
        const bool endsWithPicture = right == image_.width - 1;
        const int end = endsWithPicture ? image_.width : right;
        const std::span<int> edges = edges_;
        edges[0] = left;
        int count = 1 + ZVImageProcessing_SW_SIMD::FindColourChanges(image_.Row(y), left + 1, end,
                                                                     std::clamp(threshold_, 0, 255), edges.subspan(1));
        if (endsWithPicture) edges[count++] = end;
        return edges.first(count);
    }

    void CheckCandidate(ZVPoint center, const PatternMatch& match) {
        FinderKinds bullseyes = match.kinds;
        bullseyes.Remove(FinderKind::kQR);
        if (match.kinds.Has(FinderKind::kQR)) {
            const int radius = Truncate(7 * match.moduleSize);
            if (const auto refined = FixFinderCenter(image_, center, radius, threshold_))
                CheckQR(center = *refined, radius);
        }
        if (bullseyes.Empty()) return;
        if (const auto refined = FixFinderCenter(image_, center, Truncate(9 * match.moduleSize), threshold_))
            CheckBullseye(*refined, {bullseyes, match.moduleSize});
    }

    // A pattern that passes at the search threshold mostly passes at its neighbours too, so the sweep asks a few
    // diameters first and all of them only where one of the few fails. The few may pass a little beyond where all
    // do, so the ends of the range are confirmed with all of them, from the outside in; the last end that passes
    // measures the pattern.
    void CheckQR(ZVPoint center, int radius) {
        constexpr int kDirections = kMaxCrossCheckDirections / 2;
        constexpr int kQuickDirections = kMaxCrossCheckDirections / 8;
        if (FinderExists(center, FinderKind::kQR, radius)) return;
        if (!crossCheck_) crossCheck_ = std::make_unique<QRCrossCheck>(image_);
        crossCheck_->Aim(center, radius);
        const auto check = [&](int threshold, int directions) {
            search_.allowance.Spend(kCrossCheckCostPerDirection * directions);
            return crossCheck_->At(threshold, directions);
        };
        // The sweep may have checked an end of the range along all of them already.
        constexpr int kSweepSteps = kThresholdReach / kThresholdStep;
        std::array<std::optional<std::optional<ZVFinder>>, 2 * kSweepSteps + 1> fullChecks;
        const auto checkFully = [&](int threshold) {
            auto& known = fullChecks[(threshold - threshold_) / kThresholdStep + kSweepSteps];
            if (known)
                search_.allowance.Spend(kCrossCheckCostPerDirection * kDirections);
            else
                known = check(threshold, kDirections);
            return *known;
        };
        std::optional<ZVFinder> measured = check(threshold_, kDirections);
        if (!measured) return;
        ThresholdRange range = SweepThreshold(
            threshold_, [&](int threshold) { return check(threshold, kQuickDirections) || checkFully(threshold); });
        const auto confirmEnd = [&](int& end, int inward) -> std::optional<ZVFinder> {
            for (; end != threshold_; end += inward)
                if (auto finder = checkFully(end)) return finder;
            return std::nullopt;
        };
        auto low = confirmEnd(range.low, kThresholdStep);
        auto high = confirmEnd(range.high, -kThresholdStep);
        if (high)
            measured = std::move(high);
        else if (low)
            measured = std::move(low);
        int threshold = threshold_;
        if (auto finder = check(range.Middle(), kMaxCrossCheckDirections)) {
            measured = std::move(finder);
            threshold = range.Middle();
        }
        Add(std::move(*measured), threshold, range);
    }

    void CheckBullseye(ZVPoint center, const PatternMatch& match) {
        constexpr float kAztecSpacing = 99;  // pixels within which a second one is not sought
        constexpr float kCompactSpacing = 77;
        const bool nearAztec = FinderExists(center, FinderKind::kAztec, kAztecSpacing);
        if (match.kinds.Has(FinderKind::kAztec) || match.kinds.Has(FinderKind::kMaxiCode)) {
            const BullseyeCandidate full{image_, center, 9 * match.moduleSize, kFullBullseyeRuns};
            FinderKinds sought;
            if (!FinderExists(center, FinderKind::kMaxiCode, full.size)) sought.Add(FinderKind::kMaxiCode);
            if (search_.kinds.Has(FinderKind::kAztec) && !nearAztec) sought.Add(FinderKind::kAztec);
            if (AddBullseye(full, sought) == FinderKind::kAztec) return;
        }
        if (match.kinds.Has(FinderKind::kAztecCompact) && !nearAztec &&
            !FinderExists(center, FinderKind::kAztecCompact, kCompactSpacing))
            AddBullseye({image_, center, 7 * match.moduleSize, kCompactBullseyeRuns}, FinderKind::kAztecCompact);
    }

    // The kind that was added, if any.
    std::optional<FinderKind> AddBullseye(const BullseyeCandidate& candidate, FinderKinds sought) {
        if (sought.Empty()) return std::nullopt;
        if (!bullseyeCheck_) bullseyeCheck_ = std::make_unique<BullseyeCheck>(image_);
        bullseyeCheck_->Aim(candidate);
        const auto classify = [&](int threshold) {
            search_.allowance.Spend(kBullseyeCheckCost);
            return bullseyeCheck_->Classify(threshold);
        };
        const auto kind = classify(threshold_);
        if (!kind || !sought.Has(*kind)) return std::nullopt;
        const ThresholdRange range =
            SweepThreshold(threshold_, [&](int threshold) { return classify(threshold) == kind; });
        for (const int threshold : {range.Middle(), threshold_}) {
            search_.allowance.Spend(kBullseyeCheckCost);
            auto finder = bullseyeCheck_->Measure(threshold);
            if (!finder || finder->kind != kind) continue;
            Add(std::move(*finder), threshold, range);
            break;
        }
        return kind;
    }

    bool FinderExists(ZVPoint center, FinderKind kind, float distance) const {
        return std::any_of(finders_.begin(), finders_.end(), [&](const ZVFinder& finder) {
            return finder.kind == kind && finder.level == search_.level && Length(finder.center - center) <= distance;
        });
    }

    void Add(ZVFinder finder, int threshold, ThresholdRange range) {
        search_.allowance.Spend(finder.kind == FinderKind::kMaxiCode ? kMaxiCodeFinderCost : kFinderCost);
        finder.level = search_.level;
        finder.threshold = threshold;
        finder.thresholdLow = range.low;
        finder.thresholdHigh = range.high;
        AddNewFinder(std::move(finder), finders_);
    }

    const FinderSearch& search_;
    const ZVImage& image_;
    int threshold_;
    std::vector<ZVFinder>& finders_;
    std::vector<int> edges_;  // room for those of one row
    std::vector<int> centers_;
    // Made for the first candidate of their kind, as they are large.
    std::unique_ptr<QRCrossCheck> crossCheck_;
    std::unique_ptr<BullseyeCheck> bullseyeCheck_;
};

}  // namespace

void SearchForFinderPatternsInRegion(const FinderSearch& search, const ZVQuad& area, std::span<const int> thresholds,
                                     std::vector<ZVFinder>& finders) {
    constexpr int kNarrowestPattern = 5;
    const ZVRect bounds = ZVPointsToRectangle(area);
    const int left = std::max(0, Truncate(bounds.x));
    const int top = std::max(0, Truncate(bounds.y));
    const int right = std::min(search.image.width - 1, Truncate(bounds.Max().x));
    const int bottom = std::min(search.image.height - 1, Truncate(bounds.Max().y));
    if (right - left < kNarrowestPattern) return;

    FinderKinds bullseyes = search.kinds;
    bullseyes.Remove(FinderKind::kQR);
    if (search.otherQRRows) bullseyes = {};

    // The centre of a QR finder is three modules high, so half as many rows will cross it.
    const int qrRow = search.otherQRRows ? 1 : 0;
    const auto kindsOnRow = [&](int y, int step) { return y % (2 * step) == qrRow * step ? search.kinds : bullseyes; };
    // A finder is measured on the first row that meets it. A finer search scans the rows of the coarse one first, with
    // their kinds, so that it finds every finder the coarse one finds, measured as that one measures it; then the rest.
    const int coarse = std::max(search.step, kCoarseStep);
    const auto kindsOnPass = [&](int y, bool rest) {
        const FinderKinds coarseKinds = y % coarse == 0 ? kindsOnRow(y, coarse) : FinderKinds{};
        return rest ? Without(kindsOnRow(y, search.step), coarseKinds) : coarseKinds;
    };
    const int64_t reserve = std::max<int64_t>(search.allowance.Left() / 2, 0);
    for (const bool rest : {false, true}) {
        if (rest && coarse == search.step) return;
        for (const int threshold : thresholds) {
            RowScanner scanner(search, threshold, finders);
            for (int y = (top / search.step + 1) * search.step; y <= bottom; y += search.step) {
                if (search.allowance.Left() <= reserve || search.deadline.Passed()) return;
                const FinderKinds kinds = kindsOnPass(y, rest);
                if (!kinds.Empty()) scanner.ScanRow(y, left, right, kinds);
            }
        }
    }
}

}  // namespace NSZentrova::ZVCommon2D
