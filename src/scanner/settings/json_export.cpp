/*
 * Turns the current settings into indented JSON text. One JsonWriter is passed by reference
 * through the export functions, which must call it in the order of the text, since it writes
 * straight into a buffer. Keys shared with the import come from the visitors in json_format.h, and
 * the rest are written by hand. A number that is not finite does not stop the writing but makes
 * the final text unavailable.
 */
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <charconv>
#include <cmath>
#include <iostream>

#include "scanner/settings/json_format.h"
#include "zentrova_sdk/zentrova_helper.h"

namespace NSZentrova::scanner {
namespace {

class JsonWriter {
public:
    // The writer tells names from values by their position alone, so within an object each key
    // must be followed by exactly one value.
    template <class Value>
    void Member(std::string_view key, const Value& value) {
        Write(key);
        Write(value);
    }

    /// Writes an object whose members come from calling `content`.
    template <class Content>
    void Object(Content content) {
        // The callback runs between the two braces, so nested calls give nested objects.
        writer_.StartObject();
        content();
        writer_.EndObject();
    }

    template <class Content>
    void Object(std::string_view key, Content content) {
        Write(key);
        Object(content);
    }

    /// None when a number was not finite.
    [[nodiscard]] std::optional<std::string> Text() const {
        if (!allFinite_) return std::nullopt;
        return text_.GetString();
    }

private:
    // A bare const char* would land in this overload, because a pointer converts to bool before it
    // converts to a string_view. Pass text as std::string or std::string_view.
    void Write(bool flag) { writer_.Bool(flag); }
    void Write(std::string_view text) { writer_.String(text.data(), static_cast<rapidjson::SizeType>(text.size())); }
    void Write(const Color& color) { writer_.Int64(argbInt(color)); }

    // With the digits that a float needs: 0.3 rather than 0.30000001192092896.
    void Write(float number) {
        // Once false, this stays false. to_chars would write "inf" or "nan", which JSON does not
        // allow, so Text() withholds the result.
        allFinite_ &= std::isfinite(number);
        std::array<char, 32> digits{};
        // Without a precision, to_chars gives the shortest digits that read back as the same
        // float.
        const char* end = std::to_chars(digits.begin(), digits.end(), number).ptr;
        writer_.RawValue(digits.data(), end - digits.data(), rapidjson::kNumberType);
    }

    // Enums are written as their numbers. A bool prefers the overload above, which is not a
    // template.
    template <class Integer, std::enable_if_t<std::is_integral_v<Integer> || std::is_enum_v<Integer>, bool> = true>
    void Write(Integer number) {
        writer_.Int64(static_cast<std::int64_t>(number));
    }

    // Must be declared before the writer, which is constructed with it and keeps its address.
    rapidjson::StringBuffer text_;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer_{text_};
    bool allFinite_ = true;
};

void exportDecoders(JsonWriter& json, Config& config) {
    // The index is both the position of the key and the decoder type, so the order of kDecoderKeys
    // matters.
    for (int type = 0; type < std::ssize(kDecoderKeys); ++type) {
        const auto decoder = config.getConfigForDecoder(type).value();
        json.Object(kDecoderKeys[type], [&] {
            VisitDecoderOptions(config, type, [&](auto key, const auto& /*decoder*/, auto value, auto /*setter*/) {
                json.Member(key, value);
            });
            json.Member("enabled", decoder.enabled());
            json.Member("minimumLength", decoder.minimumLength());
            json.Member("maximumLength", decoder.maximumLength());
        });
    }
}

void exportGeneral(JsonWriter& json, const ZentrovaConfig& settings, const Config& config) {
    json.Member("maxThreads", settings.decoderThreads());
    json.Member("decodingSpeed", static_cast<std::uint32_t>(config.decodingSpeed()));
    const Rect region = settings.getRegionOfInterest();
    // In the order of kRegionKeys. The cast to float makes a double that holds 0.1f,
    // 0.10000000149011612, come out as 0.1.
    const std::array regionValues{region.x, region.y, region.width, region.height};
    for (std::size_t i = 0; i < kRegionKeys.size(); ++i)
        json.Member(kRegionKeys[i], static_cast<float>(regionValues[i]));
    json.Member("formattingType", static_cast<std::uint32_t>(config.formatting()));
    json.Member("duplicatesDelayMs", config.duplicatesDelayMs());
    json.Member("maximumResultsCount", config.maximumResultsCount());
    json.Member("encodingCharacterSet", config.encodingCharacterSet());
    json.Member("enableMisshaped1D", config.enableMisshaped1D());
    json.Member("upcEanDeblur", config.upcEanDeblur());
    json.Member("enableVINRestrictions", config.enableVINRestrictions());
    json.Member("thresholdBetweenDuplicatesScans", settings.thresholdBetweenDuplicatesScans());
    json.Member("showDuplicatesLocations", settings.showDuplicatesLocations());
    json.Member("enableComposite", config.enableComposite());
}

void exportUI(JsonWriter& json, const ZentrovaConfig& settings) {
    VisitViewKeys(settings, [&](auto key, const auto& value, auto /*setter*/) { json.Member(key, value); });
    // Written apart from the visited keys because the import also treats it apart, with a range
    // check of its own.
    json.Member("zentrovaResolution", settings.zentrovaResolution());
}

void exportAR(JsonWriter& json, const ZentrovaARConfig& settings) {
    json.Member("arMode", settings.arMode());
    VisitARKeys(settings, [&](auto key, const auto& value, auto /*setter*/) { json.Member(key, value); });
}

}  // namespace
}  // namespace NSZentrova::scanner

std::optional<std::string> ZentrovaSDK::ZentrovaHelper::configToJSON(const ZentrovaConfig& settings) {
    using namespace NSZentrova::scanner;
    const auto config = settings.decoderConfig();
    if (!config) return std::nullopt;

    JsonWriter json;
    json.Object([&] {
        json.Object("decoder", [&] {
            exportDecoders(json, *config);
            // The general section sits beside the decoders, inside the same "decoder" object.
            json.Object("general", [&] { exportGeneral(json, settings, *config); });
        });
        exportUI(json, settings);
        json.Object("arConfig", [&] { exportAR(json, *settings.arConfig()); });
    });
    // Asked for only after the outermost object is closed, when the text is complete and every
    // number has been checked.
    auto text = json.Text();
    if (!text) std::cout << "The settings hold a number that JSON cannot express\n";
    return text;
}
