/*
 * Turns traced edge lines into candidate symbols, and can later respace the column lines of a
 * candidate. The lines are traced once and then filtered separately for each edge polarity:
 * merged, weighed by their angle to the bars, grouped to find the two sides, and ordered.
 * Respacing fits a smooth curve to the lines at hand and rewrites them, and needs a candidate in
 * which at least one indicator column has been set.
 */
#include "pdf417/prelocation/prelocation.h"

#include <algorithm>

#include "pdf417/prelocation/line_grouping.h"
#include "pdf417/prelocation/line_ordering.h"
#include "pdf417/smooth_curve.h"

namespace NSZentrova::pdf417 {
namespace {

// Lets lines overhang by the longer image side: for 1000 x 500 pixels, x may run from -1000 to
// 2000 and y from -1000 to 1500.
bool StaysNearImage(const MagnitudeLines& lines, const ZVImage& image) {
    const auto margin = static_cast<float>(std::max(image.width, image.height));
    const ZVRect near{-margin, -margin, image.width + 2 * margin, image.height + 2 * margin};
    return std::ranges::all_of(lines, [&](const Segment& s) { return near.Contains(s.start) && near.Contains(s.end); });
}

std::optional<ZVPDFPreLocation> ZVGetPrelocationFromLineForWB(const MagnitudeLines& traced, bool polarity,
                                                              const ZVImage& image, float barAngle) {
    constexpr float kMaxAngleFromBars = 0.2f;
    constexpr float kReadmittedAngle = 0.02f;
    constexpr float kReadmittedLength = 0.2f;
    constexpr int kMinLines = 6;

    MagnitudeLines lines = ZVRemoveLinesDuplicates(ZVMergeSimilarLines(traced, polarity));
    const ZVPoint bars = Direction(-barAngle);
    // Lines more than 0.2 radians (about 11 degrees) off the bars get weight 0, which marks them
    // as removed before the grouping.
    for (ZVMagnitudeLine& line : lines) line.weight = AreParallel(line.direction, bars, kMaxAngleFromBars) ? 1 : 0;
    ZVGroupLines(lines);
    const auto boundary = ZVGetLinesBoundary(lines);
    if (!boundary) return std::nullopt;

    ZVAddLinesInBoundary(lines, *boundary, kReadmittedAngle, kReadmittedLength);
    // The grouping's support now becomes the weight, so a line that is no column edge counts as
    // removed in the second merge.
    for (ZVMagnitudeLine& line : lines) line.weight = line.groupScore;
    lines = ZVRemoveLinesDuplicates(ZVMergeSimilarLines(lines, polarity));
    ZVExpandLinesToBoundary(lines, *boundary);
    if (!StaysNearImage(lines, image)) return std::nullopt;

    ZVPDFPreLocation candidate;
    candidate.boundary = *boundary;
    candidate.columnLines = ZVOrderLinesMicro(lines, candidate.boundary);
    // Six lines bound five columns; lines that the ordering added count as well.
    if (candidate.LineCount() < kMinLines) return std::nullopt;
    // A codeword begins with a bar, so column edges from dark to light are those of a symbol that reads the other way.
    if (!polarity) std::ranges::reverse(candidate.columnLines);
    return candidate;
}

// Rebuilds the lines of a window of a candidate's lines from their spacing along the two sides.
class LineModel {
public:
    LineModel(const std::vector<Segment>& found, int first, int last, int count)
        : found_(found), last_(found[last]), lines_(count) {
        constexpr float kSnapShareOfColumn = 0.125f;
        // A column 40 pixels wide gives a snap distance of 5 pixels. Line first + 1 must exist,
        // which the caller checks with HasColumn().
        snapDistance_ = kSnapShareOfColumn * Length(found[first + 1].start - found[first].start);
        for (int i = 0; i + 1 < count && first + i < std::ssize(found); ++i) Adopt(i, found[first + i]);
    }

