#include "matrix/locator/finders/bullseye.h"

#include <algorithm>
#include <numeric>
#include <span>

#include "foundation/geometry.h"
#include "matrix/locator/ink.h"

namespace NSZentrova::ZVCommon2D {
namespace {

constexpr int kLines = 48;
constexpr int kDirections = 2 * kLines;
constexpr int kQuarterTurn = kDirections / 4;
constexpr float kLineAngle = kPi / kLines;

// A value for each direction from the centre.
using Profile = std::array<float, kDirections>;

constexpr int Wrapped(int direction) { return (direction + 2 * kDirections) % kDirections; }

// Direction 0 points left: it is the backward end of the line at angle 0.
ZVPoint UnitVector(int direction) { return -Direction(direction * kLineAngle); }

constexpr float kMaxPairDeviation = 1.8f;

// Each two neighbouring rings of one half of a line, from the second pair on, must be about as wide as the two before.
bool RingPairsAgreeWithin(const RadialRuns& half, int rings) {
    for (int ring = 3; ring <= rings; ++ring)
        if (ZVPositiveDeviation(half.counts[ring - 2] + half.counts[ring - 1],
                                half.counts[ring - 1] + half.counts[ring]) > kMaxPairDeviation)
            return false;
    return true;
}

// Each two neighbouring rings must be about as wide as the two before, also from one side to the other.
bool RingPairsAgree(const Diameter& line, int rings) {
    for (const RadialRuns* half : {&line.backward, &line.forward}) {
        int previous = line.backward.counts[1] + line.backward.counts[2];
        for (int ring = 2; ring <= rings; ++ring) {
            const int pair = half->counts[ring - 1] + half->counts[ring];
            if (ZVPositiveDeviation(previous, pair) > kMaxPairDeviation) return false;
            previous = pair;
        }
    }
    return true;
}

// The contrast in width between neighbouring rings, which ink spread causes, must hold steady across the line.
bool RingRatiosAreSteady(std::span<const float> runs) {
    // Each contrast may be a third to three times the one before it.
    constexpr float kLeastRatioChange = 0.33f;
    constexpr float kMostRatioChange = 3;
    const size_t center = runs.size() / 2;
    float previous = 1;
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        if (i == center) continue;
        const float ratio = ZVPositiveDeviation(runs[i + 1], runs[i + 1 == center ? i - 1 : i]);
        if (ratio < kLeastRatioChange * previous || ratio > kMostRatioChange * previous) return false;
        previous = ratio;
    }
    return true;
}

// The rings of each colour must be alike. The centre may differ, as it does in MaxiCode.
bool RingWidthsAreEven(std::span<const float> runs) {
    constexpr float kMaxCenterDeviation = 4;
    // The widths a ring may have, as shares of the mean of the rings of its colour.
    constexpr float kNarrowestRing = 0.6f;
    constexpr float kWidestRing = 1.8f;
    const size_t center = runs.size() / 2;
    std::array<float, 2> mean{};
    for (size_t i = 0; i < runs.size(); ++i)
        if (i != center) mean[i % 2] += runs[i] / (i % 2 == 0 ? center + 1 : center - 1);
    if (ZVPositiveDeviation((mean[0] + mean[1]) / 2, runs[center]) > kMaxCenterDeviation) return false;
    for (size_t i = 0; i < runs.size(); ++i)
        if (i != center && (runs[i] < kNarrowestRing * mean[i % 2] || runs[i] > kWidestRing * mean[i % 2]))
            return false;
    return true;
}

bool MaxicodeCheckFinderBuffer(const Diameter& line, int rings) {
    std::array<float, kFullBullseyeRuns> buffer{};
    for (int ring = 1; ring <= rings; ++ring) {
        buffer[rings - ring] = line.backward.counts[ring];
        buffer[rings + ring] = line.forward.counts[ring];
    }
    buffer[rings] = line.CenterRun();
    const auto runs = std::span(buffer).first(2 * rings + 1);
    return RingPairsAgree(line, rings) && RingRatiosAreSteady(runs) && RingWidthsAreEven(runs);
}

struct ZVBullseyeLine {
    ZVPoint backEnd;  // the last samples inside the rings
    ZVPoint foreEnd;
    ZVPoint centre;  // of the central run
};

// Walks lines through one candidate at one threshold. The lines of the fan, at multiples of kLineAngle, are sampled
// once for every threshold.
class LineProbe {
public:
    LineProbe(const BullseyeCandidate& candidate, int threshold, SampledFan& fan)
        : ink_(Ink::OfColourAt(candidate.image, threshold, candidate.center)),
          center_(candidate.center),
          radius_(candidate.size / 2),
          rings_(candidate.runs / 2),
          step_(std::max(0.25f * radius_ / candidate.runs, 0.5f)),
          limits_{.total = Truncate(kReach * radius_ / step_), .margin = 2},
          hasRoom_(
              IsSampleable(ink_.image, center_, (candidate.runs == kCompactBullseyeRuns ? 1.25f : kReach) * radius_)),
          fan_(fan) {}

