/*
 * Keeps one process-wide list of cameras and the state of the user's permission to use them.
 * Permission counts as granted until a prompt is installed; from then on requests queue up until
 * the prompt's answer has come back through the main loop.
 */
#include <utility>

#include "zentrova_sdk/capture_device.h"
#include "zentrova_sdk/main_loop.h"

namespace ZentrovaSDK {
namespace {

struct Registry {
    std::optional<std::vector<std::shared_ptr<CaptureDevice>>> devices;
    Cameras::AccessPrompt prompt;
    // Empty while a prompt is installed but has not answered.
    std::optional<bool> granted = true;
    std::vector<std::function<void(bool)>> awaitingAnswer;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

void TakeAnswer(bool granted) {
    TheRegistry().granted = granted;
    // The list is emptied first, so a callback may request access again without disturbing the
    // loop.
    for (const auto& callback : std::exchange(TheRegistry().awaitingAnswer, {})) callback(granted);
}

}  // namespace

std::vector<std::shared_ptr<CaptureDevice>> Cameras::available() {
    auto& devices = TheRegistry().devices;
    if (!devices) {
        auto camera = CaptureDevice::open("/dev/video0");
        if (!camera) return {};  // it may be plugged in later
        devices = {std::move(camera)};
    }
    return *devices;
}

void Cameras::setAvailable(std::vector<std::shared_ptr<CaptureDevice>> devices) {
    // An empty list still counts as set, so available() will not look for the default camera.
    std::erase(devices, nullptr);
    TheRegistry().devices = std::move(devices);
}

void Cameras::setAccessPrompt(AccessPrompt prompt) {
    TheRegistry().granted = prompt ? std::nullopt : std::optional(true);
    TheRegistry().prompt = std::move(prompt);
}

void Cameras::requestAccess(std::function<void(bool)> callback) {
    Registry& registry = TheRegistry();
    if (registry.granted) {
        callback(*registry.granted);
        return;
    }
    registry.awaitingAnswer.push_back(std::move(callback));
    // Only the first request in the queue shows the prompt; later ones share its answer.
    if (registry.awaitingAnswer.size() == 1)
        registry.prompt([](bool granted) { MainLoop::post([granted] { TakeAnswer(granted); }); });
}

}  // namespace ZentrovaSDK
