/*
 * Holds what the host program and the SDK share in one static object, and tells observers about
 * events. Observers are kept weakly: the value that observe returns keeps one subscribed, and
 * letting go of it ends the subscription.
 */
#include "zentrova_sdk/application.h"

#include <utility>
#include <vector>

#include "zentrova_sdk/main_loop.h"

namespace ZentrovaSDK {
namespace {

using Observer = std::function<void(Application::Event)>;

struct Host {
    // A desktop window is held no way round, and shows its frames as they come.
    InterfaceOrientation orientation = InterfaceOrientation::kUnknown;
    std::vector<std::weak_ptr<Observer>> observers;
    Application::PhotoPicker photoPicker;
    std::function<void()> vibrator;
};

Host& TheHost() {
    static Host host;
    return host;
}

}  // namespace

InterfaceOrientation Application::interfaceOrientation() { return TheHost().orientation; }

void Application::setInterfaceOrientation(InterfaceOrientation orientation) {
    // The new value is stored before anyone is notified, so observers that ask for it see it.
    // Setting the same value again notifies nobody.
    if (std::exchange(TheHost().orientation, orientation) != orientation) notify(Event::kDidChangeOrientation);
}

void Application::notify(Event event) {
    const auto observers = TheHost().observers;  // an observer may add others
    // The lock keeps a function alive during its own call, even if it drops its observation there.
    for (const auto& weak : observers)
        if (const auto observer = weak.lock()) (*observer)(event);
}

Application::Observation Application::observe(Observer observer) {
    auto& observers = TheHost().observers;
    // Ended subscriptions are cleared only here, which keeps the list from growing as observers
    // come and go.
    std::erase_if(observers, [](const auto& weak) { return weak.expired(); });
    auto shared = std::make_shared<Observer>(std::move(observer));
    observers.push_back(shared);
    return shared;
}

Application::PhotoPicker Application::photoPicker() { return TheHost().photoPicker; }

void Application::setPhotoPicker(PhotoPicker picker) { TheHost().photoPicker = std::move(picker); }

void Application::setVibrator(std::function<void()> vibrator) { TheHost().vibrator = std::move(vibrator); }

void Application::vibrate() {
    // The vibrator is looked up when the posted task runs, so one that is replaced before then is
    // not called.
    MainLoop::post([] {
        if (TheHost().vibrator) TheHost().vibrator();
    });
}

}  // namespace ZentrovaSDK
