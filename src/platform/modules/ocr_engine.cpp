// The module that reads text with Tesseract.
#include "platform/recognition/ocr_engine.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "platform/images/leptonica_messages.h"
#include "platform/recognition/module.h"

namespace NSZentrova::platform {
namespace {

// Built with OpenMP, Tesseract spreads each small layer over four threads that spin between layers, which is many
// times slower than one thread whenever the cores are busy. The setting concerns the calling thread only.
class WithoutOpenMpTeams {
public:
    WithoutOpenMpTeams() {
        if (setLevels_) setLevels_(0);
    }
    WithoutOpenMpTeams(const WithoutOpenMpTeams&) = delete;
    WithoutOpenMpTeams& operator=(const WithoutOpenMpTeams&) = delete;
    ~WithoutOpenMpTeams() {
        if (setLevels_) setLevels_(previousLevels_);
    }

private:
    int (*getLevels_)() = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"));
    void (*setLevels_)(int) = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    int previousLevels_ = getLevels_ ? getLevels_() : 1;
};

// The choices other than the symbol itself; Tesseract lists the symbol among them.
std::vector<OcrSymbol::Reading> OtherReadingsAt(const tesseract::ResultIterator& position, std::string_view symbol) {
    std::vector<OcrSymbol::Reading> others;
    tesseract::ChoiceIterator choice(position);
    do {
        const char* text = choice.GetUTF8Text();
        if (text && text[0] != '\0' && text != symbol) others.push_back({text, choice.Confidence()});
    } while (choice.Next());
    std::ranges::stable_sort(others, std::ranges::greater{}, &OcrSymbol::Reading::confidence);
    return others;
}

std::optional<OcrSymbol> SymbolAt(const tesseract::ResultIterator& position, bool weighsOthers) {
    const std::unique_ptr<char[]> text(position.GetUTF8Text(tesseract::RIL_SYMBOL));
    if (!text || text[0] == '\0') return std::nullopt;
    OcrSymbol symbol{.text = text.get(),
                     .confidence = position.Confidence(tesseract::RIL_SYMBOL),
                     .startsWord = position.IsAtBeginningOf(tesseract::RIL_WORD)};
    int left = 0, top = 0, right = 0, bottom = 0;
    if (position.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
        symbol.box = {left, top, right - left, bottom - top};
    if (weighsOthers) symbol.others = OtherReadingsAt(position, symbol.text);
    return symbol;
}

class TesseractEngine final : public OcrEngine {
public:
    explicit TesseractEngine(const OcrSettings& settings) : weighsOthers_(settings.weighsOtherReadings) {
        QuietLeptonica();
        // Given to Init, because the switches of the dictionaries have no effect afterwards.
        std::vector<std::string> names{"debug_file"};
        std::vector<std::string> values{"/dev/null"};
        for (const auto& [name, value] : settings.variables) {
            names.push_back(name);
            values.push_back(value);
        }
        if (weighsOthers_) {
            // The recognizer's own scores of the symbols it set aside, rather than none.
            names.emplace_back("lstm_choice_mode");
            values.emplace_back("2");
        }
        const char* folder = settings.dataFolder.empty() ? nullptr : settings.dataFolder.c_str();
        const auto mode = static_cast<tesseract::OcrEngineMode>(settings.mode);
        if (api_.Init(folder, settings.language.c_str(), mode, nullptr, 0, &names, &values, false) != 0)
            throw std::runtime_error("Tesseract could not load it");
        api_.SetPageSegMode(static_cast<tesseract::PageSegMode>(settings.layout));
    }

    std::optional<std::vector<OcrLine>> Recognize(const ZVImage& grey, Deadline deadline) override {
        const WithoutOpenMpTeams serial;
        api_.SetImage(grey.pixels, grey.width, grey.height, 1, grey.width);
        // Asked before each word whether to go on; told not to, Tesseract gives up the whole image.
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = [](void* end, int) { return static_cast<const Deadline*>(end)->Passed(); };
        monitor.cancel_this = &deadline;
        if (api_.Recognize(&monitor) != 0) return std::nullopt;
        std::vector<OcrLine> lines;
        const std::unique_ptr<tesseract::ResultIterator> position(api_.GetIterator());
        for (bool more = position != nullptr; more; more = position->Next(tesseract::RIL_SYMBOL)) {
            auto symbol = SymbolAt(*position, weighsOthers_);
            if (!symbol) continue;
            if (lines.empty() || position->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) lines.emplace_back();
            lines.back().symbols.push_back(std::move(*symbol));
        }
        return lines;
    }

private:
    bool weighsOthers_ = false;
    tesseract::TessBaseAPI api_;
};

}  // namespace

ZENTROVA_MODULE_ENTRY void ZentrovaMakeOcrEngine(const OcrSettings& settings, std::unique_ptr<OcrEngine>& engine) {
    static std::mutex mutex;  // creating an engine writes Tesseract's global parameters
    const std::lock_guard lock(mutex);
    engine = std::make_unique<TesseractEngine>(settings);
}
static_assert(std::is_same_v<decltype(ZentrovaMakeOcrEngine), MakeOcrEngine>);

}  // namespace NSZentrova::platform
