// How round a dot is, measured between pixels.
#include <algorithm>
#include <array>
#include <numeric>

#include "foundation/geometry.h"
#include "matrix/dots/dots_detector.h"

namespace NSZentrova {
namespace {

// Walks from inside a dot to its edge.
class DotGauge {
public:
    // The gauge keeps references to the image and the dot, so both must outlive it. Of the dot it
    // reads only the colour and the threshold; start points and expected lengths come with each
    // call.
    DotGauge(const DotsDetectorConfig& config, const ZVImage& image, const ZVDot& dot, float step)
        : image_(image), dot_(dot), maxDotSize_(config.maxDotSize), step_(step) {}

    // The distance to the edge, when it is within a factor of two of the expected one.
    std::optional<float> Radius(ZVPoint from, ZVPoint direction, float expected) const {
        const float longest = Longest(expected);
        const auto radius = HasRoom(from, longest) ? Walk(from, direction, longest) : std::nullopt;
        // An empty radius compares less than any number, so a walk that found no edge fails here
        // too. The upper limit was already kept by the walk: with 4 expected and a maxDotSize of
        // 16, radii from 2 to 8 pass.
        return radius >= expected / 2 ? radius : std::nullopt;
    }

    // The same for the chord through a point, which moves to the chord's middle.
    std::optional<float> GetLineSize(ZVPoint& point, ZVPoint direction, float expected) const {
        const float longest = Longest(expected);
        const auto ahead = HasRoom(point, longest) ? Walk(point, direction, longest) : std::nullopt;
        // The second walk gets what the first left of the longest chord: with 10 allowed and 4
        // used ahead, 6 remain behind.
        const auto behind = ahead ? Walk(point, -direction, longest - *ahead) : std::nullopt;
        if (!behind) return std::nullopt;
        // The point moves even when the length is refused below. With 4 ahead and 2 behind it goes
        // 1 forward, which leaves 3 on either side.
        point += direction * ((*ahead - *behind) / 2);
        const float length = *ahead + *behind;
        return length > expected / 2 && length < 2 * expected ? std::optional(length) : std::nullopt;
    }

private:
    float Longest(float expected) const { return std::min(2 * expected, maxDotSize_); }

    bool HasRoom(ZVPoint p, float reach) const {
        // Walk has no bounds test of its own and samples one step beyond its reach. The margin of
        // one pixel keeps that sample inside the image while the step is at most 1.
        return p.x - reach >= 1 && p.y - reach >= 1 && p.x + reach <= image_.width - 2 &&
               p.y + reach <= image_.height - 2;
    }

    bool IsOutside(ZVPoint p) const {
        constexpr float kNoise = 3;  // greys this close to the threshold do not end a dot
        const float aboveThreshold = Bilinear(image_, p) - dot_.threshold;
        // At a threshold of 100 a dark dot ends at a grey of 103 and a light one at 97.
        return (dot_.dark ? aboveThreshold : -aboveThreshold) >= kNoise;
    }

    std::optional<float> Walk(ZVPoint from, ZVPoint direction, float longest) const {
        // The result is the last step still inside: with steps of 0.5 and the first outside sample
        // at 3.5 it is 3. The starting point itself is not tested.
        for (int steps = 0; steps * step_ <= longest; ++steps)
            if (IsOutside(from + direction * ((steps + 1) * step_))) return steps * step_;
        return std::nullopt;
    }

