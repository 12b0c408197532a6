// A vector kernel that tells, for every run of a row, whether the runs around it have the proportions of a finder.
#pragma once

#include <span>

namespace NSZentrova::ZVImageProcessing_SW_SIMD {

// Windows of runs around a central one. Run i lies between edges[i] and edges[i + 1]; a pair is two neighbouring runs,
// and it counts as k modules when its width, in modules of the window, is k to the nearest whole number, halves up.
enum RunWindow : unsigned {
    kSquareCentre = 1,         // 5 runs over 7 modules: the outer pairs 2, the inner ones 3 to 5
    kSevenRings = 2,           // 7 runs over 7 modules: every pair 2
    kNineRingsFreeCentre = 4,  // 9 runs over 9 modules: the pairs without the centre 2, the centre up to 2.5 modules
    kElevenRings = 8,          // 11 runs over 11 modules: every pair 2
};

// Writes, in order, each central run from `first` to `last` around which one of the `windows` matches, and returns
// how many. The first that matches, in the order above but with the nine runs before the seven, must have modules of
// at least `leastHalfPixels` halves of a pixel. Every window must fit around every run from `first` to `last`, and
// `centres` has room for all of them.
int FindWindowCentres(std::span<const int> edges, int first, int last, unsigned windows, int leastHalfPixels,
                      int* centres);

}  // namespace NSZentrova::ZVImageProcessing_SW_SIMD
