// All that the parser knows about documents. It is written as JSON, whose keys are the members' names in snake case.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace NSZentrova::mrz {

extern const char* const mrz_config_json;

enum class Transform { kNone, kDocumentType, kName, kDate, kGender, kNationality, kIssuingCountry };
enum class DateFormat { kYYMMDD, kDDMMYY };

// A field is either cut from the zone or, with `mergeFrom`, joined from other fields. Fields serve one another by
// name: "x_check_digit" protects "x", "x_prefix" and "x_suffix" are shown around it, and the separator of
// "x_alternative" is tried when its own finds nothing.
struct MRZField {
    std::string name;
    int line = 0;
    int start = 0;
    int length = 0;
    std::string characterSet;
    std::optional<std::regex> pattern;    // must match the whole value as it was read
    std::optional<std::regex> separator;  // its first group is the part of the value to keep
    std::vector<std::string> mergeFrom;
    Transform transform = Transform::kNone;
    DateFormat dateFormat = DateFormat::kYYMMDD;
    bool checkDigit = false;
    bool optional = false;
    bool hidden = false;
    int rank = 0;  // place in the output, from "ordering_priority"
};

struct MRZChecksumRules {
    std::vector<int> weights;
    std::vector<std::string> fields;  // those that "master_checksum" covers
};

// A document takes from its `parent` whatever it does not define itself.
struct MRZDocument {
    std::string key;
    std::string name;  // for display
    std::string parent;
    int lines = 0;
    int lineLength = 0;
    int priority = 0;  // 1 moves it to the front
    std::vector<MRZField> fields;
    MRZChecksumRules checksumRules;
};

struct CountryNames {
    std::string country;
    std::string nationality;
};

struct MRZConfig {
    std::map<std::string, std::string, std::less<>> characterSets;
    std::map<std::string, CountryNames, std::less<>> countries;
    std::vector<MRZDocument> documentTypes;  // in the order in which a text is tried against them
};

// Reads a configuration text once and shares the result with every thread. It has to outlive the parsers that use it.
class ConfigLoader {
public:
    explicit ConfigLoader(const char* text) : text_(text) {}

    // Null, with "Error parsing JSON data" on standard error, while the text is not JSON; each call then tries again.
    const MRZConfig* loadConfig();

private:
    const char* text_;
    std::mutex mutex_;
    std::unique_ptr<const MRZConfig> config_;
};

// The loader of the built-in configuration.
ConfigLoader& BuiltInConfig();

// Null when there is none.
const MRZField* findFieldByName(const MRZDocument& document, std::string_view name);

}  // namespace NSZentrova::mrz
