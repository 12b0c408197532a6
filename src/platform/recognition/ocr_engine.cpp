/*
 * Asks the exported function of the OCR module for an engine. A std::exception on the way is
 * logged, and the pointer stays null unless an engine was made.
 */
#include "platform/recognition/ocr_engine.h"

#include "platform/recognition/module.h"
#include "platform/system/system_log.h"

namespace NSZentrova::platform {

std::unique_ptr<OcrEngine> CreateOcrEngine(const OcrSettings& settings) {
    std::unique_ptr<OcrEngine> engine;
    try {
        reinterpret_cast<MakeOcrEngine*>(FindModuleEntry("ocr_engine", "ZentrovaMakeOcrEngine"))(settings, engine);
    } catch (const std::exception& error) {
        SystemLog("Error loading OCR data: " + settings.language + "  " + error.what());
    }
    return engine;
}

}  // namespace NSZentrova::platform
