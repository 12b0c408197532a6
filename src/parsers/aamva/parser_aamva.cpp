/*
 * Turns a payload into two renderings, JSON and plain text, and stores them among the result's
 * extras. Parse has ReadFile split the payload, ParseCardData merges the subfiles into one ordered
 * list of named values, and the two formatters write that list behind a few header items. One
 * count of departures runs from ReadFile through the reading of the subfiles, and it decides
 * whether there are values at all.
 */
#include "parsers/aamva/parser_aamva.h"

#include <map>

#include "parsers/aamva/fields.h"
#include "parsers/aamva/issuers.h"
#include "parsers/text.h"

namespace NSZentrova {
namespace aamva {
namespace {

// The values of all subfiles in output order; none when the file departs from the standard too often.
std::optional<std::vector<NamedValue>> ParseCardData(const File& file) {
    struct Tables {
        std::vector<NamedValue> mandatory;
        std::vector<NamedValue> optional;
    };
    // The map sorts by the value of the enumerators, so their order in DocumentType, not the order
    // on the card, decides which kind is written first.
    std::map<DocumentType, Tables> byType;
    std::vector<NamedValue> jurisdictions;
    // Starts from what ReadFile has counted already, so that the limit applies to the file as a
    // whole and not to a subfile.
    Warnings warnings(file.warnings);
    for (const AAMVASubFile& subfile : file.subfiles) {
        SubfileContents contents = ReadSubfile(subfile, file.header.avn, warnings);
        if (warnings.TooMany()) return std::nullopt;
        if (subfile.documentType == DocumentType::kJurisdiction) {
            // Jurisdiction subfiles add up instead of replacing each other, and they are kept
            // apart so that they come last.
            jurisdictions.insert(jurisdictions.end(), contents.mandatory.begin(), contents.mandatory.end());
            continue;
        }
        // The later subfile of a kind holds, as far as it was read.
        Tables& tables = byType[subfile.documentType];
        tables.mandatory = std::move(contents.mandatory);
        // Without optional values in the later subfile, those of an earlier one of the same kind
        // stay, while the mandatory ones have been replaced.
        if (contents.optional) tables.optional = std::move(*contents.optional);
    }

    std::vector<NamedValue> all;
    for (const auto& [type, tables] : byType) {
        all.insert(all.end(), tables.mandatory.begin(), tables.mandatory.end());
        all.insert(all.end(), tables.optional.begin(), tables.optional.end());
    }
    all.insert(all.end(), jurisdictions.begin(), jurisdictions.end());
    return all;
}

std::string_view CardType(const File& file) {
    if (file.fileType == FileType::kVehicleDocument) return "non-DL/ID Card";
    // The first subfile decides for the whole card; front() relies on ReadFile never returning an
    // empty list.
    switch (file.subfiles.front().documentType) {
        case DocumentType::kEnhancedLicence: return "Driver License (Enhanced)";
        case DocumentType::kIdentificationCard: return "Identification Card";
        default: return "Driver License";
    }
}

std::optional<std::string_view> State(const File& file) {
    // An unreadable number becomes 0, which no issuer has, so the caller's fallback is used.
    return JurisdictionOf(StrToInt(file.header.iinText).value_or(0));
}

std::string FormatText(const File& file, const std::vector<NamedValue>& values) {
    std::string text;
    AppendLine(text, "Standard", "AAMVA2");
    AppendLine(text, "Version", file.header.avnText);
    AppendLine(text, "File Type", file.header.fileType);
    AppendLine(text, "Card Type", CardType(file));
    text += '\n';
    AppendLine(text, "IIN", file.header.iinText);
    AppendLine(text, "State", State(file).value_or("Unkown"));  // sic: applications compare against it
    for (const auto& [name, value] : values) AppendLine(text, name, value);
    return text;
}

std::string FormatJson(const File& file, const std::vector<NamedValue>& values) {
    FormattedJson json("AAMVA2");
    json.Add("File Type", file.header.fileType);
    json.Add("Card Type", CardType(file));
    json.Add("IIN", file.header.iinText);
    // Spelled differently from the fallback in FormatText, so the two outputs cannot share a
    // constant.
    json.Add("State", State(file).value_or("Unknown"));
    for (const auto& [name, value] : values) json.Add(name, value);
    return json.Finish();
}

}  // namespace
}  // namespace aamva

ParseStatus ParserAAMVA::Parse(BaseResult& result) {
    const auto file = aamva::ReadFile(AsText(result.binaryData));
    // Refused before anything is written, so the result is left as it was.
    if (!file) return ParseStatus::kRefused;
    // A card read with too many departures from the standard is still taken as AAMVA data, with empty outputs.
    const auto values = aamva::ParseCardData(*file);
    result.extra.try_emplace(kFormattedJsonKey, values ? aamva::FormatJson(*file, *values) : "");
    result.extra.try_emplace(kFormattedTextKey, values ? aamva::FormatText(*file, *values) : "");
    return ParseStatus::kParsed;
}

}  // namespace NSZentrova
