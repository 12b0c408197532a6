// The edges of one pyramid level, summed over square cells.
#pragma once

#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "imaging/kernels/cell_sums.h"

namespace NSZentrova::regions {

// A magnitude-weighted histogram of edge directions, kept as the two harmonics that tell symbols apart: bars put all
// their weight at one direction modulo 180 degrees, a grid at one modulo 90. Unlike 36 bins, these add in a few
// instructions.
struct alignas(16) EdgeSums {
    float cos2 = 0;
    float sin2 = 0;
    float cos4 = 0;
    float sin4 = 0;
    float weight = 0;
    float pixels = 0;

    EdgeSums& operator+=(const EdgeSums& other) {
        cos2 += other.cos2;
        sin2 += other.sin2;
        cos4 += other.cos4;
        sin4 += other.sin4;
        weight += other.weight;
        pixels += other.pixels;
        return *this;
    }

    // The weight of the edges that share one direction, turned to twice that direction.
    ZVPoint BarHarmonic() const { return {cos2, sin2}; }
    // 1 when all edges are parallel, 0 when they have no preference.
    float BarCoherence() const { return weight > 0 ? Length(BarHarmonic()) / weight : 0; }
    // 1 when all edges are parallel or at right angles.
    float GridCoherence() const { return weight > 0 ? Length({cos4, sin4}) / weight : 0; }
    // Radians counter-clockwise with y up, like ZVRegion::angle.
    float BarAngle() const { return std::atan2(sin2, cos2) / 2; }
    float GridAngle() const { return std::atan2(sin4, cos4) / 4; }
};

// The unit vector on the image for an angle that has y up.
inline ZVPoint DirectionOnImage(float angle) { return Direction(-angle); }

// Cells are addressed by index. An empty ring surrounds them, so every busy cell has eight neighbours.
class EdgeCells {
public:
    static constexpr int kSide = ZVImageProcessing_SW_SIMD::kCellSide;

    // Covers the content of the two images, of which it reads only the even rows. Storage is reused. Stopped by the
    // deadline, it leaves no cell busy; begun after it, no cells at all.
    void Measure(const ZVImage& angles, const ZVImage& magnitudes, Deadline deadline = {});

    int Count() const { return columns_ * rows_; }
    const EdgeSums& operator[](int cell) const { return cells_[cell]; }
    // The cells with more edges than noise gives, in reading order.
    const std::vector<int>& Busy() const { return busy_; }
    // For each of Busy(), the sums over it and its neighbours.
    const std::vector<EdgeSums>& Surroundings() const { return surroundings_; }

    std::array<int, 8> NeighbourOffsets() const {
        return {-columns_ - 1, -columns_, -columns_ + 1, -1, 1, columns_ - 1, columns_, columns_ + 1};
    }
    ZVPoint Centre(int cell) const {
        return ToPoint({cell % columns_, cell / columns_}) * kSide - ZVPoint{kSide + 1, kSide + 1} / 2;
    }
    // The cells whose centres lie in a convex quadrilateral.
    void CellsInside(const ZVQuad& quad, std::vector<int>& inside) const;

private:
    int columns_ = 0;
    int rows_ = 0;
    std::vector<EdgeSums> cells_;  // as many as the largest level had: they are all written before they are read
    std::vector<int> busy_;
    std::vector<EdgeSums> surroundings_;
    std::vector<ZVImageProcessing_SW_SIMD::CellSums> band_;  // the sums of one row of cells, as they are made
};

}  // namespace NSZentrova::regions
