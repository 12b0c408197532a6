/*
 * Chooses four lines that enclose a card-shaped area. Segments are split by direction into two
 * families, and each family by position into two opposite groups. Every combination of one line
 * per group is turned into corners, checked against hard limits and scored, and the highest score
 * wins. Lengths, gaps and areas are in pixels of the edge image, so the segments must come from
 * that same image.
 */
#include "documents/outline/card_quad.h"

#include "foundation/geometry.h"

namespace NSZentrova::DocumentDetection {
namespace {

constexpr float kCardAspect = 1.58f;
// Bounds the search: four groups of ten give at most 10,000 combinations.
constexpr std::size_t kLinesPerSide = 10;

constexpr float kShortestLine = 0.1f;  // of the image's shorter side
constexpr float kSmallestArea = 0.1f;  // of the image
constexpr float kLargestAspectError = 0.1f;
constexpr float kLargestSkew = 30;  // degrees, summed over the corners

// A candidate's score.
constexpr float kBaseScore = 500;
constexpr float kAreaWeight = 100;
constexpr float kLengthWeight = 12.5f;
constexpr float kSupportWeight = 0.25f;
constexpr float kAspectPenalty = 400;
// A skew right at the limit of 30 degrees costs 100 points, which is 3.33 for each degree.
constexpr float kSkewPenalty = 100 / kLargestSkew;
constexpr float kGapPenalty = 0.5f;
// A candidate whose gap penalties eat up its whole score, down to -1 or less, is refused even when
// there is no other.
constexpr float kScoreToBeat = -1;

struct LineInfo {
    LineSeg segment;
    float length = 0;
    int support = 0;
    float quality = 0;
};

// In order round the card: side i runs from corner i to corner i + 1, and side 0 in the reference direction.
using Sides = std::array<const LineInfo*, 4>;

float DegreesBetween(const LineSeg& segment, float degrees) {
    return ZVMinAnglesDifferencePi(AngleOf(segment.b - segment.a), degrees * kRadiansPerDegree) / kRadiansPerDegree;
}

bool RunsAlongBorder(const LineSeg& segment, const ZVImage& edges) {
    constexpr float kTolerance = 10;
    constexpr int kBorder = 2;
    const ZVPoint middle = ZVMiddlePoint(segment.a, segment.b);
    // For a height of 480, a middle above row 2 or below row 477 counts as near. The directions
    // tested are those of the image's own axes, not of the card.
    const auto nearBorder = [](float position, int size) {
        return position < kBorder || position > size - 1 - kBorder;
    };
    return (DegreesBetween(segment, 0) <= kTolerance && nearBorder(middle.y, edges.height)) ||
           (DegreesBetween(segment, 90) <= kTolerance && nearBorder(middle.x, edges.width));
}

// The outermost lines of one direction on each side, best first.
std::array<std::vector<LineInfo>, 2> OppositeSides(std::span<const LineSeg> segments, const ZVImage& edges,
                                                   float degrees, float tolerance) {
    std::vector<LineInfo> lines;
    for (const LineSeg& segment : segments) {
        const float length = Length(segment.b - segment.a);
        const float deviation = DegreesBetween(segment, degrees);
        if (length < kShortestLine * std::min(edges.width, edges.height)) continue;
        if (deviation > tolerance || RunsAlongBorder(segment, edges)) continue;
        const int support = calculateLineSupport(segment, edges);
        // The last factor falls from 1 for an exact direction to 0 at the tolerance. With a
        // tolerance of 15, a line of length 100 and support 90 that is 3 degrees off gets 100 * 90
        // * 0.8 = 7200.
        lines.push_back({segment, length, support, length * support * (1 - deviation / tolerance)});
    }
    const ZVPoint normal = Perpendicular(Direction(WrapAngle(degrees, 180) * kRadiansPerDegree));
    // The sum of the ends projected on the normal is twice the middle's position, and the factor
    // of two doesn't change the order.
    std::ranges::sort(lines, {}, [&](const LineInfo& line) { return Dot(line.segment.a + line.segment.b, normal); });
    // With fewer than twenty lines the two groups overlap, so a line can be offered as both
    // opposite sides. Such a quad has no area and fails the area limit in Score.
    const auto count = static_cast<std::ptrdiff_t>(std::min(kLinesPerSide, lines.size()));
    std::array sides{std::vector(lines.begin(), lines.begin() + count), std::vector(lines.end() - count, lines.end())};
    for (auto& side : sides) std::ranges::sort(side, std::greater{}, &LineInfo::quality);
    return sides;
}

std::optional<ZVQuad> CornersOf(const Sides& sides) {
    ZVQuad corners;
    for (std::size_t i = 0; i < 4; ++i) {
        // (i + 3) % 4 is the side before i without going below zero: side 3 for corner 0. Corner i
        // is where that side meets side i, and one pair without an intersection drops the
        // candidate.
        const LineSeg& before = sides[(i + 3) % 4]->segment;
        const auto corner = ZVLineIntersection(before.a, before.b, sides[i]->segment.a, sides[i]->segment.b);
        if (!corner) return std::nullopt;
        corners[i] = *corner;
    }
    return corners;
}

// Relative to a card that lies either way.
float AspectError(const ZVQuad& quad, ZVPoint reference) {
    // Opposite sides are added, so perspective that shortens one of them partly evens out. Sides
    // of 316 by 200 give sums of 632 and 400, a ratio of 1.58 and no error. The limit of 0.1
    // admits ratios from about 1.42 to 1.74.
    const float along = std::abs(Dot(quad[1] - quad[0], reference)) + std::abs(Dot(quad[2] - quad[3], reference));
    const float across = std::abs(Cross(quad[3] - quad[0], reference)) + std::abs(Cross(quad[2] - quad[1], reference));
    return std::abs(ZVPositiveDeviation(along, across) - kCardAspect) / kCardAspect;
}

std::optional<float> Score(const ZVQuad& quad, const Sides& sides, const ZVImage& edges, ZVPoint reference) {
    const float area = ZVPolygonArea(quad) / (edges.width * edges.height);
    const float aspectError = AspectError(quad, reference);
    if (area < kSmallestArea || aspectError > kLargestAspectError) return std::nullopt;

    float skew = 0;
    float score = kBaseScore + kAreaWeight * area - kAspectPenalty * aspectError;
    for (std::size_t i = 0; i < 4; ++i) {
        const LineSeg& before = sides[(i + 3) % 4]->segment;
        const LineSeg& after = sides[i]->segment;
        // How far the corner lies from the nearest end of its two segments. It is zero when one of
        // them reaches the corner, and large when both lines had to be prolonged to meet.
        const float gap = std::min({Length(before.a - quad[i]), Length(before.b - quad[i]), Length(after.a - quad[i]),
                                    Length(after.b - quad[i])});
        // Corners of 85, 95, 85 and 95 degrees add up to a skew of 20, which passes the limit and
        // costs about 67 points.
        skew += std::abs(ZVCalculateAngle(quad[(i + 3) % 4], quad[i], quad[(i + 1) % 4]) / kRadiansPerDegree - 90);
        score += kLengthWeight * sides[i]->length / std::max(edges.width, edges.height) +
                 kSupportWeight * sides[i]->support - kGapPenalty * gap;
    }
    if (skew > kLargestSkew) return std::nullopt;
    return score - kSkewPenalty * skew;
}

}  // namespace

std::optional<ZVQuad> constructDocumentQuadAngled(std::span<const LineSeg> segments, const ZVImage& edges,
                                                  SideDirections directions) {
    const auto along = OppositeSides(segments, edges, directions.reference, directions.tolerance);
    const auto across = OppositeSides(segments, edges, directions.reference + 90, directions.tolerance);
    const ZVPoint reference = Direction(directions.reference * kRadiansPerDegree);

    std::optional<ZVQuad> best;
    float bestScore = kScoreToBeat;
    const auto consider = [&](const Sides& sides) {
        const auto quad = CornersOf(sides);
        const auto score = quad ? Score(*quad, sides, edges, reference) : std::nullopt;
        // Only a strictly better score replaces the best, so among equals the first combination
        // stays, and the groups offer their lines in descending quality.
        if (!score || *score <= bestScore) return;
        bestScore = *score;
        best = quad;
    };
    for (const LineInfo& top : along[0])
        for (const LineInfo& bottom : along[1])
            for (const LineInfo& start : across[0])
                for (const LineInfo& end : across[1]) consider({&top, &end, &bottom, &start});
    return best;
}

}  // namespace NSZentrova::DocumentDetection
