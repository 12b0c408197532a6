#include "pdf417/prelocation/edge_tracing.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace NSZentrova::pdf417 {
namespace {

constexpr int kBinCount = 36;
constexpr float kBinWidth = kPi / kBinCount;
constexpr int kMaxBinDifference = 5;
constexpr int kMinMagnitude = 7;
constexpr int kBorder = 3;
constexpr float kStepLength = 2;
constexpr size_t kMaxTraceLength = 2000;
constexpr float kProbeOverhangPercent = 10;

// Angle images and regions count their angles anticlockwise, directions on the image clockwise.
int DirectionBin(int angleBin) { return kBinCount - 1 - angleBin; }

// Bins are counted round the circle of half-turns, so a bin number may lie past the last.
int BinDifference(int a, int b) {
    const int difference = ((a - b) % kBinCount + kBinCount) % kBinCount;
    return std::min(difference, kBinCount - difference);
}

ZVPoint DirectionOfBin(int bin) {
    static const auto directions = [] {
        std::array<ZVPoint, kBinCount> table;
        for (int i = 0; i < kBinCount; ++i) table[i] = Direction(i * kBinWidth);
        return table;
    }();
    return directions[(bin % kBinCount + kBinCount) % kBinCount];
}

// The bin of the bars' direction. The angle goes to whole bins toward zero, on either side of it: an angle a little
// below zero takes the bin past the last, which is the first again.
int BarBin(float barAngle) {
    constexpr double kBinsPerHalfTurn = 0.2 / std::numbers::pi;  // 5 degrees a bin, for the angle times 180
    const float halfTurns = barAngle * 180;
    const int angleBin = static_cast<int>(halfTurns * kBinsPerHalfTurn);
    return DirectionBin(angleBin % kBinCount);
}

struct ZVMagnitudeLinePixel {
    ZVPoint point;
    int score = 0;  // 0 when it is not on the edge
    bool polarity = false;
};

// Where a trace begins, with the direction that the edge has there.
struct Seed {
    ZVPoint point;
    int bin;
    ZVPoint normal;  // points the way the probe runs
};

}  // namespace

class Tracer {
public:
    // Once the deadline has passed, it follows no more edges, and what it found is not to be used.
    Tracer(const EdgeImages& images, float barAngle, float minLength, Deadline deadline)
        : images_(images), barBin_(BarBin(barAngle)), minLength_(minLength), deadline_(deadline) {}

    void Probe(const Segment& probe) {
        const ZVPoint across = probe.Direction();
        for (int i = 0, count = Truncate(probe.Length()); i < count; ++i)
            if (const auto seed = SeedAt(probe.start + across * i, across); seed && Trace(*seed) == Traced::kLine)
                AddLine();
    }

    // The same, recording each trace.
    void Probe(const Segment& probe, MiddleProbeTraces& record) {
        using enum MiddleProbeTraces::Outcome;
        const ZVPoint across = probe.Direction();
        const int count = Truncate(probe.Length());
        record = {};
        record.probe_ = probe;
        record.minLength_ = minLength_;
        record.barBin_ = barBin_;
        record.traces_.resize(count);
        for (int i = 0; i < count; ++i) {
            MiddleProbeTraces::Trace& trace = record.traces_[i];
            const auto seed = SeedAt(probe.start + across * i, across);
            const Traced traced = seed ? Trace(*seed) : Traced::kNoLine;
            if (traced == Traced::kKnownEdge) continue;
            trace.outcome = traced == Traced::kLine ? kLine : kNoLine;
            if (traced != Traced::kLine) continue;
            trace.polarity = polarity_;
            trace.points = points_;
            AddLine();
        }
    }

    // The same, taking the traces that a search with more probes recorded. A trace that reached its end was checked
    // against the edges already known only at its first pixel on the edge, where it took its polarity; after that it
    // went its own way.
    void Replay(const Segment& probe, const MiddleProbeTraces& record) {
        using enum MiddleProbeTraces::Outcome;
        if (!(record.probe_.start == probe.start && record.probe_.end == probe.end) ||
            record.minLength_ != minLength_ || record.barBin_ != barBin_) {
            Probe(probe);
            return;
        }
        const ZVPoint across = probe.Direction();
        for (int i = 0, count = Truncate(probe.Length()); i < count; ++i) {
            const MiddleProbeTraces::Trace& known = record.traces_[i];
            if (known.outcome == kNoLine) continue;
            const auto seed = SeedAt(probe.start + across * i, across);
            if (!seed) continue;
            if (known.outcome == kUntold) {
                if (Trace(*seed) == Traced::kLine) AddLine();
                continue;
            }
            if (IsTraced(seed->point, known.polarity)) continue;
            points_ = known.points;
            polarity_ = known.polarity;
            AddLine();
        }
    }

