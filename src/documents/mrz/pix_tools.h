// Small operations on Leptonica's grey images and on character boxes, for looking into a zone's preparation by hand.
// Each reports a refused input on standard error and answers null, -1 or nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/mrz/pix.h"
#include "foundation/point.h"

namespace NSZentrova {

// Histograms and other runs of numbers.

// The mean over the 2 * reach + 1 bins round each bin, of those that exist; all NaN for a negative reach.
std::vector<float> smoothHistogram(std::span<const float> bins, int reach);
// The first of the largest values from lo to hi; 0 when none is positive or hi < lo, -1 for no values.
int findDominantColorInRange(std::span<const float> bins, int lo, int hi);

// Grey images.

// The centre: width x widthShare by height x heightShare, truncated. The shares lie in (0, 1].
PixPtr pixCropByScale(Pix* pix, float widthShare, float heightShare);
// 256 bins of the centre.
std::vector<float> getCroppedHistogram(Pix* pix, float widthShare, float heightShare);
// The share of the central 0.8 by 0.95 that is darker than the threshold; -1 when it cannot be measured.
float calculateBlackPixelRatio(Pix* pix, int threshold);
// Every pixel above the value turned white.
PixPtr pixSetPixelsAboveValue(Pix* pix, int value);
// The overlay blended into a copy of the base with its top left corner at (x, y): multiplied where the base is
// darker than mid grey, screened where it is lighter.
PixPtr pixOverlayBlend(Pix* base, Pix* overlay, int x, int y);
// Each pixel half way towards the other image's.
PixPtr pixEqualizeUsingBlur(Pix* pix, Pix* blurred);
PixPtr resizePixToHeight(Pix* pix, int height);
// dx and dy more on each side, the new border `grey`.
PixPtr ExpandGrayscalePIX(Pix* pix, int dx, int dy, int grey);
// Turned by the angle of the quad's first side, and cut to where the quad then lies.
PixPtr straightenRotatedRectangle(Pix* pix, const ZVQuad* quad);
// Row by row, no header. False when the file cannot be written.
bool writeRawBytes(Pix* pix, const std::string& path);
// Top to bottom, left aligned, with a black row between each two.
ZVImage ZVImageFromPIXVector(std::span<Pix* const> pixes);

// Raw pixels, in place. `stride` is the bytes of a row.
void RotateImage180(uint8_t* pixels, int width, int height, int channels, int stride);

// Character boxes.

// The smallest distance between a corner of one and a corner of the other.
float GapBetweenTwoBoxes(const ZVRectInt& a, const ZVRectInt& b);
// Of the boxes sorted by x: the smallest gap from box `self` to those before it (side 1) or after it (side -1); the
// largest float when there are none or the side is neither.
float GapBetweenBoxes(std::span<const ZVRectInt> boxes, int self, int side);
// No other box ends within `gap` pixels of the box's opposite end.
bool isBoxIsolated(const ZVRectInt& box, std::span<const ZVRectInt> boxes, int self, int gap);
// Sized like a character: at least 4 by 4, at most 1.5 times the mean width and height, and 0.5 to 2.5 times the
// mean area.
bool IsBoxSizeGood(const ZVRectInt& box, float meanWidth, float meanHeight, float meanArea);

// -1 when the text has more than one '>' and more '>' than '<', which a zone read upside down has; 1 for the same
// of '<'; else 0.
int ZVBracketsDirection(std::string_view text);

}  // namespace NSZentrova
