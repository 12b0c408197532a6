/*
 * Wraps the engine's settings for applications: a Config holds shared state, and its member
 * functions lock that state for a single statement to read or write one value. Plain integers and
 * strings cross this boundary and are cast to the engine's enums on the way in and back again on
 * the way out. The handles from getConfigForDecoder are given the same state, whereas copying a
 * Config makes a separate one. The static functions go straight to the engine and depend on no
 * Config object.
 */
#include "zentrova/config.h"

#include <algorithm>

#include "api/shared_config.h"
#include "engine/engine.h"
#include "parsers/sadl/decryption.h"

namespace ZentrovaCore {
namespace {

using NSZentrova::DecoderType;

// Converts element by element and keeps the order; an empty list gives an empty list. The cast is
// explicit because a scoped enum does not convert to or from int by itself.
template <class To, class From>
std::vector<To> CastAll(const std::vector<From>& values) {
    std::vector<To> result(values.size());
    std::ranges::transform(values, result.begin(), [](From value) { return static_cast<To>(value); });
    return result;
}

}  // namespace

ConfigResponse Config::createConfig() {
    const NSZentrova::ConfigResponse created = NSZentrova::CreateConfig();
    ConfigResponse response(created.message);
    response.setResult(created.result);
    response.setConfig(std::make_shared<Config>(Config(*created.config)));
    return response;
}

Config::Config(const NSZentrova::Config& settings) : state_(std::make_shared<NSZentrova::SharedConfig>(settings)) {}

// The other configuration is read once under its lock, and the copy gets a state of its own. Later
// changes to either one do not reach the other.
Config::Config(const Config& other) : Config(other.getZvConfig()) {}

// The values are copied, so that handles on this configuration stay bound to it.
Config& Config::operator=(const Config& other) {
    if (this == &other) return *this;
    // The other side is copied and its lock released before this side is locked. Two locks are
    // therefore not held together, and a = b on one thread cannot deadlock with b = a on another.
    NSZentrova::Config settings = other.getZvConfig();
    *state_->Lock() = std::move(settings);
    return *this;
}

NSZentrova::Config Config::getZvConfig() const { return *state_->Lock(); }

// An unknown number is turned away here, so a SpecificConfig is made only for a decoder that
// IsKnown accepts.
std::optional<SpecificConfig> Config::getConfigForDecoder(int decoderType) {
    if (!IsKnown(DecoderType{decoderType})) return std::nullopt;
    return SpecificConfig(state_, decoderType);
}

void Config::setEnabledDecoders(const std::vector<int>& decoderTypes) {
    state_->Lock()->SetEnabledDecoders(CastAll<DecoderType>(decoderTypes));
}

std::vector<int> Config::getEnabledDecoders() const { return CastAll<int>(state_->Lock()->GetEnabledDecoders()); }

std::vector<int> Config::getAvailableDecoders() const {
    return CastAll<int>(NSZentrova::Config::GetAvailableDecoders());
}

// Each call takes the lock anew. Reading a value and then setting it is two steps, and another
// thread may change the setting in between.
int Config::decodingSpeed() const { return state_->Lock()->decodingSpeed; }
void Config::setDecodingSpeed(int speed) { state_->Lock()->decodingSpeed = speed; }

int Config::maximumResultsCount() const { return state_->Lock()->maximumResultsCount; }
void Config::setMaximumResultsCount(int count) { state_->Lock()->maximumResultsCount = count; }

int Config::duplicatesDelayMs() const { return state_->Lock()->duplicatesDelayMs; }
void Config::setDuplicatesDelayMs(int milliseconds) { state_->Lock()->duplicatesDelayMs = milliseconds; }

bool Config::upcEanDeblur() const { return state_->Lock()->upcEanDeblur; }
void Config::setUpcEanDeblur(bool enabled) { state_->Lock()->upcEanDeblur = enabled; }

bool Config::enableMisshaped1D() const { return state_->Lock()->enableMisshaped1D; }
void Config::setEnableMisshaped1D(bool enabled) { state_->Lock()->enableMisshaped1D = enabled; }

bool Config::enableVINRestrictions() const { return state_->Lock()->enableVINRestrictions; }
void Config::setEnableVINRestrictions(bool enabled) { state_->Lock()->enableVINRestrictions = enabled; }

int Config::enableComposite() const { return state_->Lock()->enableComposite; }
void Config::setEnableComposite(int enabled) { state_->Lock()->enableComposite = enabled; }

std::string Config::encodingCharacterSet() const { return state_->Lock()->encodingCharacterSet; }
void Config::setEncodingCharacterSet(const std::string& name) { state_->Lock()->encodingCharacterSet = name; }

int Config::formatting() const { return static_cast<int>(state_->Lock()->formatting); }
void Config::setFormatting(int formatting) { state_->Lock()->formatting = NSZentrova::Formatting{formatting}; }

// `auto` without a reference copies the region while the lock is held; the return below runs after
// it has been released.
Rect Config::regionOfInterest() const {
    const auto [left, top, width, height] = state_->Lock()->RegionOfInterest();
    return {left, top, width, height};
}

// All four values go in under one lock, so a reader cannot see the left edge of one region with
// the width of another.
void Config::setRegionOfInterestWithLeft(float left, float top, float width, float height) {
    state_->Lock()->SetRegionOfInterest(left, top, width, height);
}

int Config::getcustomOption(const std::string& key) const { return state_->Lock()->GetCustomOption(key); }
void Config::setcustomOption(const std::string& key, int value) { state_->Lock()->SetCustomOption(key, value); }

int Config::getGlobalOption(int option) {
    return NSZentrova::Config::GetGlobalOption(NSZentrova::GlobalOption{option});
}

int Config::setGlobalOption(int option, int value) {
    return NSZentrova::Config::SetGlobalOption(NSZentrova::GlobalOption{option}, value);
}

// Translates the engine's yes or no into the integer codes kAccepted and kRefused.
int Config::setSADLPublicKeys(int version, const std::string& key128, const std::string& key74) {
    const bool accepted = NSZentrova::ZVSADLCore::SetPublicKeys(version, key128, key74);
    return accepted ? NSZentrova::Config::kAccepted : NSZentrova::Config::kRefused;
}

}  // namespace ZentrovaCore
