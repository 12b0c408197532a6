#include "matrix/qr/detector/micro.h"

#include <algorithm>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "matrix/locator/tracking_points.h"
#include "matrix/qr/detector/finder_geometry.h"

namespace NSZentrova::qr {
namespace {

constexpr int kFormatBits = 15;

// Along row 8 from column 1 and up column 8 to row 1, turned about the finder to the given orientation.
ZVPoint FormatModule(int bit, int orientation) {
    constexpr int kFormatLine = 8;
    ZVPoint p = bit < kFormatLine ? ModuleCenter(bit + 1, kFormatLine) : ModuleCenter(kFormatLine, kFormatBits - bit);
    for (int turn = 0; turn < orientation; ++turn) p = {kFinderModules - p.y, p.x};
    return p;
}

// No side may be more than twice as long as another, nor one diagonal twice the other.
bool IsRoughlySquare(const ZVQuad& q) {
    constexpr float kMaxRatio = 2;
    const auto [shortest, longest] =
        std::minmax({Length(q[1] - q[0]), Length(q[2] - q[1]), Length(q[3] - q[2]), Length(q[0] - q[3])});
    return ZVPositiveDeviation(shortest, longest) <= kMaxRatio &&
           ZVPositiveDeviation(Length(q[2] - q[0]), Length(q[3] - q[1])) <= kMaxRatio;
}

// Blur rounds a finder's corners, so that they are measured `inset` modules inside its outline.
TransformationMatrix InsetTransform(const ZVQuad& corners, float inset) {
    return quadrilateralToQuadrilateral(ModuleSquare(inset, kFinderModules - inset), corners);
}

struct FormatAndInset {
    QRMicroFormat format;
    float inset = 0;
};

// The first format that any inset reads, with the middle of the insets that agree on it.
std::optional<FormatAndInset> GetFormatMicroQR(const Ink& ink, const ZVQuad& corners) {
    // From a tenth of a module outside the outline to 0.4 inside it.
    constexpr float kInsetStep = 0.02f;
    constexpr int kFirstStep = -5;
    constexpr int kLastStep = 20;
    std::optional<FormatAndInset> first;
    float lastInset = 0;
    for (int step = kFirstStep; step <= kLastStep; ++step) {
        const float inset = step * kInsetStep;
        const auto format = SampleAndSelectFormatMicroQR(ink, InsetTransform(corners, inset));
        if (!format) continue;
        if (!first) first = {*format, inset};
        if (format->data == first->format.data) lastInset = inset;
    }
    if (first) first->inset = (first->inset + lastInset) / 2;
    return first;
}

// The centres of the timing modules on one edge of the symbol, from the finder's separator on; empty when they are not
// found. The line towards `end` fans from inside the symbol to outside, and the outermost that fits best is taken.
std::vector<ZVPoint> TrackTimingPattern(const Ink& ink, ZVPoint start, ZVPoint end, float outwards, int dimension) {
    constexpr int kHalfFan = 5;
    constexpr float kAngleStep = 0.02f;
    constexpr float kWalkStep = 0.25f;
    const size_t count = dimension - kFinderModules;
    std::vector<ZVPoint> best;
    for (int i = -kHalfFan; i <= kHalfFan; ++i) {
        const ZVPoint line = Direction(AngleOf(end - start) + outwards * i * kAngleStep) * Length(end - start);
        auto points = ZVCommon2D::GetTrackingPointsUniversal(ink.image, start, start + line, kWalkStep, dimension - 5,
                                                             ink.threshold);
        if (points.size() >= count && (best.empty() || points.size() <= best.size())) best = std::move(points);
    }
    if (!best.empty()) best.resize(count);
    return best;
}

bool ZVIsLineOfSameColor(const Ink& ink, ZVPoint start, ZVPoint direction, float length) {
    constexpr float kTolerance = 0.05f;
    const int samples = Truncate(length);
    int inked = 0;
    for (int i = 0; i < samples; ++i) inked += ink.At(start + direction * i);
    return samples > 0 && std::min(inked, samples - inked) <= kTolerance * length;
}

struct Ray {
    ZVPoint start;
    ZVPoint direction;
};

// The side of the symbol that starts beyond the end of one timing pattern and runs about parallel to the other: the
// first ray, fanning from inside the symbol to outside, that stays in the quiet zone.
std::optional<Ray> FindFarEdge(const Ink& ink, std::span<const ZVPoint> beyond, std::span<const ZVPoint> parallel,
                               float outwards) {
    constexpr int kHalfFan = 30;
    constexpr float kAngleStep = 0.01f;
    const ZVPoint start = 2 * beyond.back() - beyond[beyond.size() - 2];
    const ZVPoint timing = parallel.back() - parallel.front();
    const float length = Length(timing) * (parallel.size() + kFinderModules) / parallel.size();
    for (int i = -kHalfFan; i <= kHalfFan; ++i) {
        const ZVPoint direction = Direction(AngleOf(timing) + outwards * i * kAngleStep);
        if (ZVIsLineOfSameColor(ink, start, direction, length)) return Ray{start, direction};
    }
    return std::nullopt;
}

std::optional<ZVPoint> FindFarCorner(const Ink& ink, std::span<const ZVPoint> columns, std::span<const ZVPoint> rows) {
    if (columns.empty() || rows.empty()) return std::nullopt;
    const auto bottom = FindFarEdge(ink, rows, columns, 1);
    const auto right = FindFarEdge(ink, columns, rows, -1);
    if (!bottom || !right) return std::nullopt;
    return ZVLineIntersection(bottom->start, bottom->start + bottom->direction, right->start,
                              right->start + right->direction);
}

// Columns and rows beyond the finder are sampled in line with their timing modules, where those are given.
SampledSymbol QRsampleGridMicro(const ZVImage& image, const Version& version, const TransformationMatrix& toImage,
                                std::span<const ZVPoint> columns, std::span<const ZVPoint> rows) {
    const int dimension = version.Dimension();
    const TransformationMatrix toModules = inverseMatix(toImage);
    const auto lineOf = [&](int index, std::span<const ZVPoint> timing, float ZVPoint::*axis) {
        const bool isMeasured = !timing.empty() && index >= kFinderModules && index < dimension;
        return isMeasured ? toModules(timing[index - kFinderModules]).*axis : index + 0.5f;
    };
    ModuleGrid grid(dimension + 1, dimension + 1);
    for (int y = 0; y <= dimension; ++y)
        for (int x = 0; x <= dimension; ++x)
            grid(x, y) =
                SampleGrey(image, toImage(ZVPoint{lineOf(x, columns, &ZVPoint::x), lineOf(y, rows, &ZVPoint::y)}));
    return {version, std::move(grid), toImage(ModuleSquare(0, dimension))};
}

// The grid through the far corner, and then the one that the finder and the timing patterns alone give: an edge row
// or column whose outer half holds little ink lets the edge's ray slant into it, which puts the corner a module off.
std::vector<SampledSymbol> TrackAndSample(const Ink& ink, const Version& version, const ZVQuad& finderCorners,
                                          float inset) {
    constexpr float kEdge = 0.1f;  // how far inside the symbol the outermost line that sees its modules runs
    const int dimension = version.Dimension();
    const float size = dimension;
    const TransformationMatrix byFinder = InsetTransform(finderCorners, inset);
    const ZVPoint start = byFinder(ModuleCenter(0, 0));
    const auto columns = TrackTimingPattern(ink, start, byFinder(ZVPoint{size + 2, 0.5f}), -1, dimension);
    const auto rows =
        columns.empty() ? columns : TrackTimingPattern(ink, start, byFinder(ZVPoint{0.5f, size + 2}), 1, dimension);
    std::vector<SampledSymbol> grids;
    const auto add = [&](const TransformationMatrix& toImage) {
        SampledSymbol grid = QRsampleGridMicro(ink.image, version, toImage, columns, rows);
        if (IsRoughlySquare(grid.corners)) grids.push_back(std::move(grid));
    };
    if (const auto farCorner = FindFarCorner(ink, columns, rows)) {
        const TransformationMatrix byCorners =
            quadrilateralToQuadrilateral({{kEdge, kEdge}, {size - 0.5f, kEdge}, {size, size}, {kEdge, size - 0.5f}},
                                         {finderCorners[0], columns.back(), *farCorner, rows.back()});
        add(byCorners);
    }
    add(byFinder);
    return grids;
}

}  // namespace

std::optional<QRMicroFormat> SampleAndSelectFormatMicroQR(const Ink& ink, const TransformationMatrix& toImage) {
    std::array<std::array<uint32_t, 4>, 2> words{};  // as read, then mirrored
    for (int orientation = 0; orientation < 4; ++orientation) {
        for (int bit = 0; bit < kFormatBits; ++bit) {
            if (!ink.At(toImage(FormatModule(bit, orientation)))) continue;
            words[0][orientation] |= 1U << (kFormatBits - 1 - bit);
            words[1][orientation] |= 1U << bit;
        }
    }
    // With eight words to choose from, allowing more than one wrong bit would find formats everywhere.
    int leastDistance = 2;
    std::optional<QRMicroFormat> best;
    for (const auto& reading : words) {
        for (int orientation = 0; orientation < 4; ++orientation) {
            const FormatMatch match = NearestFormat(reading[orientation], true);
            if (match.distance >= leastDistance) continue;
            leastDistance = match.distance;
            best = {match.data, orientation};
        }
    }
    return best;
}

SampledSymbol SampleGridMicroQR(const ZVImage& image, const Version& version, const TransformationMatrix& toImage) {
    return QRsampleGridMicro(image, version, toImage, {}, {});
}

std::vector<SampledSymbol> DetectMicroFromFinder(const ZVImage& image, const ZVFinder& finder) {
    const Ink ink{image, finder.threshold, !finder.darkCenter};
    auto corners = CalculateFinderCorners(image, finder);
    if (!corners || !IsRoughlySquare(*corners)) return {};
    const auto found = GetFormatMicroQR(ink, *corners);
    if (!found) return {};
    std::rotate(corners->begin(), corners->begin() + found->format.orientation, corners->end());
    return TrackAndSample(ink, MicroVersionOfFormat(found->format.data), *corners, found->inset);
}

}  // namespace NSZentrova::qr
