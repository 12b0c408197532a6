/*
 * Parses JSON text and gives typed, read-only access to the members of an object. A text goes
 * through ParseJSON, on its own or after loadJSON has read it from a resource, and JsonObject::Of
 * then wraps the root. The getters look members up with Find and return none instead of failing. A
 * JsonObject only points into the parsed document, so the document must outlive it and stay where
 * it is.
 */
#include "scanner/settings/json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/system/bundle.h"

namespace NSZentrova::scanner {
namespace {

// Integers also pass through double, so those beyond 2^53 may be rounded. A string such as "1" is
// not a number here.
std::optional<double> AsNumber(const rapidjson::Value& value) {
    if (value.IsBool()) return value.GetBool() ? 1 : 0;
    if (value.IsNumber() && std::isfinite(value.GetDouble())) return value.GetDouble();
    return std::nullopt;
}

// The explicit length keeps a name with an embedded null character whole. The view is valid only
// as long as the value.
std::string_view AsText(const rapidjson::Value& value) { return {value.GetString(), value.GetStringLength()}; }

}  // namespace

JsonDocument ParseJSON(std::string_view text) {
    // Iterative, so that deep nesting cannot exhaust the stack.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    JsonDocument document;
    if (const auto code = document.root.Parse<kFlags>(text.data(), text.size()).GetParseError())
        document.error = Error{"RapidJSON", code, rapidjson::GetParseError_En(code)};
    return document;
}

JsonDocument loadJSON(std::string_view name) {
    const auto path = FindResource(name);
    if (!path) return {.error = nsError(ZentrovaError::fileNotFound)};
    std::ostringstream text;
    // A file that cannot be read leaves the text empty, which the parser then reports as a syntax
    // error.
    text << std::ifstream(*path).rdbuf();
    JsonDocument document = ParseJSON(text.str());
    if (!document.error && !document.root.IsObject()) return {.error = nsError(ZentrovaError::invalidDataFormat)};
    return document;
}

std::optional<JsonObject> JsonObject::Of(const rapidjson::Value& value) {
    if (!value.IsObject()) return std::nullopt;
    return JsonObject(value);
}

// A linear search, in which the first of several members with the same name wins.
const rapidjson::Value* JsonObject::Find(std::string_view key) const {
    for (const auto& member : value_->GetObject())
        if (AsText(member.name) == key) return &member.value;
    return nullptr;
}

std::optional<JsonObject> JsonObject::Object(std::string_view key) const {
    const auto* member = Find(key);
    return member ? Of(*member) : std::nullopt;
}

std::optional<std::string> JsonObject::Text(std::string_view key) const {
    const auto* member = Find(key);
    if (!member || !member->IsString()) return std::nullopt;
    return std::string(AsText(*member));
}

std::optional<double> JsonObject::Number(std::string_view key) const {
    const auto* member = Find(key);
    return member ? AsNumber(*member) : std::nullopt;
}

std::optional<std::int64_t> JsonObject::Whole(std::string_view key, std::int64_t lowest, std::int64_t highest) const {
    const auto number = Number(key);
    // 5.0 passes and 5.5 does not. The clamping in IntegerPart then keeps the cast defined for a
    // number like 1e30.
    if (!number || *number != std::trunc(*number)) return std::nullopt;
    const auto whole = IntegerPart<std::int64_t>(*number);
    if (whole < lowest || whole > highest) return std::nullopt;
    return whole;
}

// True for an empty object; a null, a string or a nested value makes it false.
bool JsonObject::HoldsOnlyNumbers() const {
    for (const auto& member : value_->GetObject())
        if (!AsNumber(member.value)) return false;
    return true;
}

std::string JsonObject::Describe() const {
    rapidjson::StringBuffer text;
    // The writer escapes the names, so a line break inside a key cannot split the warning.
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartArray();
    for (const auto& member : value_->GetObject())
        writer.String(member.name.GetString(), member.name.GetStringLength());
    writer.EndArray();
    return std::string("the object with the keys ") + text.GetString();
}

}  // namespace NSZentrova::scanner
