// The places that ZentrovaHelper takes whole settings from.
#include <algorithm>
#include <array>

#include "platform/dispatch/work_queue.h"
#include "platform/network/url_loader.h"
#include "platform/system/system_log.h"
#include "scanner/settings/json_import.h"
#include "zentrova_sdk/zentrova_helper.h"

namespace ZentrovaSDK {
namespace {

using namespace NSZentrova::scanner;
using Template = ZentrovaHelper::ZentrovaConfigTemplate;

// Indexed by ZentrovaConfigTemplate.
constexpr std::array<std::string_view, 15> kTemplateKeys{
    "all",     "pdf_optimized", "qr",  "retail_1d",    "industrial_1d", "all_2d",       "dpm", "vin",
    "dotcode", "all_1d",        "mrz", "gallery_scan", "composite",     "postal_codes", "ar"};

// The enum value picks a key, and the object under that key in the template file is applied to the
// settings.
std::optional<Error> ApplyTemplate(ZentrovaConfig& settings, Template configTemplate) {
    const JsonDocument document = loadJSON("templates.json");
    if (document.error) return document.error;
    const auto index = static_cast<std::size_t>(configTemplate);
    // The bounds check comes before the array is read. A value outside the enum and a key that the
    // file lacks both end in the same error below, with the settings untouched.
    const auto entry =
        index < kTemplateKeys.size() ? JsonObject::Of(document.root)->Object(kTemplateKeys[index]) : std::nullopt;
    if (!entry) return nsError(ZentrovaError::invalidDataFormat);
    ApplyJSONObject(settings, *entry);
    return std::nullopt;
}

std::optional<Error> ApplyResource(ZentrovaConfig& settings, const std::string& name) {
    const JsonDocument document = loadJSON(name);
    // Nothing is applied when loading fails, so the settings then stay as they were.
    if (!document.error) ApplyJSONObject(settings, *JsonObject::Of(document.root));
    return document.error;
}

// Waits for the response, which is why the public method runs it on a work queue. The settings are
// not touched unless the response is usable.
std::optional<Error> ApplyDownload(ZentrovaConfig& settings, const std::string& url) {
    const UrlResponse response = LoadUrl(url);
    // This comes first because a status has no meaning when the transfer itself failed.
    if (response.transportError) return response.transportError;
    // An error page may well be JSON, and would switch off every decoder.
    const bool success = response.status / 100 == 2;
    // A status of 204 passes the division, as 204 / 100 is 2, but its empty body is still refused.
    // A 304 gives 3 and fails.
    if (!success || response.body.empty()) return nsError(ZentrovaError::dataUnavailable);
    return applyJSONData(settings, response.body);
}

// The common end of all the ways to apply settings. `apply` changes the given object in place and
// returns an error or nothing.
template <class Apply, class Source>
void ApplyAndReport(const ZentrovaHelper::Settings& settings, Apply apply, const Source& source,
                    const ZentrovaHelper::Completion& finished) {
    // Missing settings are reported as an error without calling `apply`, which dereferences them.
    const std::optional<Error> error = settings ? apply(*settings, source) : nsError(ZentrovaError::configNotSet);
    // The completion gets either the settings and no error, or null and the error. It may be left
    // empty.
    if (finished) finished(error ? nullptr : settings, error);
}

}  // namespace

void ZentrovaHelper::applyConfigSettingsFromTemplate(const Settings& settings, Template configTemplate,
                                                     const std::function<void(const Settings&)>& finished) {
    // This callback has no error parameter, so a failure goes to the log alone.
    ApplyAndReport(settings, ApplyTemplate, configTemplate, [](const Settings& /*applied*/, const auto& error) {
        if (error) SystemLog("The template was not applied: " + error->message);
    });
    // Called after a failure too, with the settings as passed in, which may be null. The caller
    // cannot tell from it whether the template was applied.
    if (finished) finished(settings);
}

// The inverse of the lookup in ApplyTemplate: the position of the key is the enum value, so "qr"
// gives 2. The name must match exactly, including case.
std::optional<Template> ZentrovaHelper::templateNamed(std::string_view name) {
    const auto* const key = std::find(kTemplateKeys.begin(), kTemplateKeys.end(), name);
    if (key == kTemplateKeys.end()) return std::nullopt;
    return static_cast<Template>(key - kTemplateKeys.begin());
}

// Returns before the download is done. Both the change to the settings and the call of `finished`
// happen on the global queue, so neither may rely on the caller's thread. The task holds its own
// copy of the address, since the caller's string may be gone by then.
void ZentrovaHelper::applyConfigSettingsFromURL(const Settings& settings, const std::string& url, Completion finished) {
    WorkQueue::Global().Post(
        [settings, url, finished = std::move(finished)] { ApplyAndReport(settings, ApplyDownload, url, finished); });
}

// Works on the calling thread, and `finished` has been called by the time this returns.
void ZentrovaHelper::applyConfigSettingsFromFile(const Settings& settings, const std::string& name,
                                                 const Completion& finished) {
    ApplyAndReport(settings, ApplyResource, name, finished);
}

void ZentrovaHelper::applyConfigSettingsFromJson(const Settings& settings, std::string_view json,
                                                 const Completion& finished) {
    // The text is applied during this call, with the same function that handles a downloaded body.
    ApplyAndReport(settings, applyJSONData, json, finished);
}

}  // namespace ZentrovaSDK
