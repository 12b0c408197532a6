#include "parsers/mrz/result.h"

#include "parsers/text.h"

namespace NSZentrova::mrz {
namespace {

using Entry = ZVMRZParserResult::Entry;

// Nothing needs escaping: values hold only a zone's own characters and the names of the configuration.
std::string JsonMembers(const std::vector<Entry>& entries, std::string Entry::*value) {
    std::string json;
    for (const Entry& entry : entries) {
        json.append("  \"").append(entry.name).append("\": \"").append(entry.*value);
        json.append(&entry == &entries.back() ? "\"\n" : "\",\n");
    }
    return json;
}

}  // namespace

std::string ZVMRZParserResult::normalText() const {
    std::string text;
    for (const Entry& entry : fieldEntries) AppendLine(text, entry.name, entry.value);
    return text;
}

std::string ZVMRZParserResult::formattedText() const {
    std::string text;
    for (const Entry& entry : fieldEntries) {
        const bool isCheck =
            entry.name.find("check_digit") != std::string_view::npos || entry.name == "master_checksum";
        if (!isCheck && !entry.formattedValue.empty()) AppendLine(text, entry.name, entry.formattedValue);
    }
    return text;
}

std::string ZVMRZParserResult::convertToJson() const {
    std::string json = "{\n";
    json += " \"normal\": {\n" + JsonMembers(fieldEntries, &Entry::value) + " },\n";
    json += " \"formatted\": {\n" + JsonMembers(fieldEntries, &Entry::formattedValue) + " },\n";
    json += R"(  "raw": ")" + rawText + "\"\n}\n";
    return json;
}

}  // namespace NSZentrova::mrz
