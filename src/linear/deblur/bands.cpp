#include "linear/deblur/bands.h"

#include <algorithm>
#include <vector>

#include "linear/deblur/fallback.h"

namespace NSZentrova::linear {
namespace {

constexpr int kBands = 9;
// Along the bars, in each band: about one a pixel, so that noise averages out over the whole band, within these.
constexpr int kLeastSamplesPerBand = 5;
constexpr int kMostSamplesPerBand = 16;
constexpr float kMargin = 0.25f;  // of the region's width
constexpr float kGamma = 2.2f;
constexpr float kMidGrey = 110;
constexpr float kContrast = 120;

// In pixels along the bars.
float BandHeight(const ZVQuad& region) {
    return (Length(region[3] - region[0]) + Length(region[2] - region[1])) / 2 / kBands;
}

// One row for each band, between two spare rows that keep the outer scan lines off the image's border.
class Bands {
public:
    Bands(const ZVImage& source, const ZVQuad& region, int samples)
        : region_(region),
          samples_(samples),
          samplesPerBand_(std::clamp(Round(BandHeight(region)), kLeastSamplesPerBand, kMostSamplesPerBand)),
          image_(ZVImage::Filled(Round(samples * (1 + 2 * kMargin)), kBands + 2, 0)) {
        std::vector<float> light(image_.width);
        for (int y = 1; y <= kBands; ++y) {
            for (int x = 0; x < image_.width; ++x) light[x] = std::pow(MeanOfBand(source, ToPoint({x, y})), kGamma);
            // The ends of the region may hold other things than the symbol.
            const auto [darkest, brightest] =
                std::ranges::minmax(std::span(light).subspan(image_.width / 3, image_.width / 3));
            const float gain = kContrast / std::max(brightest - darkest, 1.f);
            for (int x = 0; x < image_.width; ++x)
                image_.At(x, y) = std::clamp(Round(kMidGrey + (light[x] - (darkest + brightest) / 2) * gain), 0, 255);
        }
    }

    const ZVImage& image() const { return image_; }

    ZVPoint ToSource(ZVPoint p) const {
        const float across = p.x / samples_ - kMargin;
        return Lerp(Lerp(region_[0], region_[1], across), Lerp(region_[3], region_[2], across), (p.y - 0.5f) / kBands);
    }

private:
    float MeanOfBand(const ZVImage& source, ZVPoint middle) const {
        float sum = 0;
        for (int k = 0; k < samplesPerBand_; ++k)
            sum += Bilinear(source, ToSource(middle + ZVPoint{0, (k + 0.5f) / samplesPerBand_ - 0.5f}));
        return sum / samplesPerBand_;
    }

    ZVQuad region_;
    float samples_;
    int samplesPerBand_;
    ZVImage image_;
};

}  // namespace

std::optional<BaseResult> ReadBandsByTemplates(const ZVImage& image, const ZVQuad& region, int samples,
                                               const Config& config) {
    const Bands bands(image, region, samples);
    std::vector<ScanLine> lines;
    lines.reserve(kBands);
    for (int y = 1; y <= kBands; ++y)
        lines.emplace_back(bands.image(), ToPoint({1, y}), ToPoint({bands.image().width - 2, y}), 1);
    auto result = ReadByTemplates(bands.image(), lines, config);
    if (result)
        for (ZVPoint& corner : result->location) corner = bands.ToSource(corner);
    return result;
}

}  // namespace NSZentrova::linear