    // Moves one end of every line onto the curve through the known lines. False when the curve runs away.
    bool Place(SegmentEnd end) {
        constexpr float kMaxDistance = 10000;
        const ZVPoint origin = found_.front().*end;
        const ZVPoint direction = Normalized(last_.*end - origin);
        std::vector<ZVPoint> points;
        for (const int i : known_) points.push_back(Sample(i, Length(lines_[i].*end - origin)));
        // Two points show no change of spacing, so a third continues them evenly: distances 100
        // and 140 give 180. When only two lines are known they are 0 and 1, so 2 is the next x.
        if (points.size() == 2) points.push_back(Sample(2, 2 * points[1].y - points[0].y));

        const SmoothCurve distance(points);
        for (int i = 0; i < std::ssize(lines_); ++i) {
            // The negated form makes a NaN from the fit fail too.
            if (!(std::abs(distance(i)) <= kMaxDistance)) return false;
            lines_[i].*end = origin + direction * distance(i);
        }
        return true;
    }

    // Takes a line that was found in place of each missing one that is expected to start close to it.
    void SnapMissing() {
        // Going upwards keeps known_ in ascending order, which SmoothCurve needs of its points.
        for (int i = static_cast<int>(known_.size()); i < std::ssize(lines_); ++i) {
            const auto distance = [&](const Segment& line) { return Length(line.start - lines_[i].start); };
            const Segment nearest = std::ranges::min(found_, {}, distance);
            if (distance(nearest) < snapDistance_) Adopt(i, nearest);
        }
    }

    const std::vector<Segment>& Lines() const { return lines_; }

private:
    void Adopt(int i, const Segment& line) {
        lines_[i] = line;
        known_.push_back(i);
    }

    const std::vector<Segment>& found_;
    Segment last_;
    float snapDistance_;
    std::vector<Segment> lines_;
    std::vector<int> known_;
};

}  // namespace

std::vector<ZVPDFPreLocation> ZVGetPDFColumns(const EdgeImages& images, const ZVRegion& region, int probeCount,
                                              float minLength, MiddleProbeTraces* middle, Deadline deadline) {
    const MagnitudeLines traced = ZVFindNormalLines(images, region, probeCount, minLength, middle, deadline);
    std::vector<ZVPDFPreLocation> candidates;
    for (const bool polarity : {false, true})
        if (auto candidate = ZVGetPrelocationFromLineForWB(traced, polarity, images.grey, region.angle))
            candidates.push_back(std::move(*candidate));
    return candidates;
}

bool ZVRecalculateLines(ZVPDFPreLocation& preLocation, int count) {
    const std::optional<int> left = preLocation.leftIndicatorLine;
    const std::optional<int> right = preLocation.rightIndicatorLine;
    if ((!left && !right) || count < 3) return false;
    // The right indicator ends at line right + 1, the last of `count` lines: right = 10 and count
    // = 6 give first = 6 and last = 11.
    const int first = std::max(0, left ? *left : *right - count + 2);
    const int last = std::clamp(right ? *right + 1 : first + count, 0, std::max(0, preLocation.LineCount() - 1));
    if (!preLocation.HasColumn(first)) return false;

    LineModel model(preLocation.columnLines, first, last, count);
    if (!model.Place(&Segment::start)) return false;
    // Snapping compares starts, so they are placed beforehand, and once more afterwards because
    // each snapped line adds a point to the curve.
    model.SnapMissing();
    if (!model.Place(&Segment::start) || !model.Place(&Segment::end)) return false;

    preLocation.columnLines = model.Lines();
    // The line added in front shifts the numbering by one: with count = 6 the left indicator is
    // column 1, the right one 5 and the stop pattern 6.
    ExtendAtBothEnds(preLocation.columnLines);
    preLocation.leftIndicatorLine = 1;
    preLocation.rightIndicatorLine = count - 1;
    if (preLocation.startPatternLine) preLocation.startPatternLine = 0;
    if (preLocation.stopPatternLine) preLocation.stopPatternLine = count;
    return true;
}

}  // namespace NSZentrova::pdf417
