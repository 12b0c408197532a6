/*
 * Loads a JSON file and compares it with a reference document before the text goes on to the
 * caller. Failing to open, parse or find an object at the top throws, while doubtful keys and
 * values only cause warnings on standard error. Checker walks both documents side by side,
 * descending where both hold an object. The text is returned exactly as read, including whatever
 * was warned about, since the caller does the actual import.
 */
#include "settings_file.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

using Value = rapidjson::Value;

// A truth value is read as the number 1 or 0, and a number as a truth value.
enum class Kind { kNumber, kText, kObject, kList, kNull };

// Truth values count as numbers, so true where the reference holds 1 causes no warning. Null is
// what remains after the other tests.
Kind KindOf(const Value& value) {
    if (value.IsNumber() || value.IsBool()) return Kind::kNumber;
    if (value.IsString()) return Kind::kText;
    if (value.IsObject()) return Kind::kObject;
    return value.IsArray() ? Kind::kList : Kind::kNull;
}

std::string_view Expected(Kind kind) {
    switch (kind) {
        case Kind::kNumber: return "a number or true or false";
        case Kind::kText: return "a text";
        case Kind::kObject: return "an object";
        // Reached when the reference itself holds a list or null.
        default: return "something else";
    }
}

// Writes the value back as compact JSON, so a text appears in quotes and an object on one line,
// and cuts it after 40 bytes to keep the warning short.
std::string Shown(const Value& value) {
    constexpr std::size_t kLongest = 40;
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    value.Accept(writer);
    const std::string_view shown = text.GetString();
    return shown.size() <= kLongest ? std::string(shown) : std::string(shown.substr(0, kLongest)) + "...";
}

// Passes the length along, so a key that contains a null character is not cut short.
std::string_view NameOf(const Value& key) { return {key.GetString(), key.GetStringLength()}; }

class Checker {
public:
    explicit Checker(std::string path) : file_("zentrova-camera: '" + std::move(path) + "': ") {}

    // `place` names the object, as "decoder > QR"; empty at the top.
    void Check(const Value& given, const Value& known, const std::string& place) const {
        // The walk follows the keys of the file, so a setting that the file leaves out is not
        // reported.
        for (const auto& member : given.GetObject()) {
            const std::string name(NameOf(member.name));
            const std::string where = place.empty() ? name : std::string(place).append(" > ").append(name);
            const auto found = known.FindMember(member.name);
            if (found == known.MemberEnd()) {
                std::cerr << file_ << "'" << name << "' " << (place.empty() ? "" : "in " + place + " ")
                          << "is not a setting, and is passed over\n";
            } else if (KindOf(member.value) != KindOf(found->value)) {
                std::cerr << file_ << where << " is " << Shown(member.value) << ", where "
                          << Expected(KindOf(found->value)) << " is read, and so " << Consequence(place, name) << '\n';
            } else if (member.value.IsObject()) {
                // The kinds are equal at this point, so the reference holds an object too, as
                // GetObject and FindMember require. Lists are compared by kind alone, not by their
                // elements.
                Check(member.value, found->value, where);
            }
        }
    }

private:
    // The import takes a decoder's object only when every value in it is a number.
    static std::string Consequence(const std::string& place, const std::string& name) {
        // The prefix is 10 characters long, and a further " > " after it means a deeper level. A
        // wrong value at "decoder > QR" gives "QR is disabled"; one directly in "decoder", in
        // "decoder > general" or further down gives "not applied".
        constexpr std::string_view kDecoders = "decoder > ";
        if (place.starts_with(kDecoders) && place.find(" > ", kDecoders.size()) == std::string::npos &&
            place != "decoder > general")
            return place.substr(kDecoders.size()) + " is disabled";
        return "'" + name + "' is not applied";
    }

    std::string file_;
};

std::string Where(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const auto before = text.substr(0, offset);
    const std::size_t line = std::ranges::count(before, '\n') + 1;
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::string ReadSettingsFile(const std::string& path, const std::string& reference) {
    // Binary mode leaves line ends untouched, so the parser's offsets fit the text.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open '" + path + "' for reading");
    std::ostringstream contents;
    // An empty file inserts nothing and leaves an empty text, which the parser below refuses.
    contents << file.rdbuf();
    std::string text = std::move(contents).str();

    rapidjson::Document given;
    if (given.Parse(text.data(), text.size()).HasParseError())
        throw std::runtime_error("'" + path + "' is not JSON: " + rapidjson::GetParseError_En(given.GetParseError()) +
                                 " (" + Where(text, given.GetErrorOffset()) + ")");
    if (!given.IsObject())
        throw std::runtime_error("'" + path + "' holds " + (given.IsArray() ? "a list" : "a single value") +
                                 ", where settings are a JSON object");
    rapidjson::Document known;
    // A reference that does not parse is not an object either, and then the comparison is skipped
    // instead of failing the run.
    known.Parse(reference.data(), reference.size());
    if (known.IsObject()) Checker(path).Check(given, known, "");
    return text;
}
