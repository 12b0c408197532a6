/*
 * Grows a grid of measured dots outward from one seed dot, which is placed on kGridCentre. Search
 * runs the stages in order: Probe tries the surroundings, Grow starts again with averaged steps,
 * Refine extends the grid until nothing new is marked, and FillInGaps measures the empty cells
 * once more. SearchSegment does the measuring for the first three, while GetAverageDeltas evens
 * out the steps between them. All stages share the grid and the configuration, whose thresholds
 * must be set from the seed before the first measurement.
 */
#include "matrix/dotcode/grid_search.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "matrix/dotcode/grid_boundary.h"

namespace NSZentrova::dotcode {
namespace {

// A dot's quality must exceed this. FillInGaps lowers the limit for a while and puts it back.
constexpr float kSearchQuality = 0.6f;
constexpr float kLineStep = 0.5f;     // pixels between the samples that measure a dot
constexpr int kNeighbourSpan = 4;     // steps along a grid line from each dot
constexpr int kGreatestGap = 1;       // missing dots that a diagonal may step over
constexpr int kThresholdSpread = 12;  // about the seed's threshold while the grid grows
constexpr int kFillInSpread = 36;     // and while missing dots are looked for
constexpr int kEdgeMargin = 5;        // cells from a search's origin to the edge of the grid
constexpr float kMostTurn = 0.2f;     // radians between the predicted and the measured step

// Data sets five dots in nine, so a denser neighbourhood is some other texture.
bool IsTooDense(int good, int examined, int fewest, float share) {
    // The count is tested first, so a few dots prove nothing and the division never sees zero. In
    // the probe 9 good cells of 11 give 0.82 and are too dense, while 8 give 0.73 and pass.
    return examined >= fewest && static_cast<float>(good) / examined > share;
}

}  // namespace

// Guards each walk along the grid: steps that are too short or too unequal cannot be a lattice,
// and SearchSegment stops as soon as its corrected steps fail here.
bool AreDeltasValid(ZVPoint d1, ZVPoint d2) {
    constexpr float kShortestStep = 2;
    constexpr float kMostDisagreement = 1.3f;
    return Length(d1) >= kShortestStep && Length(d2) >= kShortestStep &&
           ZVPositiveDeviation(Length(d2), Length(d1)) <= kMostDisagreement;
}

float DeltasAngleDifference(ZVPoint d1, ZVPoint d2) {
    const float a1 = WrapAngle(AngleOf(d1), kPi);
    const float a2 = WrapAngle(AngleOf(d2), kPi);
    return std::min(std::abs(a1 - a2), kPi - std::abs(a1 - a2));
}

// Distance is the larger of the column and row offsets, so a good cell at offset (1, 2) is 2 away
// and a good cell at the centre gives 0. With none in the radius the result is kNoGoodDot.
int GetClosestGoodDotDistance(const DotGrid& grid, ZVPointInt cell, int radius) {
    int closest = kNoGoodDot;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (grid.IsGood(cell + ZVPointInt{dx, dy}))
                closest = std::min(closest, std::max(std::abs(dx), std::abs(dy)));
    return closest;
}

GridSearch::GridSearch(const ZVImage& image, DotGrid& grid, int directionCount, Deadline deadline)
    : image_(image),
      grid_(grid),
      config_{.minDotSize = 2, .maxDotSize = 16, .minQuality = kSearchQuality, .directionCount = directionCount},
      deadline_(deadline) {}

// The threshold itself, then one value on either side, cut off at the configured limits. With
// limits 88 and 112, a threshold of 100 gives 100, 112, 88, and 110 gives 110, 112, 98.
std::array<int, 3> GridSearch::ThresholdsAround(int threshold) const {
    std::array<int, 3> list{threshold, threshold, threshold};
    size_t count = 1;
    const auto add = [&](bool wanted, int value) {
        if (wanted && count < list.size()) list[count++] = value;
    };
    // This test and the third exclude each other, as do the second and fourth, so exactly two
    // values are added and values at a limit come first.
    add(threshold + kThresholdSpread >= config_.maxThreshold, config_.maxThreshold);
    add(threshold - kThresholdSpread <= config_.minThreshold, config_.minThreshold);
    add(threshold + kThresholdSpread < config_.maxThreshold, threshold + kThresholdSpread);
    add(threshold - kThresholdSpread > config_.minThreshold, threshold - kThresholdSpread);
    return list;
}

// Walks from one cell both ways along both diagonals, and on request along the row and column,
// marking what it measures. Dots found become origins themselves until maxDepth. Returns how many
// cells were marked; cells already examined are neither measured nor counted, which is what lets
// repeated calls come to an end.
int GridSearch::SearchSegment(const GridCell& origin, ZVPointInt cell, int steps, int depth, bool alongAxes,
                              int maxDepth) {
    // Origins must lie in columns and rows 5 to 193.
    const auto inReach = [](int index) { return index >= kEdgeMargin && index <= kGridSide - 1 - (kEdgeMargin + 1); };
    ZVPoint delta1 = origin.delta1;
    ZVPoint delta2 = origin.delta2;
    if (!inReach(cell.x) || !inReach(cell.y) || !AreDeltasValid(delta1, delta2) || steps < 1) return 0;

    const std::array<int, 3> thresholds = ThresholdsAround(origin.dot.threshold);
    // For two equally long steps at a right angle this is their length: (6, 6) and (-6, 6) give
    // 8.49.
    const float stepLength = std::hypot(delta1.x, delta2.x);
    // The radius shrinks as the walk proceeds: with a step of 10 pixels it is 1.5 for the first
    // dot, 0.5 for the second and 0 from the third on.
    const auto shiftRadius = [&](int k) { return k == 1 ? 0.15f * stepLength : k == 2 ? 0.05f * stepLength : 0.f; };
    const auto measure = [&](ZVPoint at, int k) {
        ZVDot expected = origin.dot;
        expected.centre = at;
        return DotsDetector::GetDotQualityT(config_, image_, expected, thresholds, kLineStep, shiftRadius(k));
    };
    // Even a miss keeps a position, the current steps, a size and a threshold, so Refine can later
    // use the empty cell as an origin.
    const auto record = [&](ZVPoint at, const std::optional<ZVDot>& found) {
        GridCell marked{origin.dot, delta1, delta2};
        marked.dot.centre = found ? found->centre : at;
        marked.dot.quality = found ? found->quality : 0;
        marked.dot.threshold = found ? found->threshold : origin.dot.threshold;
        return marked;
    };
    const auto isDot = [&](const std::optional<ZVDot>& found) { return found && found->quality > config_.minQuality; };

    struct Found {
        ZVPointInt cell;
        GridCell record;
    };
    std::vector<Found> found;
    int count = 0;
    for (const int s : {1, -1}) {
        // Starting at 1, not 0, makes the first neighbour the only target for which k - last can
        // be 0 on a miss.
        int lastA = 1;
        int lastB = 1;
        ZVPoint pA = origin.dot.centre, pB = pA, pC = pA, pD = pA;
        for (int k = 1; k <= steps; ++k) {
            pA += delta1 * s;
            pB += delta2 * s;
            pC += (delta1 - delta2) * s;
            pD += (delta1 + delta2) * s;
            const ZVPointInt a = cell + ZVPointInt{s * k, s * k};
            const ZVPointInt b = cell + ZVPointInt{-s * k, s * k};
            const ZVPointInt c = cell + ZVPointInt{2 * s * k, 0};
            const ZVPointInt d = cell + ZVPointInt{0, 2 * s * k};
            // Mark does not check its cell, so this must come first. The targets along the axes
            // reach twice as far and count even when they are not wanted: from column 193, k = 4
            // would need column 201, so the diagonals skip that k too.
            if (!DotGrid::Contains(a) || !DotGrid::Contains(b) || !DotGrid::Contains(c) || !DotGrid::Contains(d))
                continue;

            // Along a diagonal: each dot found corrects the step, and a miss ends the line after a gap.
            const auto followDiagonal = [&](ZVPointInt target, ZVPoint& predicted, ZVPoint& delta, int& last) {
                // A cell examined earlier does not advance last. When the first two cells are
                // already known, the line therefore ends at k = 3.
                if (k - last > kGreatestGap || grid_.IsExamined(target)) return true;
                const auto dot = measure(predicted, k);
                if (!isDot(dot)) {
                    // Only a missing nearest neighbour is marked empty. Misses further out stay
                    // unexamined, because the prediction is less sure there and a nearer origin
                    // may still find the dot.
                    if (k - last < 1) {
                        grid_.Mark(target, CellState::kEmpty, record(predicted, std::nullopt));
                        ++count;
                    }
                    return true;
                }
                // The mean step from the origin, which holds across a gap and in both directions:
                // a dot at (-18, -18) with s = -1 and k = 3 gives (6, 6).
                const ZVPoint measured = (dot->centre - origin.dot.centre) * (static_cast<float>(s) / k);
                // A dot that bends the line this far belongs to something else, and the whole
                // segment is given up.
                if (DeltasAngleDifference(delta, measured) > kMostTurn) return false;
                // Averaging with the old step keeps one badly placed dot from throwing off the
                // predictions that follow.
                delta = measured * 0.5f + delta * 0.5f;
                if (!AreDeltasValid(delta1, delta2)) return false;
                const GridCell marked = record(dot->centre, dot);
                grid_.Mark(target, CellState::kGood, marked);
                ++count;
                found.push_back({target, marked});
                last = k;
                predicted = dot->centre;
                return true;
            };
            // Leaving here keeps the cells marked so far but does not search on from the dots
            // among them.
            if (!followDiagonal(a, pA, delta1, lastA) || !followDiagonal(b, pB, delta2, lastB)) return count;

            // The axis targets lie two cells apart, where the parity is that of the origin. Unlike
            // the diagonals, they are marked empty on a miss at any distance, and a find does not
            // correct the prediction.
            if (!alongAxes) continue;
            for (const auto& [target, predicted] : {std::pair{c, pC}, std::pair{d, pD}}) {
                if (grid_.IsExamined(target)) continue;
                const auto dot = measure(predicted, k);
                const bool good = isDot(dot);
                const GridCell marked = record(predicted, good ? dot : std::nullopt);
                grid_.Mark(target, good ? CellState::kGood : CellState::kEmpty, marked);
                ++count;
                if (good) found.push_back({target, marked});
            }
        }
    }
    // The recursion uses the full span whatever the caller's steps, and each dot's own corrected
    // steps, so the grid can follow a gentle distortion.
    if (depth < maxDepth)
        for (const Found& next : found)
            count += SearchSegment(next.record, next.cell, kNeighbourSpan, depth + 1, alongAxes, maxDepth);
    return count;
}

// Averages the steps between good diagonal neighbours and writes them into every examined cell of
// the rectangle, the empty ones included. With fewer than two pairs in either direction nothing is
// changed, and callers carry on with the steps the cells already had.
std::optional<std::pair<ZVPoint, ZVPoint>> GridSearch::GetAverageDeltas(const CellRect& rect) {
    ZVPoint sum1, sum2;
    int count1 = 0, count2 = 0;
    for (int row = std::max(rect.top, 1); row <= std::min(rect.bottom, kGridSide - 2); ++row)
        for (int column = std::max(rect.left, 1); column <= std::min(rect.right, kGridSide - 2); ++column) {
            const ZVPointInt cell{column, row};
            if (!grid_.IsGood(cell)) continue;
            const ZVPoint at = grid_.Cell(cell).dot.centre;
            if (const ZVPointInt next{column + 1, row + 1}; grid_.IsGood(next)) {
                sum1 += grid_.Cell(next).dot.centre - at;
                ++count1;
            }
            if (const ZVPointInt next{column - 1, row + 1}; grid_.IsGood(next)) {
                sum2 += grid_.Cell(next).dot.centre - at;
                ++count2;
            }
        }
    if (count1 < 2 || count2 < 2) return std::nullopt;
    const std::pair deltas{sum1 / static_cast<float>(count1), sum2 / static_cast<float>(count2)};
    for (int row = rect.top; row <= rect.bottom; ++row)
        for (int column = rect.left; column <= rect.right; ++column)
            if (grid_.IsExamined({column, row})) {
                GridCell& examined = grid_.Cell({column, row});
                std::tie(examined.delta1, examined.delta2) = deltas;
            }
    return deltas;
}

// Supplies the counts for the density tests and for the least size of a symbol.
GridSearch::Counts GridSearch::CountInBounds() const {
    // The last row and column of the bounds are left out.
    const CellRect& bounds = grid_.Bounds();
    Counts counts;
    for (int row = bounds.top; row < bounds.bottom; ++row)
        for (int column = bounds.left; column < bounds.right; ++column) {
            const CellState state = grid_.State({column, row});
            counts.good += state == CellState::kGood;
            counts.empty += state == CellState::kEmpty;
        }
    return counts;
}

// Three passes over the cells, each after a fresh averaging: diagonals with recursion, then
// diagonals and axes without it, then the empty cells that touch a good one. Returns the number of
// newly marked cells, so 0 tells Search that this span is exhausted.
int GridSearch::Refine(int steps) {
    // Each pass sees the bounds as they were when it began.
    const CellRect bounds = grid_.Bounds();
    const auto forEachCell = [&](CellState state, auto visit) {
        // The state is read at the moment of the visit, so a dot found earlier in the pass can
        // serve as an origin in the same pass.
        for (int row = bounds.top; row <= bounds.bottom; ++row)
            for (int column = bounds.left; column <= bounds.right; ++column)
                if (grid_.State({column, row}) == state) visit(ZVPointInt{column, row});
    };
    int marked = 0;
    GetAverageDeltas(bounds);
    forEachCell(CellState::kGood, [&](ZVPointInt cell) {
        marked += SearchSegment(GridCell(grid_.Cell(cell)), cell, steps, 0, false, 8);
    });
    GetAverageDeltas(bounds);
    forEachCell(CellState::kGood,
                [&](ZVPointInt cell) { marked += SearchSegment(GridCell(grid_.Cell(cell)), cell, steps, 0, true, 0); });
    GetAverageDeltas(bounds);
    forEachCell(CellState::kEmpty, [&](ZVPointInt cell) {
        // A span of 1 gives 0 steps here, which SearchSegment turns away at once; spans 2 and 3
        // give 1 step.
        if (GetClosestGoodDotDistance(grid_, cell, 2) == 1)
            marked += SearchSegment(GridCell(grid_.Cell(cell)), cell, std::min(steps, 2) - 1, 0, true, 0);
    });
    return marked;
}

// Measures empty cells once more, each from the best of its four diagonal neighbours at the given
// distance. A dot filled in is marked at once and can support the cells after it. Returns the
// number added.
int GridSearch::FillIn(const CellRect& boundary, int distance) {
    int added = 0;
    for (int row = boundary.top; row <= boundary.bottom; ++row)
        for (int column = boundary.left; column <= boundary.right; ++column) {
            const ZVPointInt cell{column, row};
            if (grid_.State(cell) != CellState::kEmpty) continue;
            const GridCell* reference = nullptr;
            ZVPoint predicted;
            float stepLength = 0;
            for (const ZVPointInt offset : {ZVPointInt{-distance, -distance}, ZVPointInt{distance, -distance},
                                            ZVPointInt{distance, distance}, ZVPointInt{-distance, distance}}) {
                const ZVPointInt neighbour = cell + offset;
                if (!grid_.IsGood(neighbour)) continue;
                const GridCell& candidate = grid_.Cell(neighbour);
                // Strictly better quality wins, so on a tie the earlier offset stays.
                if (candidate.dot.quality <= (reference ? reference->dot.quality : 0)) continue;
                reference = &candidate;
                const bool alongFirst = offset.x == offset.y;
                const ZVPoint delta = alongFirst ? candidate.delta1 : candidate.delta2;
                // Leads from the neighbour back to the cell. From a neighbour at offset (2, -2)
                // with centre (100, 80) and delta2 (-6, 6), the prediction is (88, 92).
                predicted = candidate.dot.centre + delta * static_cast<float>(alongFirst ? -offset.x : offset.x);
                stepLength = Length(delta);
            }
            if (!reference) continue;
            const int t = reference->dot.threshold;
            const std::array thresholds{t, t + kThresholdSpread, t - kThresholdSpread};
            ZVDot expected = reference->dot;
            expected.centre = predicted;
            const auto dot =
                DotsDetector::GetDotQualityT(config_, image_, expected, thresholds, kLineStep, 0.1f * stepLength);
            if (!dot || dot->quality <= config_.minQuality) continue;
            // The steps and size come from the reference, while position, quality and threshold
            // are those just measured.
            GridCell filled{*reference};
            filled.dot.centre = dot->centre;
            filled.dot.quality = dot->quality;
            filled.dot.threshold = dot->threshold;
            grid_.Mark(cell, CellState::kGood, filled);
            ++added;
        }
    return added;
}

std::pair<ZVPoint, ZVPoint> LatticeSteps(const ZVDotsInfo& lattice) {
    // A peak stands for rows of dots across its direction, one period apart.
    const auto step = [](float period, float angle) { return ZVPoint{-std::sin(angle), std::cos(angle)} * period; };
    // An angle of 0 with a period of 8 gives the step (0, 8).
    return {step(lattice.period1, lattice.angle1), step(lattice.period2, lattice.angle2)};
}

// The rows of dots along the diagonals usually make the strongest peaks, but print or a slant may favour the rows
// along the symbol's sides, whose steps are shorter by the square root of 2: then no two dots are that close. Among the
// dots that were found, many have a neighbour one true step away.
std::pair<ZVPoint, ZVPoint> DiagonalSteps(std::span<const ZVDot> dots, std::pair<ZVPoint, ZVPoint> steps) {
    constexpr float kTolerance = 0.15f;
    constexpr float kLeastShare = 0.1f;
    const auto [along, across] = steps;
    const float step = (Length(along) + Length(across)) / 2;
    const auto hasNeighbourOneStepAway = [&](const ZVDot& dot) {
        return std::ranges::any_of(dots, [&](const ZVDot& other) {
            // With a step of 6, distances between 5.1 and 6.9 count. A dot never matches itself,
            // as its distance is 0.
            return std::abs(Length(other.centre - dot.centre) - step) < kTolerance * step;
        });
    };
    const auto near = std::ranges::count_if(dots, hasNeighbourOneStepAway);
    if (static_cast<float>(near) >= kLeastShare * static_cast<float>(dots.size())) return steps;
    // The sum and difference turn steps along the sides into diagonal ones: (6, 0) and (0, 6)
    // become (6, 6) and (-6, 6), the order that delta1 and delta2 need.
    return {along + across, across - along};
}

// True when the grid holds enough cells to be worth reading. After a false the grid keeps partial
// results until the next Probe clears it.
bool GridSearch::Search(const ZVDot& seed, std::pair<ZVPoint, ZVPoint> steps) {
    constexpr int kSymbolFewest = 55;
    const int threshold = seed.threshold;
    config_.minQuality = kSearchQuality;
    config_.minThreshold = threshold - kThresholdSpread;
    config_.maxThreshold = threshold + kThresholdSpread;
    if (!Probe({seed, steps.first, steps.second}) || !Grow()) return false;
    // Short spans are exhausted first, so longer steps start from a grid that is already filled in
    // near its dots. Each repeat marks at least one unexamined cell, so the loop ends even without
    // a deadline.
    for (int span = 1; span < kNeighbourSpan && !deadline_.Passed(); ++span)
        while (Refine(span) > 0 && !deadline_.Passed()) {
        }
    // A grid cut short by the deadline is not passed on, for it may lack part of the symbol.
    if (deadline_.Passed()) return false;

    // The wider limits must wait until the growth is over, since ThresholdsAround takes its values
    // from them.
    config_.minThreshold = threshold - kFillInSpread;
    config_.maxThreshold = threshold + kFillInSpread;
    if (CountInBounds().Examined() < kSymbolFewest) return false;
    FillInGaps();
    return true;
}

// The seed's nearest neighbours along the grid lines, which tell a dotted texture from data.
bool GridSearch::Probe(const GridCell& start) {
    constexpr int kProbeFewest = 11;
    constexpr float kProbeDensest = 0.75f;
    grid_.Clear();
    grid_.Mark(kGridCentre, CellState::kGood, start);
    // One step from the seed, then kNeighbourSpan steps from each neighbour found, as the depth of
    // 1 allows one recursion.
    SearchSegment(start, kGridCentre, 1, 0, false, 1);
    const Counts probed = CountInBounds();
    return !IsTooDense(probed.good, probed.Examined(), kProbeFewest, kProbeDensest);
}

// From the seed again, with the steps averaged over the probe, recursing from every dot found.
bool GridSearch::Grow() {
    constexpr int kGrownFewest = 10;
    constexpr int kGrownDensityFewest = 15;
    constexpr float kGrownDensest = 0.7f;
    constexpr int kGrowthDepth = 8;
    // Must run before the copy and the clearing: it writes the averages into the centre cell, and
    // clearing makes the probe's cells open to measurement again with those better steps.
    GetAverageDeltas(grid_.Bounds());
    const GridCell start = grid_.Cell(kGridCentre);
    grid_.Clear();
    grid_.Mark(kGridCentre, CellState::kGood, start);
    SearchSegment(start, kGridCentre, kNeighbourSpan, 0, false, kGrowthDepth);
    const Counts grown = CountInBounds();
    // From 15 examined cells on, 11 good ones give 0.73 and fail, while 10 give 0.67 and pass.
    return grown.Examined() >= kGrownFewest &&
           !IsTooDense(grown.good, grown.Examined(), kGrownDensityFewest, kGrownDensest);
}

// Two sweeps for each distance from the found dots, the second accepting fainter dots.
void GridSearch::FillInGaps() {
    constexpr int kFillInWidest = 6;
    constexpr std::array kFillInQualities{kSearchQuality, 0.5f};
    // An empty boundary has width 0 and skips the sweeps. The rectangle is found once and not
    // widened by the dots filled in.
    if (const CellRect boundary = GetDataGridBoundary(grid_, true); boundary.Width() >= kFillInWidest)
        for (const int distance : {1, 2})
            for (const float quality : kFillInQualities) {
                config_.minQuality = quality;
                // This leaves only the loop over qualities: 0.5 is tried just when the sweep at
                // kSearchQuality added a dot, and distance 2 has its turn either way.
                if (FillIn(boundary, distance) == 0) break;
            }
    config_.minQuality = kSearchQuality;
}

}  // namespace NSZentrova::dotcode