    bool HasDarkCenter() const { return !ink_.inverted; }

    // Line i of the fan, at i * kLineAngle.
    std::optional<ZVBullseyeLine> VerifyLine(int line) const {
        if (!hasRoom_) return std::nullopt;
        SampledLine& sampled = fan_.Line(line, [&] { return Direction(line * kLineAngle) * step_; });
        return Judge([&](bool forward) {
            return WalkRadius(ink_, forward ? sampled.forward : sampled.backward, rings_, limits_);
        });
    }

    std::optional<ZVBullseyeLine> Verify(float angle) const {
        if (!hasRoom_) return std::nullopt;
        const ZVPoint step = Direction(angle) * step_;
        return Judge([&](bool forward) {
            return forward ? WalkRadius(ink_, center_, step, rings_, limits_)
                           : WalkRadius(ink_, center_ - step, -step, rings_, limits_);
        });
    }

private:
    static constexpr float kReach = 2.5f;  // radii

    // The rings of the forward half alone rule out most lines through texture, before the other half is walked.
    template <typename WalkHalf>
    std::optional<ZVBullseyeLine> Judge(WalkHalf walkHalf) const {
        constexpr float kMaxSizeDeviation = 2;
        const auto forward = walkHalf(true);
        if (!forward || !RingPairsAgreeWithin(*forward, rings_)) return std::nullopt;
        const auto backward = walkHalf(false);
        const auto line = backward ? std::optional<Diameter>({*forward, *backward}) : std::nullopt;
        if (!line || ZVPositiveDeviation(radius_, (line->Total() - 1) * step_ / 2) > kMaxSizeDeviation ||
            !MaxicodeCheckFinderBuffer(*line, rings_))
            return std::nullopt;
        return ZVBullseyeLine{line->backward.LastOf(rings_), line->forward.LastOf(rings_),
                              ZVMiddlePoint(line->backward.LastOf(0), line->forward.LastOf(0))};
    }

    Ink ink_;
    ZVPoint center_;
    float radius_;
    int rings_;
    float step_;
    WalkLimits limits_;
    bool hasRoom_;
    SampledFan& fan_;
};

struct Edge {
    Profile distances{};  // from the centre
    float meanWidth = 0;
};

// A direction whose line failed takes the mean of its neighbours.
bool FillGaps(Profile& distances) {
    for (int i = 0; i < kDirections; ++i) {
        if (distances[i] > 0) continue;
        const float before = distances[Wrapped(i - 1)];
        const float after = distances[Wrapped(i + 1)];
        if (before == 0 && after == 0) return false;
        distances[i] = before > 0 && after > 0 ? (before + after) / 2 : before + after;
    }
    return true;
}

// The lines of one candidate, each walked once and only when the verdict needs it.
class LineVerdicts {
public:
    LineVerdicts(const LineProbe& probe, ZVPoint center) : probe_(probe), center_(center) {}

    bool Passes(int i) {
        if (!known_[i]) {
            known_[i] = true;
            const auto line = probe_.VerifyLine(i);
            passes_[i] = line.has_value();
            failures_ += !line;
            if (line) {
                distances_[i] = Length(line->backEnd - center_);
                distances_[i + kLines] = Length(line->foreEnd - center_);
            }
        }
        return passes_[i];
    }
    int Failures() const { return failures_; }
    const Profile& Distances() const { return distances_; }

