// The lattice of a dotted area, from the two strongest peaks of its amplitude spectrum.
#pragma once

#include <span>

#include "foundation/image.h"
#include "foundation/region.h"

namespace NSZentrova {

// The two directions of a dot lattice. "1" is the stronger peak and "2" the other one.
struct ZVDotsInfo {
    // Directions atan2(fy, fx) of the peaks' frequency vectors, radians in [-pi/2, pi/2]. The rows of dots that a
    // peak stands for run across its direction.
    float angle1 = 0;
    float angle2 = 0;
    float strength1 = 0;
    float strength2 = 0;
    float angleDifference = 0;  // of the two directions, radians in [0, pi/2]
    float period1 = 0;          // pixels from one row of dots to the next
    float period2 = 0;
    bool valid = false;  // otherwise every other field is 0
};

// Windows are square, of a side from 8 to kLargestWindow pixels.
inline constexpr int kLargestWindow = 128;

// Builds the transforms of every window size once for the process; later calls return at once. Making a
// configuration calls it, so that no decode pays for it; the analyses below call it too.
void ZVFFTInitTables();

// The power spectrum of the window of `size` at `corner` in a grey image, in which it must lie. Zero frequency is at
// (h, h), h = size / 2; the power of horizontal frequency fx, 0 to h - 1, and vertical frequency fy, -(h - 1) to h,
// is at column h - fx and row h - fy of `out`, which holds size x size values row after row; the rest is 0.
void ZVFFTGetAmplitudes(const ZVImage& image, ZVPointInt corner, int size, std::span<float> out);

// Finds the peaks in a spectrum laid out as above, which it changes. `axisWeight` scales the values on the axes, where
// the edges of an upright picture put their power.
ZVDotsInfo ZVFFTGetDotsInfo(std::span<float> spectrum, int size, float axisWeight);
// The same for the window of `size` centred on `centre`; not valid when it does not lie in the image.
ZVDotsInfo ZVFFTGetDotsInfo(const ZVImage& image, ZVPointInt centre, int size, float axisWeight);

// Analyses the middle of a region. When it is large enough to analyse, its angle becomes the first lattice
// direction (0 when none was found).
ZVDotsInfo ZVGetRegionDotsInfo(ZVRegion& region, const ZVImage& image);

}  // namespace NSZentrova
