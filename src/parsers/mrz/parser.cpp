#include "parsers/mrz/parser.h"

#include <algorithm>

#include "parsers/mrz/characters.h"
#include "parsers/mrz/dates.h"
#include "parsers/mrz/formatting.h"
#include "parsers/mrz/issuing_date.h"

namespace NSZentrova::mrz {
namespace {

// The values that one document's fields have in one text.
class FieldValues {
public:
    struct Item {
        const MRZField* field;
        std::string value;
    };

    void Add(const MRZField& field, std::string value) { items_.push_back({&field, std::move(value)}); }
    void SortByRank() {
        std::stable_sort(items_.begin(), items_.end(),
                         [](const Item& a, const Item& b) { return a.field->rank < b.field->rank; });
    }
    std::vector<Item>& Items() { return items_; }
    const std::vector<Item>& Items() const { return items_; }

    // Empty for a field that the document does not have.
    std::string_view operator[](std::string_view name) const {
        for (const Item& item : items_)
            if (item.field->name == name) return item.value;
        return {};
    }

    std::string Joined(const std::vector<std::string>& names) const {
        std::string joined;
        for (const std::string& name : names) joined += (*this)[name];
        return joined;
    }

private:
    std::vector<Item> items_;
};

std::optional<std::string> FirstGroup(const std::string& value, const MRZField* field) {
    std::smatch match;
    if (field == nullptr || !field->separator || !std::regex_search(value, match, *field->separator))
        return std::nullopt;
    return match.str(1);
}

std::string SeparatedPart(const std::string& value, const MRZField& field, const MRZDocument& document) {
    if (auto part = FirstGroup(value, &field)) return *part;
    return FirstGroup(value, findFieldByName(document, field.name + "_alternative")).value_or("");
}

bool validateField(std::string_view value, const MRZField& field) {
    if (IsAllFillers(value)) {
        if (field.optional) return true;
        if (value.size() > 1) return false;  // a single filler may be a check digit of zero
    }
    if (value.find_first_not_of(loadConfig().characterSets.at(field.characterSet)) != std::string_view::npos)
        return false;
    return field.transform != Transform::kDate || ReadDate(value, field.dateFormat);
}

// Also writes the corrections of whole fields into `correctedText`.
std::optional<FieldValues> ExtractFields(std::string_view text, const MRZDocument& document,
                                         std::string& correctedText) {
    FieldValues values;
    for (const MRZField& field : document.fields) {
        if (!field.mergeFrom.empty()) continue;
        const int position = field.line * document.lineLength + field.start;
        std::string value(text.substr(position, field.length));
        if (field.pattern && !std::regex_match(value, *field.pattern)) return std::nullopt;
        if (field.separator) value = SeparatedPart(value, field, document);
        applyReplacementRules(value, field.characterSet);
        if (!validateField(value, field)) return std::nullopt;
        if (std::ssize(value) == field.length) correctedText.replace(position, value.size(), value);
        values.Add(field, std::move(value));
    }
    for (const MRZField& field : document.fields)
        if (!field.mergeFrom.empty()) values.Add(field, values.Joined(field.mergeFrom));
    values.SortByRank();
    return values;
}

// A document number mixes letters and digits, so only its check digit can tell a letter O from a zero.
bool RestoreLetterO(std::string& number, std::span<const int> weights, std::string_view checkDigit) {
    const size_t zero = number.find('0');
    if (zero == std::string::npos) return false;
    number[zero] = 'O';
    return validateChecksum(number, weights, checkDigit);
}

bool PassesCheckDigits(FieldValues& values, std::span<const int> weights) {
    for (auto& [field, value] : values.Items()) {
        if (!field->checkDigit || (!value.empty() && IsAllFillers(value))) continue;
        const std::string_view checkDigit = values[field->name + "_check_digit"];
        if (validateChecksum(value, weights, checkDigit)) continue;
        const bool mayHoldLetterO = field->name == "document_number" && !field->characterSet.starts_with("digits");
        if (!mayHoldLetterO || !RestoreLetterO(value, weights, checkDigit)) return false;
    }
    return true;
}

bool PassesCompositeCheck(const FieldValues& values, const MRZChecksumRules& rules) {
    const std::string_view checkDigit = values["master_checksum"];
    return checkDigit.empty() || validateChecksum(values.Joined(rules.fields), rules.weights, checkDigit);
}

// Nothing when the issuing state is unknown.
std::optional<std::vector<ZVMRZParserResult::Entry>> ListEntries(const FieldValues& values, const MRZDocument& document,
                                                                 int currentYear) {
    std::vector<ZVMRZParserResult::Entry> entries;
    for (const auto& [field, value] : values.Items()) {
        const std::string formatted = WithoutFillers(transformField(*field, value, document, currentYear));
        if (field->name == "issuing_country" && formatted.empty()) return std::nullopt;
        if (field->hidden || (field->optional && formatted.empty())) continue;
        const auto withAffixes = [&values, &name = field->name](const std::string& middle) {
            return std::string(values[name + "_prefix"]).append(middle).append(values[name + "_suffix"]);
        };
        entries.push_back({field->name, withAffixes(WithoutFillers(value)), withAffixes(formatted)});
    }
    return entries;
}

std::optional<ZoneDate> EstimateIssueDate(const FieldValues& values, int currentYear) {
    if (!values["date_of_issuance"].empty()) return std::nullopt;
    const auto normal = [&](std::string_view name) { return WithoutFillers(std::string(values[name])); };
    return MRZIssuingDate::Calculate(normal("document_type"), normal("issuing_country"), normal("date_of_birth"),
                                     normal("date_of_expiry"), currentYear);
}

}  // namespace

std::optional<ZVMRZParserResult> ZVMRZParser::parse(std::string_view text) const {
    for (const MRZDocument& document : loadConfig().documentTypes) {
        const int zoneLength = document.lines * document.lineLength;
        if (std::ssize(text) != zoneLength) continue;
        if (auto result = validateMRZ(text, document)) return result;
    }
    return std::nullopt;
}

std::optional<ZVMRZParserResult> ZVMRZParser::validateMRZ(std::string_view text, const MRZDocument& document) const {
    std::string correctedText(text);
    auto values = ExtractFields(text, document, correctedText);
    if (!values || !PassesCheckDigits(*values, document.checksumRules.weights)) return std::nullopt;
    if (masterChecksumRequired_ && !PassesCompositeCheck(*values, document.checksumRules)) return std::nullopt;

    auto entries = ListEntries(*values, document, currentYear_);
    if (!entries) return std::nullopt;
    if (const auto issued = EstimateIssueDate(*values, currentYear_))
        entries->push_back({"date_of_issuance_estimated", ZoneText(*issued), formatDate(*issued)});
    return ZVMRZParserResult{std::move(correctedText), std::move(*entries)};
}

}  // namespace NSZentrova::mrz
