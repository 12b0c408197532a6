#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zentrova/export.h"
#include "zentrova_sdk/delegates.h"
#include "zentrova_sdk/zentrova_config.h"

namespace ZentrovaSDK {

/// What needs no camera view: scanning still images, and moving whole settings in and out as JSON.
class ZENTROVA_API ZentrovaHelper {
public:
    enum class ZentrovaConfigTemplate {
        all,
        pdfOptimized,
        qr,
        retail1D,
        industrial1D,
        all2D,
        dpm,
        vin,
        dotcode,
        all1D,
        mrz,
        galleryScan,
        composite,
        postalCodes,
        ar,
    };

    using Settings = std::shared_ptr<ZentrovaConfig>;

    /// Receives the settings that were passed in, changed in place; or null and an error, with nothing changed.
    using Completion = std::function<void(const Settings& settings, const std::optional<Error>& error)>;

    /// Decodes in the background and answers exactly once, on the main thread: with the results, a thumbnail of each
    /// and the upright image, or with empty lists. An image that cannot be prepared for scanning is answered at once,
    /// on the calling thread. A busy engine is waited for. The delegate is kept alive until the answer. The decoder
    /// configuration is left with the settings' region of interest and a maximum of 200 results.
    static void scanImage(const Bitmap& image, const Settings& settings,
                          std::shared_ptr<ZentrovaResultDelegate> delegate);

    /// Scans the photo that Application::photoPicker() comes back with. Without one, the delegate hears nothing.
    static void scanFromGalleryWithZvrConfig(const Settings& settings,
                                             std::shared_ptr<ZentrovaResultDelegate> delegate);

    /// The holder's photo among the extras of a parsed South African driving licence.
    static std::optional<Bitmap> sadlImageFromExtra(const ZVDecoderResult::Extras& extra);

    /// Calls `finished` before it returns. If the template cannot be loaded, that is logged and nothing changes.
    static void applyConfigSettingsFromTemplate(const Settings& settings, ZentrovaConfigTemplate configTemplate,
                                                const std::function<void(const Settings&)>& finished = {});

    /// The template with this name in templates.json, such as "retail_1d".
    static std::optional<ZentrovaConfigTemplate> templateNamed(std::string_view name);

    /// Downloads over http or https and returns at once. `finished` runs on a background thread.
    static void applyConfigSettingsFromURL(const Settings& settings, const std::string& url, Completion finished);

    /// `name` is that of a file among the library's resources, not a path. Calls `finished` before it returns.
    static void applyConfigSettingsFromFile(const Settings& settings, const std::string& name,
                                            const Completion& finished);

    /// Calls `finished` before it returns.
    static void applyConfigSettingsFromJson(const Settings& settings, std::string_view json,
                                            const Completion& finished);

    /// None for settings without a decoder configuration.
    static std::optional<std::string> configToJSON(const ZentrovaConfig& settings);
};

}  // namespace ZentrovaSDK
