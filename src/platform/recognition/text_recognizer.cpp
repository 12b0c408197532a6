#include "platform/recognition/text_recognizer.h"

#include <mutex>

#include "foundation/geometry.h"
#include "platform/recognition/ocr_engine.h"
#include "platform/system/system_log.h"

namespace NSZentrova::platform {
namespace {

// Tesseract makes letters of any texture, but is seldom this sure of them. The shorter a line, the likelier it is to
// be chance, so the excess of its characters over that confidence must add up to something.
constexpr float kDoubtfulConfidence = 97;
constexpr float kMinimumEvidence = 5;

struct Recognizer {
    std::mutex mutex;
    // Without dictionaries, which would bend serial numbers into words.
    std::unique_ptr<OcrEngine> engine = CreateOcrEngine({
        .language = "eng",
        .layout = OcrSettings::Layout::kScatteredText,
        .variables = {{"load_system_dawg", "0"}, {"load_punc_dawg", "0"}, {"load_number_dawg", "0"}},
    });
};

Recognizer& SharedRecognizer() {
    static auto& recognizer = *new Recognizer;  // never destroyed: a frame may be in work when the process exits
    return recognizer;
}

std::optional<TextObservation> Observe(const OcrLine& line) {
    TextObservation observation;
    float evidence = 0;
    for (const OcrSymbol& symbol : line.symbols) {
        if (!symbol.box) continue;
        if (symbol.startsWord && !observation.text.empty()) observation.text += ' ';
        observation.characters.push_back({observation.text.size(), ToRect(*symbol.box)});
        observation.text += symbol.text;
        evidence += symbol.confidence - kDoubtfulConfidence;
    }
    const auto corners = observation.CornersOf(0, observation.text.size());
    if (!corners || evidence < kMinimumEvidence) return std::nullopt;
    observation.corners = *corners;
    return observation;
}

}  // namespace

std::optional<ZVQuad> TextObservation::CornersOf(std::size_t start, std::size_t length) const {
    std::vector<ZVPoint> extremes;
    for (const auto& [offset, box] : characters)
        if (offset >= start && offset < start + length) extremes.insert(extremes.end(), {box.Min(), box.Max()});
    if (extremes.empty()) return std::nullopt;
    return ZVPointsToRectangle(extremes).Corners();
}

bool PrepareTextRecognizer() { return SharedRecognizer().engine != nullptr; }

std::vector<TextObservation> RecognizeText(const ZVImage& grey, float minimumHeight) {
    Recognizer& recognizer = SharedRecognizer();
    const std::lock_guard lock(recognizer.mutex);
    const auto lines = recognizer.engine ? recognizer.engine->Recognize(grey) : std::nullopt;
    if (!lines) {
        SystemLog("Text recognition failed");
        return {};
    }
    std::vector<TextObservation> observations;
    for (const OcrLine& line : *lines)
        if (auto seen = Observe(line); seen && Length(seen->corners[3] - seen->corners[0]) >= minimumHeight)
            observations.push_back(std::move(*seen));
    return observations;
}

}  // namespace NSZentrova::platform
