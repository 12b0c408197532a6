/*
 * Checks or clamps what the application sets, stores it and, for some settings, tells the change
 * delegate through the main loop. Announce is the shared path for that: it posts a task and looks
 * the delegate up only when the task runs. The thread limit and the multicode caching options go
 * to the engine's global options instead, so they are not kept per settings object.
 */
#include "zentrova_sdk/zentrova_config.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "zentrova_sdk/main_loop.h"
#include "zentrova_sdk/zentrova_error.h"

namespace ZentrovaSDK {
namespace {

using ZentrovaCore::Config;

constexpr float kSlowestTransition = 0.1F;
constexpr float kFastestTransition = 1;

// Tells whoever is the delegate on a later turn of the main loop, never from within the setter. Settings held by a
// shared_ptr are kept until then; others may be gone, which their lifetime token tells.
template <class Settings, class Message>
void Announce(Settings& settings, std::weak_ptr<const bool> lifetime, Message message) {
    // The lock yields null when no shared_ptr owns the settings. The task then has only the bare
    // reference, so it must check `lifetime` before touching it.
    MainLoop::post([shared = settings.weak_from_this().lock(), &settings, lifetime = std::move(lifetime), message] {
        if (!shared && lifetime.expired()) return;
        if (const auto delegate = settings.configChangeDelegate().lock()) std::invoke(message, *delegate);
    });
}

// Both axes are measured against the same full width, since a region is relative to the view. A
// NaN fails the comparisons and is refused.
bool LiesWithinTheView(const Rect& region) {
    constexpr double kLastOrigin = 99;
    const auto fits = [](double start, double length) {
        return start >= 0 && start <= kLastOrigin && length > 0 && start + length <= Rect::fullScreen().width;
    };
    return fits(region.x, region.width) && fits(region.y, region.height);
}

}  // namespace

void ZentrovaARConfig::setArMode(ZentrovaARMode value) {
    arMode_.set(value);
    Announce(*this, lifetime_, &ZentrovaConfigChangeDelegate::didChangeARSetting);
}

void ZentrovaARConfig::setLocationTransitionSpeed(float value) {
    // 0.05 is stored as 0.1 and 3 as 1.
    locationTransitionSpeed_.set(std::clamp(value, kSlowestTransition, kFastestTransition));
}

std::shared_ptr<ZentrovaConfig> ZentrovaConfig::initWithDefaultDecoderConfig() {
    auto settings = std::make_shared<ZentrovaConfig>();
    settings->setDecoderConfig(Config::createConfig().config());
    return settings;
}

std::optional<Error> ZentrovaConfig::setRegionOfInterest(const Rect& region) {
    // The check looks at the standardized form, but the region is stored as given, so whoever
    // reads it has to standardize it again.
    if (!LiesWithinTheView(region.standardized())) return nsError(ZentrovaError::invalidROIFormat);
    setAndAnnounce(regionOfInterest_, region);
    return std::nullopt;
}

void ZentrovaConfig::setArConfig(std::shared_ptr<ZentrovaARConfig> value) {
    // Null becomes a fresh default, because callers such as ScanController dereference arConfig()
    // without a check.
    arConfig_.set(value ? std::move(value) : std::make_shared<ZentrovaARConfig>());
}

void ZentrovaConfig::setZentrovaResolution(ZentrovaResolution value) {
    zentrovaResolution_.set(value);
    // The resolution is read when the task runs, so two changes in one turn give two calls that
    // both carry the later value.
    Announce(*this, lifetime_, [this](ZentrovaConfigChangeDelegate& delegate) {
        delegate.didChangeCameraResolutionWithResolution(zentrovaResolution());
    });
}

void ZentrovaConfig::announceUISetting() {
    Announce(*this, lifetime_, &ZentrovaConfigChangeDelegate::didChangeUISetting);
}

std::optional<Error> ZentrovaConfig::setThreadsLimit(std::int64_t limit) {
    // The range check comes first, so the cast cannot cut the number short, and a limit that the
    // engine refuses is not recorded.
    if (limit < 1 || limit > maxThreads_ ||
        Config::setGlobalOption(Config::kMaximumThreads, static_cast<int>(limit)) != 0)
        return nsError(ZentrovaError::argumentOutOfBounds);
    setDecoderThreads(limit);
    return std::nullopt;
}

std::int64_t ZentrovaConfig::getThreadsLimit() { return Config::getGlobalOption(Config::kMaximumThreads); }

void ZentrovaConfig::setMulticodeCachingEnabled(bool enabled) {
    Config::setGlobalOption(Config::kMulticodeCachingEnabled, enabled ? 1 : 0);
}

bool ZentrovaConfig::getMulticodeCachingEnabled() {
    return Config::getGlobalOption(Config::kMulticodeCachingEnabled) != 0;
}

void ZentrovaConfig::setMulticodeCachingDuration(std::int64_t milliseconds) {
    using Limits = std::numeric_limits<int>;
    // Narrowing without the clamp could change the value: 3000000000 becomes 2147483647 here.
    const auto duration = static_cast<int>(std::clamp<std::int64_t>(milliseconds, Limits::min(), Limits::max()));
    Config::setGlobalOption(Config::kMulticodeCachingDuration, duration);
}

std::int64_t ZentrovaConfig::getMulticodeCachingDuration() {
    return Config::getGlobalOption(Config::kMulticodeCachingDuration);
}

}  // namespace ZentrovaSDK
