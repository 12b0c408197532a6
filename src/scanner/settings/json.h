// Reading JSON that nobody has vouched for.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/names.h"

namespace NSZentrova::scanner {

/// A parsed text. When `error` is set, `root` is null.
struct JsonDocument {
    rapidjson::Document root;
    std::optional<Error> error;
};

/// A syntax error is in the domain "RapidJSON".
JsonDocument ParseJSON(std::string_view text);

/// The object in a resource of the library. Fails with fileNotFound, a syntax error or invalidDataFormat.
JsonDocument loadJSON(std::string_view name);

/// Typed access to the members of an object. Each getter gives none for a member that is absent or of another type.
class JsonObject {
public:
    static std::optional<JsonObject> Of(const rapidjson::Value& value);

    [[nodiscard]] const rapidjson::Value* Find(std::string_view key) const;
    [[nodiscard]] std::optional<JsonObject> Object(std::string_view key) const;
    [[nodiscard]] std::optional<std::string> Text(std::string_view key) const;

    /// true and false count as 1 and 0.
    [[nodiscard]] std::optional<double> Number(std::string_view key) const;

    /// A number without a fraction, from `lowest` to `highest`.
    [[nodiscard]] std::optional<std::int64_t> Whole(std::string_view key, std::int64_t lowest,
                                                    std::int64_t highest) const;

    [[nodiscard]] bool HoldsOnlyNumbers() const;

    /// The names of the members, on one line, for a warning.
    [[nodiscard]] std::string Describe() const;

private:
    explicit JsonObject(const rapidjson::Value& value) : value_(&value) {}

    const rapidjson::Value* value_;
};

/// The integer part of `number`, or the nearest value that the type can hold.
template <class Integer>
Integer IntegerPart(double number) {
    using Limits = std::numeric_limits<Integer>;
    if (number >= static_cast<double>(Limits::max())) return Limits::max();
    return number > static_cast<double>(Limits::min()) ? static_cast<Integer>(number) : Limits::min();
}

}  // namespace NSZentrova::scanner