    // Whether the line fails together with at least `least` - 1 of the same parity that follow it or precede it
    // without a gap.
    bool FailsInRunOf(int i, int least) {
        if (Passes(i)) return false;
        int run = 1;
        for (int other = i - 2; other >= 0 && run < least && !Passes(other); other -= 2) ++run;
        for (int other = i + 2; other < kLines && run < least && !Passes(other); other += 2) ++run;
        return run >= least;
    }

private:
    const LineProbe& probe_;
    ZVPoint center_;
    std::array<bool, kLines> known_{};
    std::array<bool, kLines> passes_{};
    Profile distances_{};
    int failures_ = 0;
};

constexpr int kMaxFailures = 10;
constexpr int kFailuresInARow = 4;

// Pairs of neighbouring lines, one of each parity, eight apart. On texture neighbours fail together more often than
// lines eight apart, and lines far from the row and the column that found the candidate more often than those near
// them, so the pairs nearest the diagonals come first.
constexpr std::array kProbes{12, 11, 36, 35, 4, 3, 20, 19, 28, 27, 44, 43};

// Whether every run of lines of one parity as long as the one that rejects a candidate holds a probe.
constexpr bool ProbesMeetEveryRun() {
    for (int first = 0; first + 2 * (kFailuresInARow - 1) < kLines; ++first) {
        const auto inRun = [&](int line) {
            return line % 2 == first % 2 && line >= first && line <= first + 2 * (kFailuresInARow - 1);
        };
        if (std::ranges::none_of(kProbes, inRun)) return false;
    }
    return true;
}
static_assert(ProbesMeetEveryRun());

// A candidate fails with four lines in a row of either parity, every other line, or with eleven in all. That verdict
// does not depend on the order in which lines are walked, and every run of four holds a probe, so the probes are walked
// first, and the lines beside them where they fail: that rejects most false candidates with a few lines, wherever
// their failures lie.
std::optional<Edge> MeasureEdge(const LineProbe& probe, ZVPoint center) {
    LineVerdicts lines(probe, center);
    for (const int i : kProbes)
        if (lines.FailsInRunOf(i, kFailuresInARow) || lines.Failures() > kMaxFailures) return std::nullopt;
    for (int i = 0; i < kLines; ++i)
        if (!lines.Passes(i) && lines.Failures() > kMaxFailures) return std::nullopt;
    Edge edge{.distances = lines.Distances()};
    edge.meanWidth = std::accumulate(edge.distances.begin(), edge.distances.end(), 0.f) / (kLines - lines.Failures());
    if (!FillGaps(edge.distances)) return std::nullopt;
    return edge;
}

// How far each direction stands out from those three steps away; 0 when by less than a twentieth of the mean radius.
Profile BumpsOf(const Profile& distances) {
    const float smallest = std::accumulate(distances.begin(), distances.end(), 0.f) / kDirections / 20;
    Profile bumps{};
    for (int i = 0; i < kDirections; ++i) {
        const float bump = distances[i] - (distances[Wrapped(i - 3)] + distances[Wrapped(i + 3)]) / 2;
        if (bump >= smallest) bumps[i] = bump;
    }
    return bumps;
}

// The first direction with the largest value from `first` to `last`, which may lie beyond the ends of the profile.
int PeakOf(const Profile& profile, int first, int last) {
    int peak = Wrapped(first);
    for (int i = first; i <= last; ++i)
        if (profile[Wrapped(i)] > profile[peak]) peak = Wrapped(i);
    return peak;
}

// Four bumps about a quarter turn apart, each higher than any bump between them.
std::optional<std::array<int, 4>> FindCornerDirections(const Profile& bumps) {
    const int highest = PeakOf(bumps, 0, kDirections - 1);
    std::array<int, 4> corners{};
    float lowestCorner = bumps[highest];
    float highestSide = 0;
    for (int k = 0; k < 4; ++k) {
        const int expected = highest + k * kQuarterTurn;
        corners[k] = PeakOf(bumps, expected - 7, expected + 7);
        lowestCorner = std::min(lowestCorner, bumps[corners[k]]);
        highestSide = std::max(highestSide, bumps[PeakOf(bumps, expected + 9, expected + 15)]);
    }
    if (lowestCorner <= highestSide) return std::nullopt;
    return corners;
}

struct Shape {
    FinderKind kind;
    Edge edge;
    Profile bumps;
    std::array<int, 4> cornerDirections;
};

std::optional<Shape> MeasureShape(const BullseyeCandidate& candidate, const LineProbe& probe) {
    constexpr int kMaxBumpsOfCircle = 10;
    constexpr int kMaxSkew = 8;  // directions
    const auto edge = MeasureEdge(probe, candidate.center);
    if (!edge) return std::nullopt;
    const Profile bumps = BumpsOf(edge->distances);
    if (const auto corners = FindCornerDirections(bumps)) {
        for (int k = 0; k < 4; ++k)
            if (std::abs(Wrapped((*corners)[(k + 1) % 4] - (*corners)[k]) - kQuarterTurn) > kMaxSkew)
                return std::nullopt;
        return Shape{candidate.runs == kCompactBullseyeRuns ? FinderKind::kAztecCompact : FinderKind::kAztec, *edge,
                     bumps, *corners};
    }
    if (kDirections - std::count(bumps.begin(), bumps.end(), 0.f) > kMaxBumpsOfCircle) return std::nullopt;
    return Shape{FinderKind::kMaxiCode, *edge, bumps, {}};
}

// The corner lies in the middle of the fan of lines that reach farthest, to a fifth of a pixel.
std::optional<ZVPoint> RefineCorner(const LineProbe& probe, int direction) {
    constexpr int kHalfFan = 30;
    const auto angleOf = [&](float i) { return (direction + 0.1f * (i - kHalfFan)) * kLineAngle; };
    std::array<int, 2 * kHalfFan + 1> reach{};
    for (size_t i = 0; i < reach.size(); ++i)
        if (const auto line = probe.Verify(angleOf(i))) reach[i] = Truncate(5 * Length(line->backEnd - line->centre));
    const int farthest = *std::max_element(reach.begin(), reach.end());
    if (farthest == 0) return std::nullopt;

    const auto isFarthest = [&](int value) { return value >= farthest - 1; };
    const auto first = std::find_if(reach.begin(), reach.end(), isFarthest) - reach.begin();
    const auto last = reach.rend() - 1 - std::find_if(reach.rbegin(), reach.rend(), isFarthest);
    const auto line = probe.Verify(angleOf(0.5f * (first + last)));
    if (!line) return std::nullopt;
    return line->backEnd;
}

// A bump on a circle is a neighbouring mark that touches the ring: bridge it from the directions on either side.
Profile WithoutBumps(const Profile& distances, const Profile& bumps) {
    const auto stepsToSmooth = [&](int from, int sense) {
        for (int steps = 1; steps <= 3; ++steps)
            if (bumps[Wrapped(from + sense * steps)] == 0) return steps;
        return 0;
    };
    Profile bridged = distances;
    for (int i = 0; i < kDirections; ++i) {
        if (bumps[i] == 0) continue;
        const int before = stepsToSmooth(i, -1);
        const int after = stepsToSmooth(i, 1);
        if (before > 0 && after > 0)
            bridged[i] =
                (distances[Wrapped(i - before)] * after + distances[Wrapped(i + after)] * before) / (before + after);
        else
            bridged[i] = distances[Wrapped(i - before + after)];
    }
    return bridged;
}

Profile Smoothed(const Profile& distances) {
    constexpr int kHalfWindow = 4;
    Profile smooth{};
    for (int i = 0; i < kDirections; ++i)
        for (int k = -kHalfWindow; k <= kHalfWindow; ++k)
            smooth[i] += distances[Wrapped(i + k)] / (2 * kHalfWindow + 1);
    return smooth;
}

}  // namespace