    MagnitudeLines TakeLines() { return std::move(lines_); }
    bool IsStopped() const { return stopped_; }

private:
    bool IsInside(ZVPoint p) const {
        return p.x >= kBorder && p.y >= kBorder && p.x < images_.grey.width - kBorder &&
               p.y < images_.grey.height - kBorder;
    }

    // The direction bin of the edge at the pixel, when there is one that runs about the way of `bin`.
    std::optional<int> EdgeLike(int bin, int x, int y) const {
        if (images_.magnitudes.At(x, y) < kMinMagnitude) return std::nullopt;
        const int found = DirectionBin(images_.angles.At(x, y));
        if (BinDifference(found, bin) > kMaxBinDifference) return std::nullopt;
        return found;
    }

    // A seed's pixel may lie on the last line inside the border, where a trace could still take its first steps
    // inwards.
    std::optional<Seed> SeedAt(ZVPoint p, ZVPoint across) const {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (x < kBorder || y < kBorder || x > images_.grey.width - kBorder || y > images_.grey.height - kBorder)
            return std::nullopt;
        const auto bin = EdgeLike(barBin_, x, y);
        if (!bin) return std::nullopt;
        const ZVPoint normal = Perpendicular(DirectionOfBin(*bin));
        return Seed{p, *bin, Dot(normal, across) < 0 ? -normal : normal};
    }

    // How well the edge at the pixel runs the way of the seed's, from 1 to kBestLikeness; 0 off the edge.
    int Likeness(ZVPoint p, const Seed& seed) const {
        const auto bin = EdgeLike(seed.bin, static_cast<int>(p.x + 0.5f), static_cast<int>(p.y + 0.5f));
        return bin ? kBestLikeness - BinDifference(*bin, seed.bin) : 0;
    }

    // Once the trace has a polarity, a pixel must share it and counts by its contrast, which is at most kMostFall.
    ZVMagnitudeLinePixel Rate(ZVPoint p, const Seed& seed, std::optional<bool> polarity, int likeness) const {
        if (likeness == 0) return {};
        const int fall = static_cast<int>(Bilinear(images_.grey, p - seed.normal)) -
                         static_cast<int>(Bilinear(images_.grey, p + seed.normal));
        if (polarity && *polarity != (fall > 0)) return {};
        return {p, polarity ? likeness * std::abs(fall) : likeness, fall > 0};
    }

    // The trace goes straight on unless the edge is much clearer a pixel to either side. Of equal scores the pixel
    // behind the edge wins over the one straight on, and that over the one in front. A pixel beside whose best
    // possible score cannot win over the one straight on is not sampled.
    ZVMagnitudeLinePixel NextPixel(ZVPoint centre, const Seed& seed, std::optional<bool> polarity) const {
        constexpr int kStraightOnBonus = 12;
        const int mostFall = polarity ? kMostFall : 1;
        ZVMagnitudeLinePixel best = Rate(centre, seed, polarity, Likeness(centre, seed));
        best.score *= kStraightOnBonus;
        if (best.score > kBestLikeness * mostFall) return best;
        const auto rateBeside = [&](ZVPoint beside, bool winsTie) {
            const int likeness = Likeness(beside, seed);
            if (likeness * mostFall < best.score + (winsTie ? 0 : 1)) return;
            const auto pixel = Rate(beside, seed, polarity, likeness);
            if (pixel.score > 0 && pixel.score >= best.score + (winsTie ? 0 : 1)) best = pixel;
        };
        rateBeside(centre - seed.normal, true);
        rateBeside(centre + seed.normal, false);
        return best;
    }

    bool IsTraced(ZVPoint p, bool polarity) const {
        return std::ranges::any_of(linesOf_[polarity], [&](int index) {
            const ZVMagnitudeLine& line = lines_[index];
            return std::abs(Cross(p - line.start, line.direction)) <= 1 &&
                   ZVPointDistanceFromLineSegment(p, line.start, line.end) <= 1;
        });
    }

