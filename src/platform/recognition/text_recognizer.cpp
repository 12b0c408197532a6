#include "platform/recognition/text_recognizer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>

#include "foundation/geometry.h"
#include "platform/recognition/ocr_engine.h"
#include "platform/system/system_log.h"

namespace NSZentrova::platform {
namespace {

// Tesseract makes letters of any texture, but is seldom this sure of them. The shorter a line, the likelier it is to
// be chance, so the excess of its characters over that confidence must add up to something.
constexpr float kDoubtfulConfidence = 97;
constexpr float kMinimumEvidence = 5;

// Without dictionaries, which would bend serial numbers into words.
std::unique_ptr<OcrEngine> MakeEngine(std::string_view alphabet) {
    OcrSettings settings{
        .language = "eng",
        .layout = OcrSettings::Layout::kScatteredText,
        .variables = {{"load_system_dawg", "0"}, {"load_punc_dawg", "0"}, {"load_number_dawg", "0"}},
        .weighsOtherReadings = true,
    };
    if (!alphabet.empty()) settings.variables["tessedit_char_whitelist"] = alphabet;
    return CreateOcrEngine(settings);
}

struct Recognizer {
    std::mutex mutex;
    std::unique_ptr<OcrEngine> engine = MakeEngine({});
    std::unique_ptr<OcrEngine> vinEngine;  // made when first asked for
};

Recognizer& SharedRecognizer() {
    static auto& recognizer = *new Recognizer;  // never destroyed: a frame may be in work when the process exits
    return recognizer;
}

// Text that is turned by more than this is levelled before it is read: Tesseract breaks such lines into pieces.
constexpr float kLevelEnough = 1.5f;  // degrees
constexpr float kSteepestText = 10;
constexpr float kAngleStep = 0.5f;
// Small print is enlarged to the size that Tesseract reads best.
constexpr float kSmallPrint = 16;  // pixels from the top of a line's ink to its bottom
constexpr float kEnlargement = 2;
// A caller's height of ink is not reached from specks: a larger picture costs time and gains nothing.
constexpr float kMostEnlargement = 8;
// Large print reads worse the larger it is: a 1 with a flag at its top is read as L or I, and a line breaks apart. It
// is brought down to small print's size.
constexpr float kLargePrint = 30;
constexpr float kReducedPrint = 16;

struct TextLayout {
    float degrees = 0;     // clockwise
    float lineHeight = 0;  // pixels, typical
};

// The angle at which the ink, summed along lines of that slope, is most uneven from one line to the next, and the
// typical height of the bands of ink across it. Measured on a sparse grid of pixels; unfinished once the deadline has
// passed.
TextLayout LayoutOf(const ZVImage& grey, Deadline deadline) {
    constexpr int kSamples = 360;       // along the longer side
    constexpr float kDark = 0.7f;       // of the mean grey
    constexpr float kBandShare = 0.2f;  // of the fullest line
    const int step = std::max(1, std::max(grey.width, grey.height) / kSamples);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < grey.height; y += step)
        for (int x = 0; x < grey.width; x += step, ++count) sum += grey.At(x, y);
    std::vector<ZVPoint> ink;
    for (int y = 0; y < grey.height; y += step)
        for (int x = 0; x < grey.width; x += step)
            if (grey.At(x, y) < kDark * sum / count) ink.push_back(ToPoint({x / step, y / step}));