BullseyeCheck::BullseyeCheck(const ZVImage& image) : lines_(image, kLines) {}

void BullseyeCheck::Aim(const BullseyeCandidate& candidate) {
    candidate_.emplace(candidate);
    lines_.Aim(candidate.center);
}

std::optional<FinderKind> BullseyeCheck::Classify(int threshold) {
    const auto shape = MeasureShape(*candidate_, LineProbe(*candidate_, threshold, lines_));
    if (!shape) return std::nullopt;
    return shape->kind;
}

std::optional<ZVFinder> BullseyeCheck::Measure(int threshold) {
    const BullseyeCandidate& candidate = *candidate_;
    const LineProbe probe(candidate, threshold, lines_);
    const auto shape = MeasureShape(candidate, probe);
    if (!shape) return std::nullopt;

    const bool round = shape->kind == FinderKind::kMaxiCode;
    const Profile distances =
        round ? Smoothed(WithoutBumps(shape->edge.distances, shape->bumps)) : shape->edge.distances;
    ZVFinder finder{.kind = shape->kind,
                    .center = candidate.center,
                    .radius = shape->edge.meanWidth,
                    .moduleSize = shape->edge.meanWidth / candidate.runs,
                    .darkCenter = probe.HasDarkCenter(),
                    .edgeDistances = {distances.begin(), distances.end()}};
    finder.edgePoints.reserve(kDirections);
    for (int i = 0; i < kDirections; ++i) finder.edgePoints.push_back(finder.center + UnitVector(i) * distances[i]);
    for (int k = 0; k < 4 && !round; ++k) {
        const int direction = shape->cornerDirections[k];
        finder.corners[k] = RefineCorner(probe, direction).value_or(finder.edgePoints[direction]);
    }
    return finder;
}

