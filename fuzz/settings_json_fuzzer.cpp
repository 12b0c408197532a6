// Any text may be offered as settings or as a parsed licence. Whatever settings it gives can be exported again.
#include <cstdint>
#include <iostream>
#include <string_view>

#include "zentrova_sdk/zentrova_sdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZentrovaSDK;
    std::cout.setstate(std::ios::failbit);  // the warnings
    const auto exportAfterImporting = [](std::string_view json) {
        const auto settings = ZentrovaConfig::initWithDefaultDecoderConfig();
        ZentrovaHelper::applyConfigSettingsFromJson(settings, json, {});
        MainLoop::runUntilIdle();
        return ZentrovaHelper::configToJSON(*settings).value();
    };
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    exportAfterImporting(exportAfterImporting(text));
    ZentrovaHelper::sadlImageFromExtra({{"formattedJSON", std::string(text)}});
    return 0;
}
