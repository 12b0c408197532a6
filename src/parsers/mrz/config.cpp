/*
 * Builds the description of the known documents from a JSON text, once, when it is first asked
 * for. ReadConfig parses the text, ReadDocuments reads the documents with their fields, lets
 * children take from their parents what they lack, and then moves preferred documents to the
 * front. ConfigLoader keeps the result behind a mutex and hands out a pointer to it.
 */
#include "parsers/mrz/config.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <iostream>

namespace NSZentrova::mrz {
namespace {

using Json = rapidjson::Value;

constexpr int kFirstPriority = 1;
constexpr int kDefaultPriority = 100;

// The fallback covers only a missing member. One of another type trips an assertion in RapidJSON.
// With a string literal as fallback, T is const char*, and the result may point into the JSON
// document.
template <typename T>
T ValueOr(const Json& object, const char* key, T fallback) {
    return object.HasMember(key) ? object[key].Get<T>() : fallback;
}

// Stored is the type that RapidJSON can read, T the one to keep: strings are read as const char*
// and built into std::string.
template <typename T, typename Stored = T>
std::vector<T> ListOf(const Json& object, const char* key) {
    std::vector<T> list;
    if (object.HasMember(key))
        for (const Json& item : object[key].GetArray()) list.emplace_back(item.Get<Stored>());
    return list;
}

// The constructor throws std::regex_error when the expression is malformed.
std::optional<std::regex> Expression(const Json& object, const char* key) {
    if (!object.HasMember(key)) return std::nullopt;
    return std::regex(object[key].GetString());
}

Transform TransformNamed(std::string_view name) {
    if (name == "document_type") return Transform::kDocumentType;
    if (name == "name") return Transform::kName;
    if (name == "date") return Transform::kDate;
    if (name == "gender") return Transform::kGender;
    if (name == "nationality") return Transform::kNationality;
    if (name == "issuing_country") return Transform::kIssuingCountry;
    return Transform::kNone;
}

MRZField ReadField(const Json& json, const Json& ranks) {
    const char* name = json["name"].GetString();
    // The string_view makes this a comparison of characters; two const char* would compare
    // addresses. Anything but "DDMMYY", or no format at all, means YYMMDD.
    const bool dayFirst = ValueOr(json, "date_format", "") == std::string_view("DDMMYY");
    return {.name = name,
            .line = ValueOr(json, "line", 0),
            .start = ValueOr(json, "start", 0),
            .length = ValueOr(json, "length", 0),
            .characterSet = ValueOr(json, "character_set", "all"),
            .pattern = Expression(json, "pattern"),
            .separator = Expression(json, "separator"),
            .mergeFrom = ListOf<std::string, const char*>(json, "merge_from"),
            .transform = TransformNamed(ValueOr(json, "transform", "")),
            .dateFormat = dayFirst ? DateFormat::kDDMMYY : DateFormat::kYYMMDD,
            .checkDigit = ValueOr(json, "check_digit", false),
            .optional = ValueOr(json, "optional", false),
            .hidden = ValueOr(json, "hidden", false),
            .rank = ValueOr(ranks, name, INT_MAX)};
}

MRZDocument ReadDocument(const char* key, const Json& json, const Json& ranks) {
    MRZDocument document;
    document.key = key;
    document.name = json["name"].GetString();
    document.parent = ValueOr(json, "parent", "");
    document.lines = ValueOr(json, "lines", 0);
    document.lineLength = ValueOr(json, "line_length", 0);
    document.priority = ValueOr(json, "priority", kDefaultPriority);
    for (const Json& field : json["fields"].GetArray()) document.fields.push_back(ReadField(field, ranks));
    // Fields that the ordering does not list have the rank INT_MAX and go last. The sort is
    // stable, so fields of equal rank keep their order from the JSON.
    std::stable_sort(document.fields.begin(), document.fields.end(),
                     [](const MRZField& a, const MRZField& b) { return a.rank < b.rank; });
    if (json.HasMember("checksum_rules")) {
        const Json& rules = json["checksum_rules"];
        document.checksumRules = {ListOf<int>(rules, "weights"), ListOf<std::string, const char*>(rules, "fields")};
    }
    return document;
}

// What the child defines itself wins, field by field. Zero lines, zero length and empty weights
// count as not given. The checksum rules are taken as a whole, so a child without weights loses
// its own list of checked fields too.
void Inherit(MRZDocument& child, const MRZDocument& parent) {
    for (const MRZField& field : parent.fields)
        if (findFieldByName(child, field.name) == nullptr) child.fields.push_back(field);
    if (child.lines == 0) child.lines = parent.lines;
    if (child.lineLength == 0) child.lineLength = parent.lineLength;
    if (child.checksumRules.weights.empty()) child.checksumRules = parent.checksumRules;
}

std::vector<MRZDocument> ReadDocuments(const Json& root) {
    std::vector<MRZDocument> documents;
    for (const auto& member : root["documents"].GetObject())
        documents.push_back(ReadDocument(member.name.GetString(), member.value, root["ordering_priority"]));
    // One pass in the order of the JSON: a parent that inherits itself must stand before its
    // children, or they copy it while it is still incomplete.
    for (MRZDocument& child : documents)
        for (const MRZDocument& parent : documents)
            if (parent.key == child.parent) Inherit(child, parent);
    for (auto document = documents.begin(); document != documents.end(); ++document)
        if (document->priority == kFirstPriority) std::rotate(documents.begin(), document, document + 1);
    return documents;
}

bool IsPairOfNames(const Json& value) {
    return value.IsArray() && value.Size() == 2 && value[0].IsString() && value[1].IsString();
}

// Only a syntax error gives nothing. The sections read by plain subscript have to exist, as
// RapidJSON asserts that a member is there.
std::optional<MRZConfig> ReadConfig(const char* text) {
    rapidjson::Document document;
    if (document.Parse(text).HasParseError()) {
        std::cerr << "Error parsing JSON data" << std::endl;
        return std::nullopt;
    }
    const Json& root = document;  // RapidJSON's mutable iterators compare ambiguously in C++20
    MRZConfig config;
    for (const auto& set : root["character_sets"].GetObject())
        config.characterSets[set.name.GetString()] = set.value.GetString();
    // Entries that are not a pair of strings are skipped without a message.
    for (const auto& country : root["countries_and_nationalities"].GetObject())
        if (IsPairOfNames(country.value))
            config.countries[country.name.GetString()] = {country.value[0].GetString(), country.value[1].GetString()};
    config.documentTypes = ReadDocuments(root);
    return config;
}

}  // namespace

const MRZConfig* ConfigLoader::loadConfig() {
    // Held while parsing too, so threads that arrive together wait for one result instead of each
    // building their own.
    const std::lock_guard lock(mutex_);
    // A failed parse stores nothing: the caller gets null, and the next call tries again.
    if (!config_)
        if (auto config = ReadConfig(text_)) config_ = std::make_unique<const MRZConfig>(*std::move(config));
    return config_.get();
}

ConfigLoader& BuiltInConfig() {
    // Never destroyed: a decoding thread may still be parsing while the process exits.
    static ConfigLoader& loader = *new ConfigLoader(mrz_config_json);
    return loader;
}

// The pointer leads into the document's own list and is invalid once that list grows. Inherit,
// which appends to it, therefore only tests for null.
const MRZField* findFieldByName(const MRZDocument& document, std::string_view name) {
    for (const MRZField& field : document.fields)
        if (field.name == name) return &field;
    return nullptr;
}

}  // namespace NSZentrova::mrz
