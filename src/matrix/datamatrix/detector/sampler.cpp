#include "matrix/datamatrix/detector/sampler.h"

#include <array>

namespace NSZentrova::datamatrix {
namespace {

// The middle of the shifts, within 1.2 modules, at which most of a solid side is ink; 0 when none shows half of it.
template <typename InkShare>
float BestShift(InkShare inkShareAt) {
    constexpr int kFarthestTenths = 12;
    constexpr float kLeastInkShare = 0.5f;
    float best = 0;
    float first = 0;
    float last = 0;
    for (int tenths = -kFarthestTenths; tenths < kFarthestTenths; ++tenths) {
        const float shift = tenths / 10.f;
        const float share = inkShareAt(shift);
        if (share > best) first = shift;
        if (share >= best) last = shift;
        best = std::max(best, share);
    }
    return best > kLeastInkShare ? (first + last) / 2 : 0;
}

// One data region with its frame. Each region moves the corner where its solid sides meet; its other three corners
// follow the regions above it and to its right, which have moved before.
class RegionSampler {
public:
    RegionSampler(const GridLines& lines, const Ink& ink, ZVRectInt modules, const ZVQuad& neighbourShifts)
        : lines_(lines), ink_(ink), modules_(modules) {
        const int right = modules.x + modules.width - 1;
        const int bottom = modules.y + modules.height - 1;
        const std::array<ZVPointInt, 4> corners{
            {{modules.x, modules.y + 1}, {right, modules.y + 1}, {right, bottom}, {modules.x, bottom}}};
        for (int k = 0; k < 4; ++k) {
            shifted_[k] = ToPoint(corners[k]) + neighbourShifts[k];
            unevenness_[k] = Measured(corners[k]) - ToPoint(corners[k]);
            pixels_[k] = lines.toImage(Measured(corners[k]));
        }
    }

    ZVPoint FindAnchorShift() const {
        const ZVPointInt anchor{modules_.x, modules_.y + modules_.height - 1};
        const float x = BestShift([&](float shift) { return InkShare({shift, 0}, anchor, {0, -1}, modules_.height); });
        const float y = BestShift([&](float shift) { return InkShare({x, shift}, anchor, {1, 0}, modules_.width); });
        return {x, y};
    }

    void Sample(ZVPoint anchorShift, ModuleGrid& bits) const {
        ZVQuad source = WithAnchorShift(anchorShift);
        for (int k = 0; k < 4; ++k) source[k] += unevenness_[k];
        const TransformationMatrix toImage = quadrilateralToQuadrilateral(source, pixels_);
        for (int y = modules_.y; y < modules_.y + modules_.height; ++y)
            for (int x = modules_.x; x < modules_.x + modules_.width; ++x)
                bits(x, y) = ink_.IsInk(SampleGrey(ink_.image, toImage(Measured({x, y}))));
    }

private:
    ZVPoint Measured(ZVPointInt module) const { return {lines_.columns[module.x], lines_.rows[module.y]}; }

    ZVQuad WithAnchorShift(ZVPoint shift) const { return {shifted_[0], shifted_[1], shifted_[2], shifted_[3] + shift}; }

    float InkShare(ZVPoint anchorShift, ZVPointInt first, ZVPointInt step, int count) const {
        const TransformationMatrix toImage = quadrilateralToQuadrilateral(WithAnchorShift(anchorShift), pixels_);
        int inked = 0;
        for (int i = 0; i < count; ++i) inked += ink_.IsInk(SampleGrey(ink_.image, toImage(ToPoint(first + step * i))));
        return static_cast<float>(inked) / count;
    }

    const GridLines& lines_;
    const Ink& ink_;
    ZVRectInt modules_;
    ZVQuad shifted_;     // the corner modules in the grid
    ZVQuad unevenness_;  // how far the clock sides put them from there
    ZVQuad pixels_;      // and in the image
};

}  // namespace

ModuleGrid SamplePlain(const SymbolOutline& outline, const TransformationMatrix& toImage, const Ink& ink) {
    ModuleGrid bits(outline.columns, outline.rows);
    for (int y = 0; y < outline.rows; ++y)
        for (int x = 0; x < outline.columns; ++x)
            bits(x, y) = ink.IsInk(SampleGrey(ink.image, toImage(ToPoint({x, y}))));
    return bits;
}

ModuleGrid SampleRegions(const SymbolOutline& outline, const GridLines& lines, const Ink& ink) {
    constexpr int kMostRegionsPerSide = 6;
    const bool mirrored = outline.columns < outline.rows;
    const int width = 2 + (mirrored ? outline.version->regionRows : outline.version->regionColumns);
    const int height = 2 + (mirrored ? outline.version->regionColumns : outline.version->regionRows);

    // The shifts of the regions of one band and of the band above, with a region that never moves on the right.
    std::array<ZVPoint, kMostRegionsPerSide + 1> above{};
    std::array<ZVPoint, kMostRegionsPerSide + 1> band{};
    ModuleGrid bits(outline.columns, outline.rows);
    for (int top = 0; top < outline.rows; top += height, above = band) {
        for (int i = outline.columns / width - 1; i >= 0; --i) {
            const RegionSampler region(lines, ink, {i * width, top, width, height},
                                       {above[i], above[i + 1], band[i + 1], {}});
            band[i] = region.FindAnchorShift();
            region.Sample(band[i], bits);
        }
    }
    return bits;
}

}  // namespace NSZentrova::datamatrix
