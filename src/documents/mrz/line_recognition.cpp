#include "documents/mrz/line_recognition.h"

#include <allheaders.h>

#include <algorithm>
#include <future>
#include <iterator>
#include <mutex>

#include "documents/detector/alignment.h"
#include "documents/mrz/character_filters.h"
#include "documents/mrz/text_block.h"
#include "platform/recognition/ocr_engine.h"
#include "platform/system/bundle.h"

namespace NSZentrova {
namespace {

using platform::OcrEngine;
using platform::OcrSettings;

using EnginePerLine = std::array<std::unique_ptr<OcrEngine>, kMaxZoneLines>;

EnginePerLine MakeEngines(ZVOCRSpeed speed) {
    const bool fast = speed == ZVOCRSpeed::kFast;
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<";
    OcrSettings settings{.dataFolder = platform::BundlePath() / "tessdata",
                         .language = fast ? "mrz" : "mrzfast",
                         .mode = fast ? OcrSettings::Mode::kLegacy : OcrSettings::Mode::kDefault,
                         .layout = OcrSettings::Layout::kSingleLine,
                         .variables = {{"tessedit_char_whitelist", fast ? alphabet + '>' : alphabet},
                                       {"tessedit_unrej_any_wd", fast ? "1" : "0"},
                                       {"preserve_interword_spaces", "1"}},
                         .weighsOtherReadings = !fast};  // for the letters that each character nearly was
    // A zone is in no language, and one reading must not colour the next.
    for (const char* feature :
         {"tessedit_enable_dict_correction", "tessedit_enable_bigram_correction", "load_system_dawg", "load_freq_dawg",
          "load_punc_dawg", "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg", "tessedit_timing_debug",
          "tessedit_enable_doc_dict", "tessedit_parallelize", "tessedit_do_invert", "classify_enable_learning",
          "classify_enable_adaptive_matcher"})
        settings.variables[feature] = "0";
    EnginePerLine engines;
    for (auto& engine : engines) engine = platform::CreateOcrEngine(settings);
    return engines;
}

struct Engines {
    std::mutex reading;
    EnginePerLine fast = MakeEngines(ZVOCRSpeed::kFast);
    EnginePerLine accurate = MakeEngines(ZVOCRSpeed::kAccurate);
};

Engines& SharedEngines() {
    static auto& engines = *new Engines;  // never destroyed: a frame may be in work when the process exits
    return engines;
}

std::string TextOf(std::span<const ZVTessCharacter> characters) {
    std::string text;
    for (const ZVTessCharacter& each : characters) text += each.character;
    return text;
}

// The readings of one line: those believed, those that may confirm another, and all of them with their close
// look-alikes.
struct LineReadings {
    std::vector<std::string> believed;
    std::vector<std::string> confirming;
    std::vector<std::string> all;
    std::vector<std::string> lookAlikes;
};

// With the recognizer's likeliest other reading of it, where that is a character of a zone.
ZVTessCharacter CharacterOf(const platform::OcrSymbol& symbol) {
    ZVTessCharacter character{symbol.text[0], *symbol.box, symbol.confidence};
    if (!symbol.others.empty() && symbol.others.front().text.size() == 1) {
        character.runnerUp = symbol.others.front().text[0];
        character.runnerUpConfidence = symbol.others.front().confidence;
    }
    return character;
}

// The filtered reading, and then the plain one where that differs. None when the line's image cuts a character. A
// reading by the line network that is unsure of a character without a check digit is not believed.
LineReadings ReadLine(OcrEngine& engine, const ZVImage& image, std::size_t line, std::size_t lines, bool weighDoubt,
                      Deadline deadline) {
    const auto recognized = engine.Recognize(image, deadline);
    if (!recognized) return {};
    std::vector<ZVTessCharacter> characters;
    for (const platform::OcrLine& each : *recognized) {
        for (const platform::OcrSymbol& symbol : each.symbols) {
            if (!symbol.box || symbol.box->y <= 1 || symbol.box->y + symbol.box->height >= image.height - 1) return {};
            if (symbol.text != " ") characters.push_back(CharacterOf(symbol));
        }
    }
    const std::string plain = TextOf(characters);
    const std::string plainLookAlikes = ZVCloseLookAlikes(characters, line, lines);
    const bool plainInDoubt = weighDoubt && ZVHasUncheckedDoubt(characters, line, lines);
    const bool plainConfirms = !weighDoubt || !ZVHasUncheckedDoubtBeyondRound(characters, line, lines);
    ZVRemoveOverlappingCharacters(characters);
    ZVRemoveOutOfLineCharacters(characters);
    ZVRemoveMarksBeyondLine(characters, lines);
    const bool filteredInDoubt = weighDoubt && ZVHasUncheckedDoubt(characters, line, lines);
    const bool filteredConfirms = !weighDoubt || !ZVHasUncheckedDoubtBeyondRound(characters, line, lines);
    LineReadings readings{.all = {TextOf(characters)}, .lookAlikes = {ZVCloseLookAlikes(characters, line, lines)}};
    if (!filteredInDoubt) readings.believed.push_back(TextOf(characters));
    if (filteredConfirms) readings.confirming.push_back(TextOf(characters));
    if (characters.size() != plain.size()) {
        readings.all.push_back(plain);
        readings.lookAlikes.push_back(plainLookAlikes);
        if (!plainInDoubt) readings.believed.push_back(plain);
        if (plainConfirms) readings.confirming.push_back(plain);
    }
    return readings;
}

// Each line on a thread of its own. Every reading, believed or not, is added to `allReadings` where it is given, and
// those that may confirm another to `confirming`. None once the deadline has passed, which may have cut a line short.
LineCandidates ReadLines(const EnginePerLine& engines, std::span<const ZVImage> lines, bool weighDoubt,
                         Deadline deadline, std::size_t first = 0, AllReadings* allReadings = nullptr,
                         LineCandidates* confirming = nullptr) {
    if (lines.size() < 2 || lines.size() > kMaxZoneLines || deadline.Passed()) return {};
    std::array<std::future<LineReadings>, kMaxZoneLines> readings;
    for (std::size_t i = first; i < lines.size(); ++i)
        if (engines[i])
            readings[i] = std::async(std::launch::async, ReadLine, std::ref(*engines[i]), std::cref(lines[i]), i,
                                     lines.size(), weighDoubt, deadline);
    LineCandidates candidates;
    for (std::size_t i = 0; i < kMaxZoneLines; ++i) {
        if (!readings[i].valid()) continue;
        LineReadings line = readings[i].get();
        candidates[i] = std::move(line.believed);
        if (allReadings) {
            std::ranges::move(line.all, std::back_inserter(allReadings->texts[i]));
            std::ranges::move(line.lookAlikes, std::back_inserter(allReadings->lookAlikes[i]));
        }
        if (confirming) std::ranges::move(line.confirming, std::back_inserter((*confirming)[i]));
    }
    if (deadline.Passed()) return {};
    return candidates;
}

// Told by the fillers, which point the wrong way in a strip that is upside down.
WayUp WayUpOf(const LineCandidates& candidates) {
    constexpr std::ptrdiff_t kFewestFillers = 2;
    std::string text;
    for (const auto& line : candidates)
        if (!line.empty()) text += line.front();
    const auto reversed = std::ranges::count(text, '>');
    const auto upright = std::ranges::count(text, '<');
    if (reversed >= kFewestFillers && reversed > upright) return WayUp::kUpsideDown;
    if (upright >= kFewestFillers && upright > reversed) return WayUp::kUpright;
    return WayUp::kUnknown;
}

}  // namespace

void ZVInitTesseract() { SharedEngines(); }

LineCandidates ZVExtractTextFromImage(ZoneStrip& strip, ZVOCRSpeed speed, WayUp& wayUp, AllReadings& allReadings,
                                      Deadline deadline, std::optional<LineCandidates>* shapes) {
    Engines& engines = SharedEngines();
    const std::lock_guard lock(engines.reading);
    const bool accurate = speed == ZVOCRSpeed::kAccurate;
    std::vector<ZVImage> lines = splitPixByValleys(strip.pix.get());

    // Two lines are enough to tell which way is up.
    LineCandidates glance;
    WayUp thisWay = wayUp;
    if (!accurate || wayUp == WayUp::kUnknown) {
        const std::size_t first = accurate && lines.size() == kMaxZoneLines ? 1 : 0;
        glance = ReadLines(engines.fast, lines, false, deadline, first);
        thisWay = WayUpOf(glance);  // a glance read at every speed decides for its own strip
        if (thisWay != WayUp::kUnknown) wayUp = thisWay;
        if (shapes && accurate && first == 0 && thisWay != WayUp::kUpsideDown && !deadline.Passed()) *shapes = glance;
        if (thisWay != WayUp::kUpsideDown)
            for (std::size_t i = 0; i < kMaxZoneLines; ++i)
                std::ranges::copy(glance[i], std::back_inserter(allReadings.shapes[i]));
    }
    if (thisWay == WayUp::kUpsideDown) {
        pixRotate180(strip.pix.get(), strip.pix.get());
        strip.corners = ZVPointsRotateClockwise(strip.corners, 2);
        lines = splitPixByValleys(strip.pix.get());
    } else if (!accurate) {
        return glance;
    }
    return ReadLines(accurate ? engines.accurate : engines.fast, lines, accurate, deadline, 0,
                     accurate ? &allReadings : nullptr);
}

LineCandidates ReadUprightStrip(const ZoneStrip& strip, AllReadings& allReadings, LineCandidates& confirming,
                                Deadline deadline) {
    Engines& engines = SharedEngines();
    const std::lock_guard lock(engines.reading);
    return ReadLines(engines.accurate, splitPixByValleys(strip.pix.get()), true, deadline, 0, &allReadings,
                     &confirming);
}

}  // namespace NSZentrova
