/*
 * Keeps the entries of a parsed zone in the order they were added and renders them on request as
 * text lines or JSON. Each rendering is built anew from the same entries, apart from the raw one,
 * which is the corrected zone text the parser stored.
 */
#include "parsers/mrz/result.h"

#include <stdexcept>

#include "parsers/text.h"

namespace NSZentrova::mrz {
namespace {

using Entry = ZVMRZParserResult::Entry;

// Nothing needs escaping: values hold only a zone's own characters and the names of the configuration.
std::string JsonMembers(const std::vector<Entry>& entries, std::string Entry::*value) {
    std::string json;
    for (const Entry& entry : entries) {
        json.append("  \"").append(entry.name).append("\": \"").append(entry.*value);
        // Compares addresses to leave out the comma after the last member, so the loop has to use
        // references, not copies. With no entries the loop never reaches back().
        json.append(&entry == &entries.back() ? "\"\n" : "\",\n");
    }
    return json;
}

std::string NormalText(const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& entry : entries) AppendLine(text, entry.name, entry.value);
    return text;
}

// Check digits are for the machine, and an empty value shows nothing.
std::string FormattedText(const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& entry : entries) {
        // Matches "check_digit" anywhere in the name, so any field named that way disappears from
        // the formatted text.
        const bool isCheck = entry.name.find("check_digit") != std::string::npos || entry.name == "master_checksum";
        if (!isCheck && !entry.formattedValue.empty()) AppendLine(text, entry.name, entry.formattedValue);
    }
    return text;
}

}  // namespace

void ZVMRZParserResult::addField(const std::string& name, const std::string& value, const std::string& formattedValue) {
    // Appends without looking for an entry of the same name.
    fieldEntries.push_back({name, value, formattedValue});
}

std::string ZVMRZParserResult::getTextResult(const ZVMRZResultType& type) const {
    // Each enumerator returns, so only a value cast from outside the enumeration gets to the
    // exception.
    switch (type) {
        case ZVMRZResultType::Normal: return NormalText(fieldEntries);
        case ZVMRZResultType::Formatted: return FormattedText(fieldEntries);
        case ZVMRZResultType::RAW: return rawText;
    }
    // Applications compare against this message, its slips included.
    throw std::invalid_argument(
        "Invalid type. Must be 'ZVRMZResultType::Normal or 'ZVRMZResultType::Formatted' or 'ZVRMZResultType::RAW' .");
}

std::string ZVMRZParserResult::convertToJson() const {
    std::string json = "{\n";
    json += " \"normal\": {\n" + JsonMembers(fieldEntries, &Entry::value) + " },\n";
    // Unlike the formatted text, this keeps check digits and empty values, so both objects have
    // the same keys.
    json += " \"formatted\": {\n" + JsonMembers(fieldEntries, &Entry::formattedValue) + " },\n";
    json += R"(  "raw": ")" + rawText + "\"\n}\n";
    return json;
}

}  // namespace NSZentrova::mrz
