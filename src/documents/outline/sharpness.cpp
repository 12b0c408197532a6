/*
 * Scores how sharp a picture is from its gradient images. One histogram of the picture, less its
 * border, sets the levels at which a pixel counts as strong or as an edge, and the tiles are all
 * measured against these shared levels. A tile's energy, however, comes from its own strongest
 * pixels. That energy is scaled down when the edges favour one direction and up when their density
 * is that of print, and the result is a mean weighted by edge density.
 */
#include "documents/outline/sharpness.h"

#include <algorithm>
#include <numeric>

#include "imaging/kernels/kernels.h"

namespace NSZentrova::DocumentDetection {
namespace {

constexpr int kBorder = 1;
constexpr int kTileSide = 32;
constexpr float kStrongestShare = 0.1f;
constexpr float kMagnitudeUnit = 0.2f;  // a magnitude byte is this share of the gradient

// Densities: the share of a tile's pixels that lie on edges.
constexpr float kBlankDensity = 0.03f;
constexpr float kSparseDensity = 0.1f;
constexpr float kFullWeightDensity = 0.25f;

using Histogram = std::array<int, 256>;

Histogram HistogramOf(const ZVImage& image, ZVRectInt area) {
    Histogram histogram{};
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) ++histogram[image.At(x, y)];
    return histogram;
}

int CountFrom(const Histogram& histogram, int level) {
    return std::accumulate(histogram.begin() + level, histogram.end(), 0);
}

// The highest level that the strongest share of the pixels reaches.
int StrongLevel(const Histogram& histogram) {
    // Asking for at least one pixel makes the walk stop at a level that has pixels, even in a tile
    // of fewer than ten. With 1000 pixels, 60 of them at 255 and 50 at 254, the 100 wanted are
    // reached at 254.
    int missing = std::max(1, Truncate(CountFrom(histogram, 0) * kStrongestShare));
    int level = 255;
    while (level > 0 && (missing -= histogram[level]) > 0) --level;
    return level;
}

float StrongEnergy(const Histogram& histogram) {
    const int first = StrongLevel(histogram);
    float energy = 0;
    for (int level = first; level < 256; ++level) energy += static_cast<float>(histogram[level]) * level * level;
    // Dividing by the unit twice undoes the byte scale of a squared value: a byte of 100 stands
    // for a gradient of 500 and adds 250000.
    return energy / (CountFrom(histogram, first) * kMagnitudeUnit * kMagnitudeUnit);
}

// The largest share of the tile's strong edges that lies in three neighbouring directions.
float Dominance(const ZVImage& magnitudes, const ZVImage& angles, ZVRectInt tile, int strongLevel) {
    constexpr int kTooFewEdges = 10;
    std::array<int, kAngleBins> counts{};
    for (int y = tile.y; y < tile.y + tile.height; ++y)
        for (int x = tile.x; x < tile.x + tile.width; ++x)
            if (magnitudes.At(x, y) > strongLevel && angles.At(x, y) < kAngleBins) ++counts[angles.At(x, y)];
    const int total = std::accumulate(counts.begin(), counts.end(), 0);
    int largest = 0;
    // The bins form a circle, so the last one neighbours the first.
    for (int bin = 0; bin < kAngleBins; ++bin)
        largest = std::max(largest, counts[bin] + counts[(bin + 1) % kAngleBins] + counts[(bin + 2) % kAngleBins]);
    // With ten strong edges or fewer a share means little, and 0 keeps ShakePenalty at 1.
    return total > kTooFewEdges ? static_cast<float>(largest) / total : 0;
}

// Edges that run one way more than these shares of them are taken for motion blur. Sparse tiles are allowed more.
constexpr float kToleratedDominance = 0.45f;
constexpr float kToleratedSparseDominance = 0.6f;
constexpr float kStrongestShakePenalty = 0.3f;

float ShakePenalty(float dominance, float density) {
    const float tolerated = density >= kSparseDensity ? kToleratedDominance : kToleratedSparseDominance;
    // In a dense tile the penalty sets in smoothly at 0.45; a dominance of 0.7 gives 0.5, and from
    // 0.8 on it stays at 0.3.
    return dominance > tolerated ? std::max(kStrongestShakePenalty, 1.9f - 2 * dominance) : 1;
}

// Print has this density, and says most about focus.
constexpr float kSparsestPrint = 0.05f;
constexpr float kDensestPrint = 0.2f;
constexpr float kPrintBonus = 1.1f;

float PrintBonus(float density) { return density > kSparsestPrint && density < kDensestPrint ? kPrintBonus : 1; }

}  // namespace

float TenengradTrimmedTopFastC(const ZVImage& magnitudes, const ZVImage& angles) {
    constexpr int kFaintestEdge = 10;
    const ZVRectInt area{kBorder, kBorder, magnitudes.width - 2 * kBorder, magnitudes.height - 2 * kBorder};
    if (area.Empty()) return 0;
    const int strongLevel = StrongLevel(HistogramOf(magnitudes, area));
    // A strong level of 90 makes edges of the pixels above 30. The lower bound keeps noise in a
    // faint picture from counting.
    const int edgeLevel = std::max(kFaintestEdge, strongLevel / 3);

    float sum = 0;
    float weights = 0;
    for (int y = 0; y < area.height; y += kTileSide) {
        for (int x = 0; x < area.width; x += kTileSide) {
            // Tiles at the right and bottom are cut to the area, and density is taken over their
            // real size.
            const ZVRectInt tile{area.x + x, area.y + y, std::min(kTileSide, area.width - x),
                                 std::min(kTileSide, area.height - y)};
            const Histogram histogram = HistogramOf(magnitudes, tile);
            const float density = static_cast<float>(CountFrom(histogram, edgeLevel + 1)) / (tile.width * tile.height);
            if (density <= kBlankDensity) continue;
            const float penalty = ShakePenalty(Dominance(magnitudes, angles, tile, strongLevel), density);
            // The cap keeps densely textured tiles from outweighing print.
            const float weight = std::min(density, kFullWeightDensity);
            sum += weight * StrongEnergy(histogram) * penalty * PrintBonus(density);
            weights += weight;
        }
    }
    return weights > 0 ? sum / weights : 0;
}

}  // namespace NSZentrova::DocumentDetection
