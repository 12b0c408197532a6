// Vector kernels over one-byte images. One source serves every instruction set; the best is chosen at run time.
// They run on the calling thread and take no lock. A result image is resized as needed and keeps its storage.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "foundation/deadline.h"
#include "foundation/image.h"

namespace NSZentrova {

// An angle image holds the direction of each pixel's edge in bins of 5 degrees, counter-clockwise from the x axis
// with y up: level edges are bin 0 and upright ones bin 18.
inline constexpr int kAngleBins = 36;

// The span of greys from which a frame is no longer stretched.
inline constexpr uint8_t kEnoughContrast = 250;

namespace ZVImageProcessing_SW_SIMD {

// The mapping (grey - offset) * scale that stretches an image over the whole grey range.
struct Levels {
    float offset = 0;
    float scale = 1;
};

// Both leave an image alone when it is flat or its greys already span `threshold`. Only whole blocks of 128 pixels are
// measured.
Levels GetAutoLevelsData(const ZVImage& image, uint8_t threshold);
void AutoLevels(ZVImage& image, uint8_t threshold);

// Halves by averaging 2x2 pixels; an odd last column or row is ignored.
void ScaleDown2x(const ZVImage& source, ZVImage& half);
// Doubles by linear interpolation.
void ScaleUp2x(const ZVImage& source, ZVImage& doubled);

// The convolutions centre the kernel on its middle weight, repeat the border samples, and may work in place.
inline constexpr int kMaxShortKernel = 16;
// Filters a row with signed weights rounded to sixteenths. False, and nothing written, for a kernel that is not short.
bool ApplyKernelToBuffer1D_int(std::span<const uint8_t> in, std::span<uint8_t> out, std::span<const float> kernel);
// Filters rows and then columns with up to 255 non-negative weights rounded to 256ths.
void ApplyKernelToBuffer(const ZVImage& in, ZVImage& out, std::span<const float> kernel);

// Which of the computed rows a call fills: all, or every other one. The odd and the even rows make all between them.
enum class GradientRows { kAll, kOdd, kEven };

// Sobel edges. A magnitude is 0 for no edge, else 20 to 255; the angle is 0 where there is no edge. Whole blocks of 6
// rows and 16 columns are computed, starting one pixel in; everything else is 0. Rows that are left out keep what they
// held. Once the deadline has passed, no more rows are computed and the images end above the first that is not, so
// that nothing that keeps within them reads what they held before. Their size is then less than that of `grey`.
void CreateAnglesMagnitudesImages(const ZVImage& grey, ZVImage& angles, ZVImage& magnitudes,
                                  GradientRows rows = GradientRows::kAll, Deadline deadline = {});
// The last column and row of an image of this size that CreateAnglesMagnitudesImages computes.
constexpr int LastEdgeColumn(int width) { return std::min(width / 16 * 16, width - 2); }
constexpr int LastEdgeRow(int height) { return (height - 2) / 6 * 6; }

// image - blurred + 128: flat areas become mid-grey whatever the lighting. `fixed` may be `blurred`.
void IlluminationFix(const ZVImage& image, const ZVImage& blurred, ZVImage& fixed);

// The 3x3 maximum and minimum, written into another image of the same size over MorphologyArea; the other pixels keep
// what they had. The rectangle is in the pixels of the image, most often a region's bounding box.
void DilateImage(const ZVImage& source, ZVImage& destination, std::optional<ZVRect> rectangle = std::nullopt);
void ErodeImage(const ZVImage& source, ZVImage& destination, std::optional<ZVRect> rectangle = std::nullopt);
// The rows of the rectangle from the one after its top to two above its bottom, and in them the columns from the one
// after its left edge to the last but one of the image; without a rectangle, those of the whole image.
ZVRectInt MorphologyArea(const ZVImage& image, std::optional<ZVRect> rectangle);

}  // namespace ZVImageProcessing_SW_SIMD
}  // namespace NSZentrova
