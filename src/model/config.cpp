/*
 * Implements the configuration's checked operations. The settings of a decoder type and line
 * sharpening belong to one Config, while the other custom options and the global options are
 * atomics that the whole process shares, reached through two constant tables. Setters that can
 * refuse test the type, key or range before they write, so a refusal leaves the old value in
 * place.
 */
#include "model/config.h"

#include <limits>
#include <stdexcept>

#include "model/options.h"

namespace NSZentrova {
namespace {

constexpr std::string_view kLineSharpeningKey = "line_sharpening";

// Writing one of these through any Config changes it for every Config in the process, clones
// included. Keys must match exactly, upper and lower case too.
constexpr std::pair<std::string_view, std::atomic<int>*> kCustomOptions[] = {
    {"enable_ocr_functionality", &options::enableOCRFunctionality},
    {"single_line_scan", &options::singleLineScan},
    {"center_only_scan", &options::centerOnlyScan},
    {"tight_1d_location", &options::tight1DLocation},
    {"upce_leading_zero", &options::upceLeadingZero},
    {"location_expanding_1d", &options::enableLocationExpanding1D},
    {"relaxed_2d_location", &options::relaxed2DLocation},
    {"decoding_timeout_ms", &options::decodingTimeoutMs},
    {"SADL_decode_image", &options::SADLDecodeImage},
    {"decode_document_image_only", &options::decodeDocumentImageOnly},
    {"decode_document_min_quality", &options::decodeDocumentMinimumQuality},
};

std::atomic<int>* FindCustomOption(std::string_view key) {
    for (const auto& [name, value] : kCustomOptions)
        if (name == key) return value;
    return nullptr;
}

// A row that names only its atomic is a switch: the default range admits just 0 and 1.
struct GlobalSetting {
    std::atomic<int>* value;
    int minimum = 0;
    int maximum = 1;
};

// In the order of GlobalOption.
constexpr GlobalSetting kGlobalSettings[] = {
    {&options::maximumProcessingTasks, 1, options::kQueueSlots},
    {&options::useGPUImageProcessing},
    {&options::multicodeCaching},
    {&options::multicodeCachingTimeMs, 0, std::numeric_limits<int>::max()},
    {&options::lazyInitialization},
    {&options::restultLocationPreview},
    {&options::disableGPUCompletely},
};

const GlobalSetting* FindGlobalSetting(GlobalOption option) {
    // A negative number becomes a huge index, so the one comparison below refuses it along with
    // numbers past the end.
    const auto index = static_cast<std::size_t>(option);
    return index < std::size(kGlobalSettings) ? &kGlobalSettings[index] : nullptr;
}

}  // namespace

Config::Config() {
    // Without a check character or a minimum length, fragments of other symbols read as these two.
    (*this)[DecoderType::kCodabar].minimumLength = 4;
    (*this)[DecoderType::kMsi].minimumLength = 5;
    (*this)[DecoderType::kMsi].checksum = 1;
}

void Config::Enable(DecoderType type) {
    if (IsKnown(type)) (*this)[type].enabled = true;
}

void Config::Disable(DecoderType type) {
    if (IsKnown(type)) (*this)[type].enabled = false;
}

void Config::SetEnabledDecoders(std::span<const DecoderType> types) {
    // Clearing first makes the list the exact set of enabled types. An empty list disables
    // everything, and unknown types are skipped.
    for (SpecificConfig& decoder : decoders_) decoder.enabled = false;
    for (const DecoderType type : types) Enable(type);
}

std::vector<DecoderType> Config::GetEnabledDecoders() const {
    // The result keeps the listing order of AllDecoderTypes, not the order of the enum or of
    // enabling.
    auto types = GetAvailableDecoders();
    std::erase_if(types, [this](DecoderType type) { return !IsEnabled(type); });
    return types;
}

std::vector<DecoderType> Config::GetAvailableDecoders() {
    const auto types = AllDecoderTypes();
    return {types.begin(), types.end()};
}

int Config::SetLengthRange(DecoderType type, int minimum, int maximum) {
    if (!IsKnown(type)) return kRefused;
    if (minimum < 0 || maximum < 0) throw std::invalid_argument("Length must be positive number");
    // A maximum of 0 means no limit, so 5 and 0 are accepted while 5 and 4 throw. Both checks come
    // before the assignments, so an exception leaves the old range.
    if (maximum > 0 && maximum < minimum) throw std::invalid_argument("Maximum length can't be smaller than minimum");
    (*this)[type].minimumLength = minimum;
    (*this)[type].maximumLength = maximum;
    return kAccepted;
}

int Config::SetExpectedCount(DecoderType type, int count) {
    if (!IsKnown(type)) return kRefused;
    (*this)[type].expectedCount = count;
    return kAccepted;
}

int Config::SetCustomOption(std::string_view key, int value) {
    if (key == kLineSharpeningKey)
        lineSharpening = value;
    else if (auto* option = FindCustomOption(key))
        *option = value;
    else
        return kRefused;
    return kAccepted;
}

int Config::GetCustomOption(std::string_view key) const {
    if (key == kLineSharpeningKey) return lineSharpening;
    const auto* option = FindCustomOption(key);
    return option ? option->load() : kRefused;
}

int Config::SetGlobalOption(GlobalOption option, int value) {
    const GlobalSetting* setting = FindGlobalSetting(option);
    // For kMaximumProcessingTasks the range is 1 to 64, so 0 and 65 are refused.
    if (!setting || value < setting->minimum || value > setting->maximum) return kRefused;
    *setting->value = value;
    return kAccepted;
}

int Config::GetGlobalOption(GlobalOption option) {
    const GlobalSetting* setting = FindGlobalSetting(option);
    return setting ? setting->value->load() : kRefused;
}

}  // namespace NSZentrova
