#include "parsers/wi/synthesis/reconstruction.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "parsers/wi/synthesis/stages.h"

namespace NSZentrova::wi {
namespace {

constexpr int kFractionBits = 5;  // of a coefficient plane at full size

// Turns the values of a coefficient plane into output samples. Only 8-bit output at full size is rounded. A fused
// picture comes here when it is too small to have levels; it is truncated, and taken for 8 bits deep whatever its
// depth.
class ToneCurve {
public:
    explicit ToneCurve(const Picture& picture)
        : shift_(kFractionBits + picture.reduction),
          rounding_(picture.reduction == 0 && picture.coding.depth <= 8 && !picture.fusedOutput ? 1 << (shift_ - 1)
                                                                                                : 0),
          middle_(1 << (picture.fusedOutput ? 7 : picture.coding.depth - 1)),
          contrast_(picture.coding.countB + 1) {}

    int operator()(int64_t value) const {
        const int64_t sample = (value + rounding_) >> shift_;
        return static_cast<int>(std::clamp<int64_t>(middle_ + (sample - middle_) * contrast_, 0, 2 * middle_ - 1));
    }

private:
    int shift_;
    int rounding_;
    int middle_;
    int contrast_;
};

template <class Sample, class Value, class Convert>
void Interleave(const std::vector<Plane<Value>>& planes, Convert convert, Pixels& pixels) {
    for (std::size_t i = 0; i < planes.size(); ++i) {
        Rectangle::Of(pixels.size).ForEach([&](Position p) {
            const auto sample = static_cast<Sample>(convert(planes[i][p]));
            std::memcpy(pixels.At(p) + i * sizeof sample, &sample, sizeof sample);
        });
    }
}

}  // namespace

// Scheme 0 keeps the components of a fused colour picture apart until the finest level.
Reconstruction::Reconstruction(WiBitReader& reader, const Picture& picture)
    : picture_(picture),
      level_(picture.codedSize.LevelCount() - picture.reduction),
      coloursPending_(picture.coding.IsColour() && picture.coding.scheme == 0 && picture.fusedOutput && level_ > 0) {
    for (int component = 0; component < picture.coding.components; ++component)
        planes_.push_back(WiDecodeLowBand(reader, SizeAt(level_), picture.coding.stepValue, component));
    if (picture.coding.IsColour() && !coloursPending_) WiBaseColourTransform(planes_);
}

bool Reconstruction::NextLevel() {
    if (level_ == 0) return false;
    const Size size = SizeAt(--level_);
    if (level_ == 0 && picture_.sharpenLastLevel) Sharpen();
    if (level_ == 0 && picture_.fusedOutput) {
        if (std::exchange(coloursPending_, false)) LateColourTransform(planes_);
        for (const CoefficientPlane& plane : planes_) bytePlanes_.push_back(WiPlaneToPixels(plane, size));
    } else {
        for (CoefficientPlane& plane : planes_) plane = WiUpsampleLevel(plane, size);
    }
    return true;
}

// Scheme 0 sharpens the first plane only, even where that is a colour and not the luminance.
void Reconstruction::Sharpen() {
    const std::size_t count = picture_.coding.scheme == 0 ? 1 : planes_.size();
    for (CoefficientPlane& plane : std::span(planes_).first(count)) plane = WiSharpenPlane(plane);
}

void Reconstruction::AddDetail(int component, const Band& band, Position position, int32_t value) {
    if (coloursPending_) {
        WiAddPatternInts(planes_[component], band, position, component == 0 ? value : Wrap(int64_t{2} * value));
        return;
    }
    const std::array<int32_t, 3> shares = SpreadOverColours(component, value);
    for (int i = 0; i < picture_.coding.components; ++i) {
        if (IsFused()) {
            WiAddPatternBytes(bytePlanes_[i], band, position, shares[i]);
        } else {
            WiAddPatternInts(planes_[i], band, position, shares[i]);
        }
    }
}

Pixels Reconstruction::Finish() && {
    Pixels pixels(picture_.DecodedSize(), picture_.coding);
    if (IsFused()) {
        Interleave<uint8_t>(bytePlanes_, std::identity(), pixels);
    } else if (picture_.coding.depth <= 8) {
        Interleave<uint8_t>(planes_, ToneCurve(picture_), pixels);
    } else {
        Interleave<uint16_t>(planes_, ToneCurve(picture_), pixels);
    }
    return pixels;
}

}  // namespace NSZentrova::wi