    const int rows = 2 * (grey.width + grey.height) / step + 2;
    std::vector<int> counts(rows);
    std::vector<int> best;
    TextLayout layout;
    double bestScore = 0;
    for (float degrees = -kSteepestText; degrees <= kSteepestText && !deadline.Passed(); degrees += kAngleStep) {
        const float radians = degrees * std::numbers::pi_v<float> / 180;
        const ZVPoint normal{-std::sin(radians), std::cos(radians)};
        std::ranges::fill(counts, 0);
        for (const ZVPoint& p : ink) ++counts[Round(p.x * normal.x + p.y * normal.y) + rows / 2];
        double score = 0;
        for (const int each : counts) score += double{1.0 * each * each};
        if (score <= bestScore) continue;
        bestScore = score;
        layout.degrees = degrees;
        best = counts;
    }
    if (best.empty()) return layout;
    const int fullest = std::ranges::max(best);
    std::vector<int> bands;
    int run = 0;
    for (const int each : best) {
        if (each > kBandShare * fullest)
            ++run;
        else if (run > 0)
            bands.push_back(std::exchange(run, 0));
    }
    if (bands.empty()) return layout;
    std::ranges::nth_element(bands, bands.begin() + bands.size() / 2);
    layout.lineHeight = static_cast<float>(bands[bands.size() / 2] * step);
    return layout;
}

struct Resampled {
    ZVImage image;
    TransformationMatrix toPicture;
};

// The picture turned back by `degrees` and enlarged by `scale`, on a canvas that holds all of it; unfinished once the
// deadline has passed.
Resampled Resample(const ZVImage& grey, float degrees, float scale, Deadline deadline) {
    const float radians = degrees * std::numbers::pi_v<float> / 180;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const int width = Round(scale * (grey.width * std::abs(c) + grey.height * std::abs(s)));
    const int height = Round(scale * (grey.width * std::abs(s) + grey.height * std::abs(c)));
    const ZVPoint from{width / 2.f, height / 2.f};
    const ZVPoint to{grey.width / 2.f, grey.height / 2.f};
    const TransformationMatrix toPicture{{c / scale, -s / scale, to.x - (c * from.x - s * from.y) / scale, s / scale,
                                          c / scale, to.y - (s * from.x + c * from.y) / scale, 0, 0, 1}};
    Resampled resampled{ZVImage(width, height), toPicture};
    for (int y = 0; y < height && !deadline.Passed(); ++y) {
        for (int x = 0; x < width; ++x) {
            const ZVPoint source = toPicture(ToPoint({x, y}));
            resampled.image.At(x, y) =
                ZVIsPointInsideImage(source, grey, 0) ? Round(Bilinear(grey, source)) : grey.At(0, 0);
        }
    }
    return resampled;
}

// How much to enlarge a picture of that layout: to give its lines' ink `inkHeight` pixels when that is not 0.
float ScaleFor(const TextLayout& layout, float inkHeight) {
    if (layout.lineHeight <= 0) return 1;
    if (inkHeight > 0) return std::min(inkHeight / layout.lineHeight, kMostEnlargement);
    if (layout.lineHeight > kLargePrint) return kReducedPrint / layout.lineHeight;
    return layout.lineHeight < kSmallPrint ? kEnlargement : 1;
}

std::optional<TextObservation> Observe(const OcrLine& line, const TransformationMatrix& toPicture, bool sure) {
    TextObservation observation{.toPicture = toPicture};
    float evidence = 0;
    for (const OcrSymbol& symbol : line.symbols) {
        if (!symbol.box) continue;
        if (symbol.startsWord && !observation.text.empty()) observation.text += ' ';
        observation.characters.push_back({observation.text.size(), ToRect(*symbol.box), symbol.others});
        observation.text += symbol.text;
        evidence += symbol.confidence - kDoubtfulConfidence;
    }
    const auto corners = observation.CornersOf(0, observation.text.size());
    if (!corners || (sure && evidence < kMinimumEvidence)) return std::nullopt;
    observation.corners = *corners;
    return observation;
}

}  // namespace

std::optional<ZVQuad> TextObservation::CornersOf(std::size_t start, std::size_t length) const {
    std::vector<ZVPoint> extremes;
    for (const Character& character : characters)
        if (character.offset >= start && character.offset < start + length)
            extremes.insert(extremes.end(), {character.box.Min(), character.box.Max()});
    if (extremes.empty()) return std::nullopt;
    return toPicture(ZVPointsToRectangle(extremes).Corners());
}

bool PrepareTextRecognizer() { return SharedRecognizer().engine != nullptr; }

std::vector<TextObservation> RecognizeText(const ZVImage& grey, float minimumHeight, Characters characters,
                                           Certainty certainty, Deadline deadline, float inkHeight) {
    if (deadline.Passed()) return {};
    Recognizer& recognizer = SharedRecognizer();
    const TextLayout layout = LayoutOf(grey, deadline);
    const float degrees = std::abs(layout.degrees) >= kLevelEnough ? layout.degrees : 0;
    const float scale = ScaleFor(layout, inkHeight);
    const auto resampled =
        degrees != 0 || scale != 1 ? std::optional(Resample(grey, degrees, scale, deadline)) : std::nullopt;
    if (deadline.Passed()) return {};
    const TransformationMatrix toPicture = resampled ? resampled->toPicture : TextObservation{}.toPicture;
    const std::lock_guard lock(recognizer.mutex);
    if (characters == Characters::kOfVins && !recognizer.vinEngine)
        recognizer.vinEngine = MakeEngine("0123456789ABCDEFGHJKLMNPRSTUVWXYZ");
    const auto& engine = characters == Characters::kOfVins ? recognizer.vinEngine : recognizer.engine;
    const auto lines = engine ? engine->Recognize(resampled ? resampled->image : grey, deadline) : std::nullopt;
    if (!lines) {
        if (!deadline.Passed()) SystemLog("Text recognition failed");
        return {};
    }
    std::vector<TextObservation> observations;
    for (const OcrLine& line : *lines)
        if (auto seen = Observe(line, toPicture, certainty == Certainty::kSure);
            seen && Length(seen->corners[3] - seen->corners[0]) >= minimumHeight)
            observations.push_back(std::move(*seen));
    return observations;
}

}  // namespace NSZentrova::platform
