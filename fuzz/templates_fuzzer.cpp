// Any text as the file of built-in templates, one of whose entries is applied the way an application applies a
// template. Whatever settings it gives can be exported.
#include <array>
#include <iostream>
#include <string_view>

#include "scanner/settings/json_import.h"
#include "zentrova_sdk/zentrova_helper.h"

using namespace ZentrovaSDK;

namespace {

constexpr std::array<std::string_view, 16> kNames{
    "all",     "pdf_optimized", "qr",  "retail_1d",    "industrial_1d", "all_2d",       "dpm", "vin",
    "dotcode", "all_1d",        "mrz", "gallery_scan", "composite",     "postal_codes", "ar",  ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace NSZentrova::scanner;
    if (size == 0) return 0;
    std::cout.setstate(std::ios::failbit);  // the warnings
    const std::string_view name = kNames[data[0] % kNames.size()];
    const JsonDocument document = ParseJSON({reinterpret_cast<const char*>(data + 1), size - 1});
    const auto entry = document.error ? std::nullopt : JsonObject::Of(document.root);
    const auto chosen = entry ? entry->Object(name) : std::nullopt;
    if (!chosen) return 0;
    const auto settings = ZentrovaConfig::initWithDefaultDecoderConfig();
    ApplyJSONObject(*settings, *chosen);
    MainLoop::runUntilIdle();
    if (!ZentrovaHelper::configToJSON(*settings)) std::abort();
    return 0;
}
