// One Tesseract engine.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"

namespace NSZentrova::platform {

struct OcrSettings {
    enum class Mode { kLegacy = 0, kDefault = 3 };
    enum class Layout { kSingleLine = 7, kScatteredText = 11 };

    std::filesystem::path dataFolder;  // empty for the data installed on the system
    std::string language;
    Mode mode = Mode::kDefault;
    Layout layout = Layout::kSingleLine;
    std::map<std::string, std::string> variables;
    bool weighsOtherReadings = false;  // fills OcrSymbol::others, at some cost in time
};

struct OcrSymbol {
    struct Reading {
        std::string text;  // UTF-8
        float confidence = 0;
    };

    std::string text;  // UTF-8, never empty
    std::optional<ZVRectInt> box;
    float confidence = 0;  // 0 to 100
    bool startsWord = false;
    std::vector<Reading> others;  // what else the recognizer took the symbol for, most likely first
};

struct OcrLine {
    std::vector<OcrSymbol> symbols;
};

// For one thread at a time.
class OcrEngine {
public:
    virtual ~OcrEngine() = default;

    // The lines of a one-byte image in reading order; none when the engine fails, or when the deadline passes before
    // the last word is read. The layout of the lines, which comes first, runs to its end.
    virtual std::optional<std::vector<OcrLine>> Recognize(const ZVImage& grey, Deadline deadline = {}) = 0;
};

// Null, with the reason logged, when Tesseract or its data cannot be loaded.
std::unique_ptr<OcrEngine> CreateOcrEngine(const OcrSettings& settings);

// What the module exports.
using MakeOcrEngine = void(const OcrSettings& settings, std::unique_ptr<OcrEngine>& engine);

}  // namespace NSZentrova::platform