std::optional<TransformationMatrix> GetTransformFromFinder(const ZVFinder& finder) {
    constexpr float kMinElongation = 1.2f;
    constexpr float kMinModuleSize = 3;
    constexpr int kAxisSearch = 6;  // directions on either side of the perpendicular
    const std::vector<float>& distances = finder.edgeDistances;
    if (distances.size() != kDirections || finder.moduleSize <= kMinModuleSize) return std::nullopt;
    const int minor = static_cast<int>(distances.rend() - 1 - std::min_element(distances.rbegin(), distances.rend()));
    if (*std::max_element(distances.begin(), distances.end()) <= kMinElongation * distances[minor]) return std::nullopt;

    int major = Wrapped(minor + kQuarterTurn);
    for (int i = minor + kQuarterTurn - kAxisSearch; i <= minor + kQuarterTurn + kAxisSearch; ++i)
        if (distances[Wrapped(i)] >= distances[major]) major = Wrapped(i);
    const auto& edge = finder.edgePoints;
    return quadrilateralToQuadrilateral(
        {{-1, 0}, {0, -1}, {1, 0}, {0, 1}},
        {edge[minor], edge[major], edge[Wrapped(minor + kLines)], edge[Wrapped(major + kLines)]});
}

void TransformFinderEdgePoints(ZVFinder& finder, const TransformationMatrix& transform) {
    finder.edgePoints.resize(kDirections);
    for (int i = 0; i < kDirections; ++i) finder.edgePoints[i] = transform(UnitVector(i));
}

ZVPoint FindBetterCenter(const ZVImage& image, ZVPoint point, ZVPoint step, int threshold) {
    constexpr int kPasses = 6;
    constexpr float kShortestStep = 1e-3f;
    if (Length(step) < kShortestStep) return point;
    const Ink ink{image, threshold};
    const bool colour = ink.At(point);
    const auto isInside = [&](ZVPoint p) {
        return p.x > 1 && p.y > 1 && p.x < image.width - 2 && p.y < image.height - 2;
    };
    const auto walk = [&](ZVPoint from, ZVPoint by) {
        while (isInside(from + by) && ink.At(from + by) == colour) from = from + by;
        return from;
    };
    for (int pass = 0; pass < kPasses; ++pass) {
        if (point.x <= 1) continue;
        const ZVPoint along = pass % 2 == 0 ? step : ZVPoint{step.y, step.x};
        point = (walk(point, along * -1.f) + walk(point, along)) / 2.f;
    }
    return point;
}

}  // namespace NSZentrova::ZVCommon2D
