#include "linear/deblur/bands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "imaging/kernels/exact_bilinear.h"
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
constexpr std::array kForeshortenings{0.8f, 1.25f};

// A part of the region across the bars, in shares of its width.
struct Part {
    float from;
    float to;
};

// In pixels along the bars.
float BandHeight(const ZVQuad& region) {
    return (Length(region[3] - region[0]) + Length(region[2] - region[1])) / 2 / kBands;
}

// Which end of the region borders on something that is not the symbol, such as an add-on.
enum class ForeignEnd { kNone, kStart, kEnd };

// How the bands see the region.
struct View {
    // Beyond a foreign end the bands hold the grey of that end, as a quiet zone would.
    ForeignEnd foreign = ForeignEnd::kNone;
    // A module's width at the region's end over its width at the start, as a symbol seen aslant has them.
    float foreshortening = 1;
};

// One row for each band, between two spare rows that keep the outer scan lines off the image's border.
class Bands {
public:
    // Once the budget is spent, nothing could be matched against the bands, so they are left dark.
    Bands(const ZVImage& source, const ZVQuad& region, int samples, const Templates::MatchBudget& budget,
          View view = {})
        : region_(region),
          startStep_(1 / std::sqrt(view.foreshortening)),
          samples_(samples),
          samplesPerBand_(std::clamp(Round(BandHeight(region)), kLeastSamplesPerBand, kMostSamplesPerBand)),
          image_(ZVImage::Filled(Round(samples * (1 + 2 * kMargin)), kBands + 2, 0)) {
        // Beyond a foreign end, every column takes the light of the column at that end, so none beyond is sampled.
        const int first = view.foreign == ForeignEnd::kStart ? Round(kMargin * samples_) : 0;
        const int last = view.foreign == ForeignEnd::kEnd ? Round((1 + kMargin) * samples_) : image_.width - 1;
        const ZVImageProcessing_SW_SIMD::Segments columns = ColumnsInSource(first, last);
        std::vector<float> light(image_.width);
        const std::span sampled = std::span(light).subspan(first, last + 1 - first);
        for (int y = 1; y <= kBands && !budget.IsSpent(); ++y) {
            const auto shares = SharesAlongBand(y);
            ZVImageProcessing_SW_SIMD::MeansAlongSegments(source, columns, std::span(shares).first(samplesPerBand_),
                                                          sampled);
            for (float& grey : sampled) grey = std::pow(grey, kGamma);
            std::fill(light.begin(), light.begin() + first, light[first]);
            std::fill(light.begin() + last + 1, light.end(), light[last]);
            DrawRow(light, y);
        }
    }

    const ZVImage& image() const { return image_; }

    // Across the region proper, the mean of the bands.
    std::vector<float> Profile() const;
    // Whether the margins beyond the region, where the quiet zones are, are mostly light.
    bool IsPaperLight() const;

    ZVPoint ToSource(ZVPoint p) const { return ColumnInSource(p.x).At(p.y); }

private:
    // A column of the bands in the source, from the region's side 0-1 to its side 3-2.
    struct Segment {
        ZVPoint top;
        ZVPoint bottom;

        ZVPoint At(float y) const { return Lerp(top, bottom, Share(y)); }
        // Of the way from top to bottom.
        static float Share(float y) { return (y - 0.5f) / kBands; }
    };
    using Shares = std::array<float, kMostSamplesPerBand>;

    Segment ColumnInSource(float x) const {
        // Seen in perspective, even steps along a line shrink by the same factor from one to the next. This map keeps
        // the region's ends, and its steps go from `startStep_` times the even ones to the inverse of that.
        const float even = x / samples_ - kMargin;
        const float across = startStep_ * even / ((startStep_ - 1) * even + 1);
        return {Lerp(region_[0], region_[1], across), Lerp(region_[3], region_[2], across)};
    }

    // Those from column `first` to column `last`.
    ZVImageProcessing_SW_SIMD::Segments ColumnsInSource(int first, int last) const {
        ZVImageProcessing_SW_SIMD::Segments columns;
        columns.Reserve(last + 1 - first);
        for (int x = first; x <= last; ++x) {
            const Segment column = ColumnInSource(static_cast<float>(x));
            columns.Add(column.top, column.bottom);
        }
        return columns;
    }

    // Row `y` at a fixed contrast, from the light of each column. The ends of the region may hold other things than
    // the symbol, so the contrast is that of the middle.
    void DrawRow(std::span<const float> light, int y) {
        const auto [darkest, brightest] = std::ranges::minmax(light.subspan(light.size() / 3, light.size() / 3));
        const float gain = kContrast / std::max(brightest - darkest, 1.f);
        const float middle = (darkest + brightest) / 2;
        uint8_t* row = image_.Row(y);
        for (std::size_t x = 0; x < light.size(); ++x)
            row[x] = static_cast<uint8_t>(std::clamp(Round(kMidGrey + (light[x] - middle) * gain), 0, 255));
    }

    // Where the samples of band `y` lie along every column.
    Shares SharesAlongBand(int y) const {
        Shares shares{};
        for (int k = 0; k < samplesPerBand_; ++k)
            shares[k] = Segment::Share(static_cast<float>(y) + ((k + 0.5f) / samplesPerBand_ - 0.5f));
        return shares;
    }

    ZVQuad region_;
    float startStep_;
    float samples_;
    int samplesPerBand_;
    ZVImage image_;
};

