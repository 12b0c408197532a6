/*
 * Applies JSON text to existing settings, changing them in place. The text is parsed, then the
 * decoder, view and AR sections are applied in turn, each member being converted to the type of
 * the setting it replaces. Only a text that fails to parse is returned as an error; an unusable
 * member is at most a printed warning, and the import goes on. What a missing member means depends
 * on the section: it may keep the current value, reset it or switch a decoder off.
 */
#include "scanner/settings/json_import.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "scanner/settings/json_format.h"

namespace NSZentrova::scanner {

// The region, once checked, is stored as the file gives it, past the setter's check in doubles; each of its four
// values counts as a change of the view's settings.
struct RegionImport {
    static void Store(ZentrovaConfig& settings, const Rect& region) {
        // The whole region is set before the first announcement, so whoever reacts to one finds
        // the new values.
        settings.regionOfInterest_.set(region);
        for (std::size_t key = 0; key < kRegionKeys.size(); ++key) settings.announceUISetting();
    }
};

namespace {

using ZentrovaCore::SpecificConfig;

void warn(const std::string& message) { std::cout << "[JSON Warning] " + message + '\n'; }

void WarnOfMissing(std::string_view what, std::string_view where) {
    warn("No value for " + std::string(what) + " in " + std::string(where));
}

// Refuses what Convert would round or clamp. For bool the limits are 0 and 1, so 1 and true pass
// while 2 gives none; for int, 3.0 passes and 3.5 does not.
template <class Integer>
std::optional<Integer> Exactly(const JsonObject& object, std::string_view key) {
    const auto whole = object.Whole(key, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max());
    return whole ? std::optional(static_cast<Integer>(*whole)) : std::nullopt;
}

float AsFloat(double number) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    // Casting a double beyond the range of float is undefined, so 1e300 is first brought down to
    // the largest float.
    return static_cast<float>(std::clamp(number, -kLargest, kLargest));
}

// The member as a setting of type T, if it can be taken for one.
template <class T>
std::optional<T> Convert(const JsonObject& object, std::string_view key) {
    // Number also accepts true and false, so a numeric setting can be given as a flag.
    const auto number = object.Number(key);
    if constexpr (std::is_same_v<T, std::string>) {
        return object.Text(key);
    } else if constexpr (std::is_same_v<T, Color>) {
        if (const auto packed = Exactly<std::int64_t>(object, key)) return ColorOfArgb(*packed);
    } else if constexpr (std::is_enum_v<T>) {
        constexpr std::int64_t kAny = std::numeric_limits<std::int64_t>::max();
        if (const auto value = object.Whole(key, -kAny, kAny)) return fromRawValue<T>(*value);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return Exactly<T>(object, key);
    } else if constexpr (std::is_same_v<T, bool>) {
        // Looser than Exactly<bool>: every number converts, but only an integer part of 1 means
        // true.
        if (number) return IntegerPart<int>(*number) == 1;
    } else if constexpr (std::is_same_v<T, float>) {
        if (number) return AsFloat(*number);
    } else {
        // Cuts off the fraction and clamps to the range of T.
        if (number) return IntegerPart<T>(*number);
    }
    return std::nullopt;
}

// The member, or else `current` with a warning.
template <class T>
T Read(const JsonObject& object, std::string_view key, const T& current) {
    // T is deduced from the current value, so the type passed by the caller decides how the member
    // is read.
    if (auto value = Convert<T>(object, key)) return *std::move(value);
    // For an enum, this wording covers an absent key as well as an unknown number.
    if (std::is_enum_v<T>)
        warn("Invalid enum value for key: " + std::string(key));
    else
        WarnOfMissing(key, object.Describe());
    return current;
}

void ApplyLengths(SpecificConfig& decoder, const std::optional<JsonObject>& object) {
    const std::string key(kDecoderKeys.at(decoder.decoderType()));
    const auto minimum = object ? Convert<int>(*object, "minimumLength") : std::nullopt;
    const auto maximum = object ? Convert<int>(*object, "maximumLength") : std::nullopt;
    // The two lengths are set together or not at all, because the setter takes them as a range. A
    // decoder without an object ends up here too.
    if (!minimum || !maximum) {
        WarnOfMissing("minimumLength or maximumLength", key);
        return;
    }
    try {
        decoder.setLengthRangeWithMinimum(*minimum, *maximum);
    } catch (const std::invalid_argument& refusal) {
        // The parentheses make the first addition one with a std::string, since two C strings
        // cannot be added.
        warn(refusal.what() + (" in " + key));
    }
}

// An absent option is reset, except that a checksum is too important to be switched off by omission.
void applyDecoderOptions(Config& config, int type, const JsonObject& object) {
    // T comes from the type of the current value, whose content is not used.
    VisitDecoderOptions(config, type, [&]<class T>(std::string_view key, auto decoder, T /*current*/, auto setter) {
        const auto number = object.Number(key);
        if (!number && key == "checksum")
            WarnOfMissing(key, kDecoderKeys.at(type));
        else if constexpr (std::is_same_v<T, bool>)
            (decoder.*setter)(number == 1.0);
        else
            (decoder.*setter)(IntegerPart<T>(number.value_or(0)));
    });
}

void ApplyDecoder(Config& config, int type, const JsonObject& decoders) {
    auto object = decoders.Object(kDecoderKeys.at(type));
    // One member that is not a number, such as "enabled": "yes", makes the whole object count as
    // absent.
    if (object && !object->HoldsOnlyNumbers()) object.reset();

    SpecificConfig decoder = config.getConfigForDecoder(type).value();
    // No object switches the decoder off. An object without "enabled" keeps the current state,
    // with a warning.
    decoder.setEnabled(object && Read(*object, "enabled", decoder.enabled()));
    ApplyLengths(decoder, object);
    if (object) applyDecoderOptions(config, type, *object);
}

// Checked as the 32-bit floats that the export writes, in their own arithmetic, so that a region exported at the edge
// comes back: 0.1f + 99.9f is 100 where the doubles 0.1f and 99.9f make just over it.
bool FitsTheViewAsFloats(float start, float length) {
    constexpr float kLastStart = 99;
    constexpr float kEdge = 100;
    // The sum needs its own test: 60 and 50 are each in range but end at 110. A start of 99 with a
    // length of 1 just fits.
    return start >= 0 && start <= kLastStart && length > 0 && length <= kEdge && start + length <= kEdge;
}

std::optional<Error> applyRegionOfInterest(ZentrovaConfig& settings, const JsonObject& general) {
    // Find, not Number, so a key with a value of the wrong type still counts as an attempt to set
    // the region. Only when all four are absent is the region left alone without an error.
    if (std::ranges::none_of(kRegionKeys, [&](auto key) { return general.Find(key) != nullptr; })) return std::nullopt;
    if (!std::ranges::all_of(kRegionKeys, [&](auto key) { return general.Number(key).has_value(); }))
        return nsError(ZentrovaError::missingROIValues);

    const auto value = [&](int index) { return general.Number(kRegionKeys[index]).value_or(0); };
    // Indices 0 and 2 are x and width, 1 and 3 are y and height. A refused region leaves the
    // current one in place.
    if (!FitsTheViewAsFloats(AsFloat(value(0)), AsFloat(value(2))) ||
        !FitsTheViewAsFloats(AsFloat(value(1)), AsFloat(value(3))))
        return nsError(ZentrovaError::invalidROIFormat);
    RegionImport::Store(settings, {value(0), value(1), value(2), value(3)});
    return std::nullopt;
}

// These are taken only in their exact form, and nothing is said about them.
void ApplyOptionalKeys(ZentrovaConfig& settings, Config& config, const JsonObject& general) {
    const auto integer = [&](std::string_view key) { return Exactly<int>(general, key); };
    const auto flag = [&](std::string_view key) { return Exactly<bool>(general, key); };
    if (const auto value = integer("duplicatesDelayMs")) config.setDuplicatesDelayMs(*value);
    if (const auto value = integer("maximumResultsCount")) config.setMaximumResultsCount(*value);
    if (const auto value = Exactly<std::uint32_t>(general, "formattingType"))
        config.setFormatting(static_cast<int>(*value));
    if (const auto value = general.Text("encodingCharacterSet")) config.setEncodingCharacterSet(*value);
    if (const auto value = flag("enableMisshaped1D")) config.setEnableMisshaped1D(*value);
    if (const auto value = flag("upcEanDeblur")) config.setUpcEanDeblur(*value);
    // Unlike its neighbours, which keep the current value, this one is reset to false when the key
    // is absent or inexact.
    config.setEnableVINRestrictions(flag("enableVINRestrictions").value_or(false));
    if (const auto value = integer("thresholdBetweenDuplicatesScans"))
        settings.setThresholdBetweenDuplicatesScans(*value);
    if (const auto value = flag("showDuplicatesLocations")) settings.setShowDuplicatesLocations(*value);
    // Read as an integer and not as a flag, despite its name.
    if (const auto value = integer("enableComposite")) config.setEnableComposite(*value);
}

void applyGeneralSection(ZentrovaConfig& settings, Config& config, const JsonObject& decoders) {
    const auto general = decoders.Object("general");
    if (!general) {
        WarnOfMissing("general", decoders.Describe());
        return;
    }
    // Convert, not Exactly, so 2.5 is taken as 2 threads.
    if (const auto threads = Convert<std::int64_t>(*general, "maxThreads"); !threads)
        WarnOfMissing("maxThreads", decoders.Describe());
    else if (settings.setThreadsLimit(*threads).has_value())
        warn("Value for maxThreads exceeds supported by device");

    // The cast gives Read a std::uint32_t, so the number must be whole and in range. Otherwise the
    // current speed is set again.
    const auto speed = Read(*general, "decodingSpeed", static_cast<std::uint32_t>(config.decodingSpeed()));
    config.setDecodingSpeed(static_cast<int>(speed));
    // A bad region is only a warning, and the optional keys are still applied.
    if (const auto error = applyRegionOfInterest(settings, *general)) warn(error->message);
    ApplyOptionalKeys(settings, config, *general);
}

void applyDecoderSection(ZentrovaConfig& settings, const JsonObject& root) {
    const auto decoders = root.Object("decoder");
    if (!decoders) {
        WarnOfMissing("decoder config", "JSON");
        return;
    }
    const auto config = settings.decoderConfig();
    if (!config) return;
    // Goes through all known decoders and not through the members of the file, so a decoder that
    // the file leaves out is disabled.
    for (int type = 0; type < std::ssize(kDecoderKeys); ++type) ApplyDecoder(*config, type, *decoders);
    applyGeneralSection(settings, *config, *decoders);
}

void applyUISection(ZentrovaConfig& settings, const JsonObject& root) {
    // Every setter runs, even for an absent key, which then gets its current value again.
    VisitViewKeys(settings,
                  [&](auto key, const auto& current, auto setter) { (settings.*setter)(Read(root, key, current)); });

    // Alone among the view keys, the resolution falls back to its default.
    const auto resolution = Read(root, "zentrovaResolution", 0);
    // Checked before the cast, so that a number outside the range from 0 to UHD, such as -1,
    // becomes HD.
    const bool known = resolution >= 0 && resolution <= static_cast<int>(ZentrovaResolution::UHD);
    settings.setZentrovaResolution(known ? static_cast<ZentrovaResolution>(resolution) : ZentrovaResolution::HD);
}

void applyARSection(ZentrovaARConfig& settings, const JsonObject& root) {
    const auto object = root.Object("arConfig");
    // The AR section is optional as a whole: without it nothing changes and nothing is printed.
    if (!object) return;
    if (const auto mode = Convert<ZentrovaARMode>(*object, "arMode")) settings.setArMode(*mode);
    VisitARKeys(settings,
                [&](auto key, const auto& current, auto setter) { (settings.*setter)(Read(*object, key, current)); });
}

}  // namespace

// The entry for an object that is already parsed; it reports problems only through the printed
// warnings.
void ApplyJSONObject(ZentrovaConfig& settings, const JsonObject& root) {
    applyDecoderSection(settings, root);
    applyUISection(settings, root);
    applyARSection(*settings.arConfig(), root);
}

std::optional<Error> applyJSONData(ZentrovaConfig& settings, std::string_view text) {
    const JsonDocument document = ParseJSON(text);
    if (document.error) {
        // The parser's message is only printed; the caller gets the general invalidDataFormat.
        std::cout << document.error->message + '\n';
        return nsError(ZentrovaError::invalidDataFormat);
    }
    // The wrapped root points into the local document, which lives until the function returns.
    if (const auto root = JsonObject::Of(document.root)) ApplyJSONObject(settings, *root);
    return std::nullopt;
}

}  // namespace NSZentrova::scanner
