#include "linear/scan/strip.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "imaging/kernels/exact_bilinear.h"
#include "imaging/kernels/profiles.h"
#include "imaging/scan_line.h"

namespace NSZentrova::linear {
namespace {

// In shares of the region's width.
constexpr float kMargin = 0.25f;
constexpr float kScannedMargin = 0.08f;  // scan lines add their own overshoot
constexpr float kLightingReach = 0.05f;  // far enough to find a wide bar and a wide space

constexpr float kMinRows = 16;
constexpr float kMaxRows = 64;
constexpr int kAveragedPixels = 5;

// Short of black and white, which leaves sharpening some room.
constexpr float kInk = 40;
constexpr float kPaper = 215;

// Stretches rows between the greys of ink and paper around each pixel.
class ContrastEqualizer {
public:
    ContrastEqualizer(size_t columns, int reach)
        : reach_(reach), bytes_(columns), extremes_(columns), ink_(columns), paperInverted_(columns) {}

    void Equalize(std::span<const float> row, std::span<uint8_t> out) {
        // A quiet zone has no contrast of its own, and its noise must not become bars.
        constexpr float kLeastShareOfMeanContrast = 0.6f;
        constexpr float kLeastContrast = 4;
        std::ranges::transform(row, bytes_.begin(), [](float grey) { return static_cast<uint8_t>(grey); });
        SmoothMinimum(ink_);
        for (uint8_t& grey : bytes_) grey = 255 - grey;
        SmoothMinimum(paperInverted_);

        float total = 0;
        for (size_t x = 0; x < row.size(); ++x) total += Contrast(x);
        const float least = std::max(kLeastShareOfMeanContrast * total / row.size(), kLeastContrast);
        for (size_t x = 0; x < row.size(); ++x) {
            const float darkness = (Paper(x) - row[x]) / std::max(Contrast(x), least);
            out[x] = static_cast<uint8_t>(std::clamp(kPaper - (kPaper - kInk) * darkness, 0.f, 255.f));
        }
    }

private:
    void SmoothMinimum(std::span<uint8_t> envelope) {
        dilatePixels(bytes_, reach_, extremes_);
        ZVSmoothPixels(extremes_, envelope, 2 * reach_ + 1);
    }
    float Paper(size_t x) const { return 255.f - paperInverted_[x]; }
    float Contrast(size_t x) const { return Paper(x) - ink_[x]; }

    int reach_;
    std::vector<uint8_t> bytes_, extremes_, ink_, paperInverted_;
};

ZVRect AreaFor(const ZVQuad& region) {
    const float width = std::max((Length(region[1] - region[0]) + Length(region[2] - region[3])) / 2, 1.f);
    const float height = (Length(region[3] - region[0]) + Length(region[2] - region[1])) / 2;
    return {kMargin * width, 1, width, std::clamp(height, kMinRows, kMaxRows)};
}

// The sum of the steps between neighbours.
float Variation(std::span<const float> samples) {
    float sum = 0;
    for (size_t x = 1; x < samples.size(); ++x) sum += std::abs(samples[x] - samples[x - 1]);
    return sum;
}

}  // namespace

Strip::Strip(const ZVImage& source, const ZVQuad& region, Deadline deadline)
    : region_(region), area_(AreaFor(region)), image_(Round(area_.width + 2 * area_.x), Round(area_.height) + 3) {
    const ZVPoint alongBars = Normalized(region.Down());
    const auto width = static_cast<size_t>(image_.width);
    const ZVRect picture{0, 0, source.contentWidth - 1.f, source.contentHeight - 1.f};
    // Lines that stay a pixel inside the source are sampled by the quicker kernel, which must not reach its border.
    const ZVRect inside{1, 1, source.width - 3.f, source.height - 3.f};
    std::vector<float> rows(width * image_.height, 0);
    std::vector<float> samples(width);
    std::vector<float> meanRow(width, 0);
    float rowVariation = 0;
    for (int y = 0; y < image_.height; ++y) {
        if (deadline.Passed()) {
            LeaveBlank();
            return;
        }
        const std::span row = std::span(rows).subspan(y * width, width);
        const ZVPoint start = ToSource(ToPoint({0, y}));
        const ZVPoint step = (ToSource(ToPoint({image_.width, y})) - start) / image_.width;
        for (int k = -kAveragedPixels / 2; k <= kAveragedPixels / 2; ++k) {
            const ZVPoint first = start + alongBars * k;
            if (inside.Contains(first) && inside.Contains(first + step * (image_.width - 1)))
                ZVImageProcessing_SW_SIMD::SampleLine(source, first, step, samples);
            else
                ZVImageProcessing_SW_SIMD::SampleLineExactly(source, first, step, samples);
            for (size_t x = 0; x < width; ++x) row[x] += samples[x] / kAveragedPixels;
        }
        if (!picture.Contains(start + step * (image_.width / 2))) continue;  // it repeats the picture's edge
        std::ranges::transform(meanRow, row, meanRow.begin(), std::plus{});
        rowVariation += Variation(row);
    }
    // Bars run across every row, so their mean row keeps the rows' contrast. A texture, or print at another angle, has
    // rows that disagree, and stretching each to full contrast would draw bars that are nowhere in the picture.
    constexpr float kLeastSharedVariation = 0.35f;
    if (Variation(meanRow) < kLeastSharedVariation * rowVariation) {
        LeaveBlank();
        return;
    }

    ContrastEqualizer equalizer(width, Round(kLightingReach * area_.width) + 1);
    pictureRows_.resize(image_.height);
    for (int y = 0; y < image_.height; ++y) {
        if (deadline.Passed()) {
            LeaveBlank();
            return;
        }
        equalizer.Equalize(std::span(rows).subspan(y * width, width), {image_.Row(y), image_.Stride()});
        // A symbol that the frame cuts off must not seem to have a quiet zone there.
        const ZVPoint start = ToSource(ToPoint({0, y}));
        const ZVPoint step = (ToSource(ToPoint({image_.width, y})) - start) / image_.width;
        PictureColumns& shown = pictureRows_[y];
        for (int x = 0; x < image_.width; ++x) {
            if (!picture.Contains(start + step * x)) {
                image_.At(x, y) = 0;
            } else {
                if (shown.last < shown.first) shown.first = static_cast<float>(x);
                shown.last = static_cast<float>(x);
            }
        }
    }
    const float lastColumn = static_cast<float>(image_.width - 1);
    if (std::ranges::all_of(pictureRows_,
                            [&](PictureColumns shown) { return shown.first == 0 && shown.last == lastColumn; }))
        pictureRows_.clear();
}

void Strip::LeaveBlank() {
    std::ranges::fill(image_.Bytes(), static_cast<uint8_t>(kPaper));
    pictureRows_.clear();
    blank_ = true;
}

ZVQuad Strip::Corners() const {
    const float margin = kScannedMargin * area_.width;
    return ZVRect{area_.x - margin, area_.y, area_.width + 2 * margin, area_.height}.Corners();
}

ZVPoint Strip::ToSource(ZVPoint point) const {
    const float across = (point.x - area_.x) / area_.width;
    return Lerp(Lerp(region_[0], region_[1], across), Lerp(region_[3], region_[2], across),
                (point.y - area_.y) / area_.height);
}

}  // namespace NSZentrova::linear
