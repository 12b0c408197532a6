#include "imaging/images_set.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "imaging/filters.h"
#include "imaging/gpu/gpu_pipeline.h"
#include "imaging/kernels/cell_sums.h"
#include "imaging/kernels/kernels.h"

namespace NSZentrova {
namespace {

using namespace ZVImageProcessing_SW_SIMD;

constexpr float kLightingCutoff = 0.004f;

// Rows are whole vectors on the full-size level, and every level halves without a remainder.
constexpr int kColumnStep = 32;
constexpr int kRowStep = kPyramidScales.back();
// Whole vectors on every level, which is as far as padding goes.
constexpr int kMostPadding = 16 * kPyramidScales.back();

int LevelOf(int scale) { return std::countr_zero(static_cast<unsigned>(scale)); }

// The least padding with which, on every level that the region finder measures, the edges reach the content's last
// pixel but one, as on a frame that needs no padding, and the finder's cells lie in the image. Whole vectors on every
// level would give a frame of 272 pixels a side 384 x 384 pixels rather than 320 x 288.
ZVPointInt PaddedSize(ZVPointInt content) {
    const auto isMeasured = [&](int scale) {
        return scale == 1 || std::max(content.x, content.y) / scale >= kSmallestMeasuredLevel;
    };
    const auto pad = [&](int size, int step, auto lastWithEdges) {
        const auto covers = [&](int padded) {
            return std::ranges::all_of(kPyramidScales, [&](int scale) {
                const int level = size / scale;
                const int cells = (level + kCellSide - 1) / kCellSide * kCellSide;
                return !isMeasured(scale) || (lastWithEdges(padded / scale) >= level - 2 && padded / scale >= cells);
            });
        };
        const int most = (size + kMostPadding - 1) / kMostPadding * kMostPadding;
        int padded = (size + step - 1) / step * step;
        while (padded < most && !covers(padded)) padded += step;
        return padded;
    };
    return {pad(content.x, kColumnStep, LastEdgeColumn), pad(content.y, kRowStep, LastEdgeRow)};
}

void CopyPadded(const ZVImage& input, ZVRectInt area, ZVImage& grey) {
    const ZVPointInt size = PaddedSize({area.width, area.height});
    grey.Reset(size.x, size.y);
    ZVExpandImage(input, area, grey);
}

void CopyArea(const ZVImage& source, ZVImage& target, ZVRectInt area) {
    for (int y = area.y; y < area.y + area.height; ++y)
        std::copy_n(source.Row(y) + area.x, area.width, target.Row(y) + area.x);
}

// Turns bright marks into dark ones on the corrected image, whose background is mid-grey.
void FoldToDark(ZVImage& image, ZVRectInt area) {
    for (int y = area.y; y < area.y + area.height; ++y)
        for (uint8_t& grey : std::span(image.Row(y) + area.x, area.width))
            grey = std::max(0, 192 - 2 * std::abs(grey - 128));
}

}  // namespace

void ZVImagesSet::Load(const ZVImage& input, ZVRectInt area, Processor processor) {
    picture_ = {area.width, area.height};
    const bool onGpu = processor == Processor::kGpu && LoadOnGpu(input, area);
    for (Pyramid* pyramid : {&grey_, &corrected_})
        for (Slot& slot : *pyramid) slot.ready = onGpu;
    for (Pyramid& pyramid : morphed_)
        for (Slot& slot : pyramid) slot.ready = false;
    gradients_.fill(onGpu ? Gradients::kAll : Gradients::kNone);
    if (onGpu) return;

    CopyPadded(input, area, grey_[0].image);
    AutoLevels(grey_[0].image, kEnoughContrast);
    grey_[0].ready = true;
}

bool ZVImagesSet::LoadOnGpu(const ZVImage& input, ZVRectInt area) {
    CopyPadded(input, area, scratch_[0]);
    std::vector<LevelImages> levels;
    levels.reserve(kPyramidScales.size());
    for (std::size_t i = 0; i < kPyramidScales.size(); ++i)
        levels.push_back({grey_[i].image, corrected_[i].image, angles_[i], magnitudes_[i]});
    return PreprocessOnGpu(scratch_[0], levels);
}

const ZVImage& ZVImagesSet::Grey(int scale) {
    Slot& slot = grey_[LevelOf(scale)];
    if (!std::exchange(slot.ready, true)) ScaleDown2x(Grey(scale / 2), slot.image);
    return slot.image;
}

const ZVImage& ZVImagesSet::Corrected(int scale) {
    Slot& slot = corrected_[LevelOf(scale)];
    if (std::exchange(slot.ready, true)) return slot.image;
    if (scale > 1) {
        ScaleDown2x(Corrected(scale / 2), slot.image);
        return slot.image;
    }
    ZVImage& lighting = slot.image;
    ZVImageProcessing_SW::ApplyGausToImage(Grey(kLightingScale), scratch_[0], kLightingSigma / kLightingScale,
                                           kLightingCutoff * kLightingScale);
    ScaleUp2x(scratch_[0], scratch_[1]);
    ScaleUp2x(scratch_[1], scratch_[0]);
    ScaleUp2x(scratch_[0], lighting);
    IlluminationFix(Grey(), lighting, slot.image);
    return slot.image;
}

void ZVImagesSet::MakeGradients(int scale, Gradients wanted) {
    const int level = LevelOf(scale);
    Gradients& made = gradients_[level];
    if (made >= wanted) return;
    const GradientRows rows = made == Gradients::kEvenRows ? GradientRows::kOdd
                              : wanted == Gradients::kAll  ? GradientRows::kAll
                                                           : GradientRows::kEven;
    const ZVImage& grey = Grey(scale);
    CreateAnglesMagnitudesImages(grey, angles_[level], magnitudes_[level], rows, deadline);
    // Edges that the deadline cut short are made whole again should they be asked for under a later one.
    made = magnitudes_[level].height == grey.height ? wanted : Gradients::kNone;
}

const ZVImage& ZVImagesSet::Angles(int scale) {
    MakeGradients(scale, Gradients::kAll);
    return angles_[LevelOf(scale)];
}

const ZVImage& ZVImagesSet::Magnitudes(int scale) {
    MakeGradients(scale, Gradients::kAll);
    return magnitudes_[LevelOf(scale)];
}

const ZVImage& ZVImagesSet::EvenRowAngles(int scale) {
    MakeGradients(scale, Gradients::kEvenRows);
    return angles_[LevelOf(scale)];
}

const ZVImage& ZVImagesSet::EvenRowMagnitudes(int scale) {
    MakeGradients(scale, Gradients::kEvenRows);
    return magnitudes_[LevelOf(scale)];
}

const ZVImage& ZVImagesSet::Morphed(Morphology kind, int scale, const ZVRegion& region, int steps) {
    const ZVImage& source = Corrected(scale);
    Slot& slot = morphed_[static_cast<int>(kind)][LevelOf(scale)];
    ZVImage& morphed = slot.image;
    if (!std::exchange(slot.ready, true)) {
        morphed.ResetLike(source);
        std::ranges::copy(source.Bytes(), morphed.pixels);
    }

    const ZVRect box = ZVPointsToRectangle(region.ScaledDown(scale).corners);
    const ZVRectInt written = MorphologyArea(source, box);
    // The pixels written and those they are read from, once more from the source for this region.
    const ZVRectInt area = ClipToImage({written.x - 1, written.y - 1, written.width + 2, written.height + 2}, source);
    CopyArea(source, morphed, area);
    if (kind == Morphology::kCombined) FoldToDark(morphed, area);
    ZVImage& previous = scratch_[0];
    previous.ResetLike(source);
    for (int step = 0; step < steps; ++step) {
        CopyArea(morphed, previous, area);
        (kind == Morphology::kDilated ? DilateImage : ErodeImage)(previous, morphed, box);
    }
    return morphed;
}

}  // namespace NSZentrova
