// Every image that decoders read, derived from one frame.
#pragma once

#include <array>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "foundation/region.h"

namespace NSZentrova {

// The reductions of the pyramid levels. A position on a level times its scale is the position on the full-size image.
inline constexpr std::array kPyramidScales{1, 2, 4, 8};
// Levels smaller than this on their longer side are too coarse for the region finder.
inline constexpr int kSmallestMeasuredLevel = 40;

// Lighting is what remains of a frame after a blur of this many pixels, which is computed on a small level.
inline constexpr float kLightingSigma = 30;
inline constexpr int kLightingScale = 8;

enum class Processor { kCpu, kGpu };

enum class Morphology {
    kDilated,   // bright marks grow
    kEroded,    // dark marks grow
    kCombined,  // marks that stand out either way grow, as dark on light: dents lit from one side
};

// Each image is made when it is first asked for, so a frame pays only for what its decoders use. References stay valid
// until the next Load(), which reuses the storage. For one thread.
class ZVImagesSet {
public:
    Deadline deadline;

    // Starts over with a grey, auto-levelled copy of `area` of the input, padded so that edges are made up to its last
    // pixel but one on every level that the region finder measures. The GPU makes all four pyramids at once; where
    // there is none, the CPU stands in.
    void Load(const ZVImage& input, ZVRectInt area, Processor processor = Processor::kCpu);
    void Load(const ZVImage& input) { Load(input, {0, 0, input.width, input.height}); }

    // The pixels of a level that show the area, from its top left: beyond them the padding repeats its last ones.
    ZVPointInt PictureSize(int scale = 1) const {
        return {(picture_.x + scale - 1) / scale, (picture_.y + scale - 1) / scale};
    }

    const ZVImage& Grey(int scale = 1);
    // With slow changes of lighting removed: flat areas are 128.
    const ZVImage& Corrected(int scale = 1);
    // The edges of the grey image; see CreateAnglesMagnitudesImages. Cut short by the deadline, they end above the
    // first row not made, so a reader that keeps within them never sees an earlier frame's edges.
    const ZVImage& Angles(int scale = 1);
    const ZVImage& Magnitudes(int scale = 1);
    // The same with only the even rows made for certain, which is enough for sums over cells of even height and costs
    // about half as much.
    const ZVImage& EvenRowAngles(int scale);
    const ZVImage& EvenRowMagnitudes(int scale);
    // The corrected image after `steps` (1 to 4) passes of 3x3 morphology over the region and a margin. Elsewhere it
    // holds the corrected image or an earlier call's work. The region is in full-size pixels.
    const ZVImage& Morphed(Morphology kind, int scale, const ZVRegion& region, int steps = 1);

private:
    struct Slot {
        ZVImage image;
        bool ready = false;
    };
    using Pyramid = std::array<Slot, kPyramidScales.size()>;

    enum class Gradients { kNone, kEvenRows, kAll };

    bool LoadOnGpu(const ZVImage& input, ZVRectInt area);
    void MakeGradients(int scale, Gradients wanted);

    Pyramid grey_, corrected_;
    ZVPointInt picture_;  // the size of the area
    std::array<ZVImage, kPyramidScales.size()> angles_, magnitudes_;
    std::array<Gradients, kPyramidScales.size()> gradients_{};
    std::array<Pyramid, 3> morphed_;
    std::array<ZVImage, 2> scratch_;
};

}  // namespace NSZentrova