std::vector<float> Bands::Profile() const {
    const int first = Round(kMargin * samples_);
    std::vector<float> profile(Round(samples_), 0);
    for (int y = 1; y <= kBands; ++y)
        for (std::size_t x = 0; x < profile.size(); ++x) profile[x] += image_.At(first + static_cast<int>(x), y);
    for (float& grey : profile) grey /= kBands;
    return profile;
}

bool Bands::IsPaperLight() const {
    const int first = Round(kMargin * samples_);
    const int last = Round((1 + kMargin) * samples_);
    int light = 0;
    for (int y = 1; y <= kBands; ++y)
        for (int x = 0; x < image_.width; ++x)
            if ((x < first || x >= last) && image_.At(x, y) > kMidGrey) ++light;
    return 2 * light > kBands * (image_.width - (last - first));
}

// Stretches of one shade, in samples.
struct Run {
    bool light;
    int start;
    int end;

    int Width() const { return end - start; }
};

std::vector<Run> Runs(std::span<const float> profile) {
    std::vector<Run> runs;
    for (int x = 0; x < std::ssize(profile); ++x) {
        const bool light = profile[x] > kMidGrey;
        if (runs.empty() || runs.back().light != light) runs.push_back({light, x, x});
        runs.back().end = x + 1;
    }
    return runs;
}

// Where a symbol lies beside its add-on: up to the middle of the gap between them, which is its foreign end.
struct BesideAddOn {
    Part part;
    ForeignEnd foreign;
};

// A symbol ends after 95 modules, which are 62 to 78 % of it with its add-on and the gap of seven to twelve modules
// before that; the region reaches about as far. On each side, the widest stretch of paper about there with bars beyond
// it may be the gap. Its middle is paper still, however much blur has narrowed it.
std::vector<BesideAddOn> FindAddOns(std::span<const float> profile, bool lightPaper) {
    constexpr float kLeastSymbolShare = 0.55f;
    constexpr float kMostSymbolShare = 0.85f;
    constexpr float kMostGapShare = 0.15f;         // wider, it is a quiet zone
    constexpr std::ptrdiff_t kLeastAddOnBars = 2;  // blur merges them
    const std::vector<Run> runs = Runs(profile);
    const auto size = static_cast<float>(profile.size());
    const auto middle = [size](const Run& run) { return static_cast<float>(run.start + run.end) / 2 / size; };
    const auto isBar = [lightPaper](const Run& run) { return run.light != lightPaper; };
    const auto widestGap = [&](bool symbolFirst) {
        const Run* widest = nullptr;
        for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
            const Run& gap = runs[i];
            const float symbolShare = symbolFirst ? middle(gap) : 1 - middle(gap);
            const auto beyond = symbolFirst ? std::span(runs).subspan(i + 1) : std::span(runs).first(i);
            if (!isBar(gap) && symbolShare >= kLeastSymbolShare && symbolShare <= kMostSymbolShare &&
                gap.Width() <= kMostGapShare * size && std::ranges::count_if(beyond, isBar) >= kLeastAddOnBars &&
                (!widest || gap.Width() > widest->Width()))
                widest = &gap;
        }
        return widest;
    };

    std::vector<BesideAddOn> found;
    if (const Run* gap = widestGap(true)) found.push_back({{0, middle(*gap)}, ForeignEnd::kEnd});
    if (const Run* gap = widestGap(false)) found.push_back({{middle(*gap), 1}, ForeignEnd::kStart});
    return found;
}

ZVQuad Slice(const ZVQuad& region, Part part) {
    return {Lerp(region[0], region[1], part.from), Lerp(region[0], region[1], part.to),
            Lerp(region[3], region[2], part.to), Lerp(region[3], region[2], part.from)};
}

std::optional<BaseResult> Read(const Bands& bands, const Config& config, Templates::MatchBudget& budget) {
    std::vector<ScanLine> lines;
    lines.reserve(kBands);
    for (int y = 1; y <= kBands; ++y)
        lines.emplace_back(bands.image(), ToPoint({1, y}), ToPoint({bands.image().width - 2, y}), 1);
    auto result = ReadByTemplates(bands.image(), lines, config, budget);
    if (result)
        for (ZVPoint& corner : result->location) corner = bands.ToSource(corner);
    return result;
}

}  // namespace

// The region finder joins an add-on to its symbol. Blur can fill so much of the gap between them that the matcher
// finds no end there, and the add-on crowds the symbol off the middle of the lines, so the symbol is read again alone.
// The matcher follows modules whose width drifts by a few percent along a half. A symbol seen aslant from close by
// narrows by more towards its far end, so it is read again with the modules narrowing by a fifth, one way or the other.
std::optional<BaseResult> ReadBandsByTemplates(const ZVImage& image, const ZVQuad& region, int samples,
                                               const Config& config, bool lookAgain, Templates::MatchBudget& budget) {
    if (budget.IsSpent()) return std::nullopt;
    const Bands bands(image, region, samples, budget);
    if (auto result = Read(bands, config, budget); result || !lookAgain) return result;
    for (const auto& [part, foreign] : FindAddOns(bands.Profile(), bands.IsPaperLight())) {
        if (budget.IsSpent()) return std::nullopt;
        if (auto result =
                Read(Bands(image, Slice(region, part), samples, budget, {.foreign = foreign}), config, budget))
            return result;
    }
    for (const float foreshortening : kForeshortenings) {
        if (budget.IsSpent()) return std::nullopt;
        if (auto result =
                Read(Bands(image, region, samples, budget, {.foreshortening = foreshortening}), config, budget))
            return result;
    }
    return std::nullopt;
}

}  // namespace NSZentrova::linear
