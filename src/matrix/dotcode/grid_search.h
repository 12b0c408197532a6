// Grows the grid of a DotCode symbol from one dot and the lattice of the dots around it.
#pragma once

#include <optional>
#include <span>

#include "foundation/deadline.h"
#include "matrix/dotcode/dot_grid.h"
#include "matrix/dots/dots_info.h"

namespace NSZentrova::dotcode {

// Dots are measured where the grid predicts them. The seed lies at kGridCentre.
class GridSearch {
public:
    // Borrows both; the grid is rewritten by every Search.
    GridSearch(const ZVImage& image, DotGrid& grid, int directionCount, Deadline deadline = {});

    // True when a grid large enough for a symbol was built from the seed and the steps to its diagonal neighbours;
    // false once the deadline has passed, for the grid may be unfinished.
    bool Search(const ZVDot& seed, std::pair<ZVPoint, ZVPoint> steps);

    // Explores the grid lines through a cell, recursing from the dots it finds while depth < maxDepth. With
    // `alongAxes` it also looks two columns and two rows away. Returns the number of cells it marked.
    int SearchSegment(const GridCell& origin, ZVPointInt cell, int steps, int depth, bool alongAxes, int maxDepth);

    // The mean steps between the neighbouring dots of a rectangle, also written into its examined cells; none when
    // there are too few pairs.
    std::optional<std::pair<ZVPoint, ZVPoint>> GetAverageDeltas(const CellRect& rect);

private:
    struct Counts {
        int good = 0;
        int empty = 0;
        int Examined() const { return good + empty; }
    };
    Counts CountInBounds() const;
    // The stages of a search. Probe and Grow are false when the dots found cannot be a symbol's.
    bool Probe(const GridCell& start);
    bool Grow();
    int Refine(int steps);
    void FillInGaps();
    int FillIn(const CellRect& boundary, int distance);
    std::array<int, 3> ThresholdsAround(int threshold) const;

    const ZVImage& image_;
    DotGrid& grid_;
    DotsDetectorConfig config_;
    Deadline deadline_;
};

// The steps to the diagonal neighbours that a lattice's peaks stand for.
std::pair<ZVPoint, ZVPoint> LatticeSteps(const ZVDotsInfo& lattice);
// Those steps, or the diagonals of the square they span when none of the dots has a neighbour one step away.
std::pair<ZVPoint, ZVPoint> DiagonalSteps(std::span<const ZVDot> dots, std::pair<ZVPoint, ZVPoint> steps);

// Both steps at least 2 pixels long and of lengths within 30 % of each other.
bool AreDeltasValid(ZVPoint d1, ZVPoint d2);
// The angle between two undirected lines, in [0, pi/2].
float DeltasAngleDifference(ZVPoint d1, ZVPoint d2);
// The smallest Chebyshev distance from a cell to a good one within `radius`, kNoGoodDot when there is none.
inline constexpr int kNoGoodDot = 9999;
int GetClosestGoodDotDistance(const DotGrid& grid, ZVPointInt cell, int radius);

}  // namespace NSZentrova::dotcode