    const ZVImage& image_;
    const ZVDot& dot_;
    float maxDotSize_;
    float step_;
};

// 1 when the edge was found equally far away in every direction.
float Roundness(std::span<float> radii, int directionCount) {
    constexpr float kMostElongation = 2;
    // Without this the index size() - 1 would wrap round.
    if (radii.empty()) return 0;
    std::ranges::sort(radii);
    const size_t outliers = radii.size() > 1 ? 1 : 0;  // tolerated at either end
    // One stray radius at either end escapes this test but still counts in the spread. With two
    // radii the indices are 1 and 0, with one both are 0, so they stay in range.
    if (ZVPositiveDeviation(radii[outliers], radii[radii.size() - 1 - outliers]) > kMostElongation) return 0;
    const auto count = static_cast<float>(radii.size());
    const float mean = std::accumulate(radii.begin(), radii.end(), 0.f) / count;
    float spread = 0;
    for (const float radius : radii) spread += ZVPositiveDeviation(radius, mean);
    // Missing directions lower the first term and uneven radii raise the last. With 14 of 16 radii
    // and a mean deviation of 1.05 this gives 0.875 + 1 - 1.05 = 0.825. The result can fall below
    // 0, which GetDotQuality treats as no dot.
    return count / directionCount + 1 - spread / count;
}

float RadialQuality(const DotsDetectorConfig& config, const DotGauge& gauge, const ZVDot& dot) {
    // The array of radii has kMaxDirections elements, and the angle below is divided by this
    // count.
    const int directionCount = std::clamp(config.directionCount, 1, DotsDetectorConfig::kMaxDirections);
    const ZVPoint turn = Direction(2 * kPi / directionCount);
    // With a minQuality of 0.7 and 16 directions, 4.8 rounds to 5: five misses are tolerated and
    // the sixth ends the measurement.
    int missesLeft = Round((1 - config.minQuality) * directionCount);
    std::array<float, DotsDetectorConfig::kMaxDirections> radii;
    size_t found = 0;
    ZVPoint direction{1, 0};
    for (int i = 0; i < directionCount; ++i) {
        if (const auto radius = gauge.Radius(dot.centre, direction, dot.size / 2))
            radii[found++] = *radius;
        else if (--missesLeft < 0)
            return 0;
        // Turns the direction by one more step with the sine and cosine computed once above.
        direction = direction * turn.x + Perpendicular(direction) * turn.y;
    }
    return Roundness(std::span(radii).first(found), directionCount);
}

std::optional<ZVDot> BestOverThresholds(const DotsDetectorConfig& config, const ZVImage& image, ZVDot expected,
                                        std::span<const int> thresholds, float step) {
    std::optional<ZVDot> best;
    for (const int threshold : thresholds) {
        if (threshold < config.minThreshold || threshold > config.maxThreshold) continue;
        expected.threshold = threshold;
        const auto dot = DotsDetector::GetDotQuality(config, image, expected, step);
        // On equal quality the earlier threshold wins, so the order of the list matters.
        if (dot && (!best || dot->quality > best->quality)) best = dot;
    }
    if (best) best->size = expected.size;
    return best;
}

}  // namespace

std::optional<ZVDot> DotsDetector::GetDotQuality(const DotsDetectorConfig& config, const ZVImage& image,
                                                 const ZVDot& expected, float step) {
    const float grey = Bilinear(image, expected.centre);
    // A cheap test before any walking: a centre on the wrong side of the threshold cannot lie in
    // the dot.
    if (expected.dark ? grey > expected.threshold : grey < expected.threshold) return std::nullopt;

    const DotGauge gauge(config, image, expected, step);
    ZVDot dot = expected;
    const auto width = gauge.GetLineSize(dot.centre, {1, 0}, expected.size);
    // The order matters: the first chord has moved the centre to its middle, so this one runs
    // close to the dot's vertical diameter even when the expected centre was off to one side.
    const auto height = width ? gauge.GetLineSize(dot.centre, {0, 1}, expected.size) : std::nullopt;
    if (!height) return std::nullopt;
    dot.size = (*width + *height) / 2;
    dot.quality = RadialQuality(config, gauge, dot);
    return dot.quality > 0 ? std::optional(dot) : std::nullopt;
}

std::optional<ZVDot> DotsDetector::GetDotQualityT(const DotsDetectorConfig& config, const ZVImage& image,
                                                  const ZVDot& expected, std::span<const int> thresholds, float step,
                                                  float shiftRadius) {
    constexpr float kSlightShift = 0.3f;  // is not worth trying in every direction
    constexpr float kDiagonal = std::numbers::sqrt2_v<float> / 2;
    static constexpr std::array<ZVPoint, 8> kCompass{{{0, 1},
                                                      {kDiagonal, kDiagonal},
                                                      {1, 0},
                                                      {kDiagonal, -kDiagonal},
                                                      {0, -1},
                                                      {-kDiagonal, -kDiagonal},
                                                      {-1, 0},
                                                      {-kDiagonal, kDiagonal}}};
    if (auto dot = BestOverThresholds(config, image, expected, thresholds, step); dot || shiftRadius <= 0) return dot;
    ZVDot shifted = expected;
    // A shift of 0.3 or less is tried in the first direction only, a larger one in all eight.
    for (const ZVPoint direction : std::span(kCompass).first(shiftRadius > kSlightShift ? kCompass.size() : 1)) {
        shifted.centre = expected.centre + direction * shiftRadius;
        // The first shifted point that yields a dot ends the search, even if a later one would
        // grade better.
        if (auto dot = BestOverThresholds(config, image, shifted, thresholds, step)) return dot;
    }
    return std::nullopt;
}

}  // namespace NSZentrova
