#include "parsers/aamva/parser_aamva.h"

#include <map>

#include "parsers/aamva/fields.h"
#include "parsers/aamva/issuers.h"
#include "parsers/text.h"

namespace NSZentrova {
namespace aamva {
namespace {

// A file that departs from the standard this often was not understood.
constexpr int kTooManyWarnings = 36;

// The values of all subfiles in output order.
std::optional<std::vector<NamedValue>> ParseCardData(const File& file) {
    std::map<DocumentType, std::vector<NamedValue>> byType;
    int warnings = file.warnings;
    for (const AAMVASubFile& subfile : file.subfiles) {
        const SubfileContents contents = ReadSubfile(subfile, file.header.avn);
        warnings += contents.warnings;
        std::vector<NamedValue>& values = byType[subfile.documentType];
        if (subfile.documentType != DocumentType::kJurisdiction) values.clear();  // the later of a kind holds
        values.insert(values.end(), contents.values.begin(), contents.values.end());
    }
    if (warnings >= kTooManyWarnings) return std::nullopt;

    std::vector<NamedValue> all;
    for (const auto& [type, values] : byType) all.insert(all.end(), values.begin(), values.end());
    return all;
}

std::string_view CardType(const File& file) {
    if (file.fileType == FileType::kVehicleDocument) return "non-DL/ID Card";
    switch (file.subfiles.front().documentType) {
        case DocumentType::kEnhancedLicence: return "Driver License (Enhanced)";
        case DocumentType::kIdentificationCard: return "Identification Card";
        default: return "Driver License";
    }
}

std::optional<std::string_view> State(const File& file) {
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
    json.Add("State", State(file).value_or("Unknown"));
    for (const auto& [name, value] : values) json.Add(name, value);
    return json.Finish();
}

}  // namespace
}  // namespace aamva

ParseStatus ParserAAMVA::Parse(BaseResult& result) {
    const auto file = aamva::ReadFile(AsText(result.binaryData));
    if (!file) return ParseStatus::kRefused;
    const auto values = aamva::ParseCardData(*file);
    if (!values) return ParseStatus::kRefused;
    result.extra.try_emplace(kFormattedJsonKey, aamva::FormatJson(*file, *values));
    result.extra.try_emplace(kFormattedTextKey, aamva::FormatText(*file, *values));
    return ParseStatus::kParsed;
}

}  // namespace NSZentrova