    // Extends the trace from the seed until the edge is missed twice in a row. False when the edge is already known.
    bool Follow(const Seed& seed, ZVPoint step) {
        std::optional<bool> polarity;
        bool missed = false;
        for (ZVPoint p = seed.point + step; IsInside(p) && points_.size() < kMaxTraceLength; p += step) {
            const ZVMagnitudeLinePixel pixel = NextPixel(p, seed, polarity);
            if (pixel.score > 0) {
                polarity = pixel.polarity;
                if (points_.empty()) polarity_ = pixel.polarity;
                if (points_.empty() && IsTraced(seed.point, polarity_)) return false;
            }
            const bool onEdge = pixel.score > 0 && pixel.polarity == polarity_;
            if (!onEdge && missed) break;
            missed = !onEdge;
            if (onEdge) points_.push_back(p = pixel.point);
        }
        return true;
    }

    enum class Traced { kKnownEdge, kNoLine, kLine };

    // A seed at the corner of a module, where an edge across the bars meets one along them, takes the bin of neither,
    // and a trace that runs its way soon leaves the edge. A step along the bars, the edge shows its own bin: where that
    // lies nearer the bars' bin, the seed is traced again that way.
    Traced Trace(const Seed& seed) {
        constexpr int kCornerBins = 3;  // from the bars' bin
        const Traced traced = TraceAlong(seed);
        const int offBars = BinDifference(seed.bin, barBin_);
        if (traced != Traced::kNoLine || offBars < kCornerBins || stopped_) return traced;
        const ZVPoint step = DirectionOfBin(barBin_) * kStepLength;
        for (const ZVPoint next : {seed.point + step, seed.point - step}) {
            if (!IsInside(next)) continue;
            const auto bin = EdgeLike(barBin_, static_cast<int>(next.x + 0.5f), static_cast<int>(next.y + 0.5f));
            if (!bin || BinDifference(*bin, barBin_) >= offBars) continue;
            const ZVPoint normal = Perpendicular(DirectionOfBin(*bin));
            return TraceAlong({seed.point, *bin, Dot(normal, seed.normal) < 0 ? -normal : normal});
        }
        return traced;
    }

    Traced TraceAlong(const Seed& seed) {
        stopped_ = stopped_ || deadline_.Passed();
        if (stopped_) return Traced::kNoLine;
        const ZVPoint step = Perpendicular(seed.normal) * kStepLength;
        points_.clear();
        if (!Follow(seed, step)) return Traced::kKnownEdge;
        std::ranges::reverse(points_);
        if (!Follow(seed, -step)) return Traced::kKnownEdge;
        return !points_.empty() && ZVDistanceBetweenTwoPoints(points_.front(), points_.back()) > minLength_
                   ? Traced::kLine
                   : Traced::kNoLine;
    }

    void AddLine() {
        const auto fit = FitSegment(points_);
        if (!fit) return;
        Segment ends{ProjectOntoLine(points_.back(), fit->start, fit->end),
                     ProjectOntoLine(points_.front(), fit->start, fit->end)};
        if (Dot(ends.end - ends.start, DirectionOfBin(barBin_)) < 0) std::swap(ends.start, ends.end);
        linesOf_[polarity_].push_back(static_cast<int>(lines_.size()));
        ZVMagnitudeLine& line = lines_.emplace_back();
        line.SetEnds(ends);
        line.weight = line.length;
        line.polarity = polarity_;
    }

    static constexpr int kBestLikeness = 10;
    static constexpr int kMostFall = 255;  // greys

    const EdgeImages& images_;
    int barBin_;
    float minLength_;
    MagnitudeLines lines_;
    std::array<std::vector<int>, 2> linesOf_;  // where the lines of each polarity are among them
    std::vector<ZVPoint> points_;              // of the current trace, from one end to the other
    bool polarity_ = false;
    Deadline deadline_;
    bool stopped_ = false;
};

MagnitudeLines ZVFindNormalLines(const EdgeImages& images, const ZVRegion& region, int probeCount, float minLength,
                                 MiddleProbeTraces* middle, Deadline deadline) {
    const Segment top{region.corners[0], region.corners[1]};
    const Segment bottom{region.corners[3], region.corners[2]};
    Tracer tracer(images, region.angle, minLength, deadline);
    for (int i = 0; i < probeCount; ++i) {
        Segment probe = Lerp(top, bottom, (i + 0.5f) / probeCount);
        ZVExpandLine(probe.start, probe.end, kProbeOverhangPercent);
        if (middle == nullptr || 2 * i + 1 != probeCount)
            tracer.Probe(probe);
        else if (probeCount == 1 && middle->IsRecorded())
            tracer.Replay(probe, *middle);
        else
            tracer.Probe(probe, *middle);
        if (tracer.IsStopped()) {
            if (middle != nullptr) *middle = {};
            return {};
        }
    }
    return tracer.TakeLines();
}

}  // namespace NSZentrova::pdf417
