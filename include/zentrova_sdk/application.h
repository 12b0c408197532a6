#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "zentrova/export.h"
#include "zentrova_sdk/types.h"

namespace ZentrovaSDK {

/// How the screen is held. Camera frames are upright in landscapeRight, which `unknown` also stands for.
enum class InterfaceOrientation { kUnknown, kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft };

/// What only the host application knows or can do. Main thread only, except for vibrate().
class ZENTROVA_API Application {
public:
    enum class Event {
        kWillResignActive,
        kDidBecomeActive,
        kDidEnterBackground,
        kWillEnterForeground,
        kDidChangeOrientation,
    };

    /// The observer is called for as long as a copy of this exists.
    using Observation = std::shared_ptr<void>;

    /// Lets the user choose a photo, then calls `answer` on the main thread: with none when the user cancels.
    using PhotoPicker = std::function<void(std::function<void(const std::optional<Bitmap>&)> answer)>;

    Application() = delete;

    /// kUnknown, as for a desktop window, until the application says otherwise.
    static InterfaceOrientation interfaceOrientation();
    static void setInterfaceOrientation(InterfaceOrientation orientation);

    static void notify(Event event);
    [[nodiscard]] static Observation observe(std::function<void(Event)> observer);

    static PhotoPicker photoPicker();
    static void setPhotoPicker(PhotoPicker picker);

    /// The vibrator is called on the main thread. Without one, nothing happens.
    static void setVibrator(std::function<void()> vibrator);
    static void vibrate();
};

}  // namespace ZentrovaSDK
