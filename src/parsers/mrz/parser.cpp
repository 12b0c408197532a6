/*
 * Finds the first configured document whose layout and check digits fit a zone. For each document
 * of the right size, parse calls validateMRZ, which cuts the text into FieldValues, verifies the
 * check digits, renders the entries and only then fills the result. The steps share the
 * FieldValues object, and correcting a document number during the check digit step changes what
 * the later steps see. An estimated date of issue is added at the end when the document has none
 * of its own.
 */
#include "parsers/mrz/parser.h"

#include <algorithm>
#include <iostream>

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
        // Points into the configuration, which therefore has to outlive the values.
        const MRZField* field;
        std::string value;
    };

    void Add(const MRZField& field, std::string value) { items_.push_back({&field, std::move(value)}); }
    void SortByRank() {
        // The sort is stable, so fields of equal rank keep the order in which they were added: cut
        // ones first, then merged ones.
        std::stable_sort(items_.begin(), items_.end(),
                         [](const Item& a, const Item& b) { return a.field->rank < b.field->rank; });
    }
    // Writable so that PassesCheckDigits can correct a document number in place.
    std::vector<Item>& Items() { return items_; }
    const std::vector<Item>& Items() const { return items_; }

    // Null for a field that the document does not have.
    const std::string* Find(std::string_view name) const {
        for (const Item& item : items_)
            if (item.field->name == name) return &item.value;
        return nullptr;
    }
    // Empty for a field that the document does not have.
    std::string_view operator[](std::string_view name) const {
        // The view refers to the stored string, so it holds only until that value is changed or
        // another field is added.
        const std::string* value = Find(name);
        return value == nullptr ? std::string_view() : *value;
    }

    // What the named fields hold, one after another; none when one of them is missing.
    std::optional<std::string> Joined(const std::vector<std::string>& names) const {
        std::string joined;
        for (const std::string& name : names) {
            const std::string* value = Find(name);
            // A missing source makes the whole join fail, whereas a source that is present but
            // empty just adds nothing.
            if (value == nullptr) return std::nullopt;
            joined += *value;
        }
        return joined;
    }

private:
    std::vector<Item> items_;
};

std::optional<std::string> FirstGroup(const std::string& value, const MRZField* field) {
    std::smatch match;
    // Searches rather than matches, so the separator may cover just a piece of the value, unlike a
    // field's pattern.
    if (field == nullptr || !field->separator || !std::regex_search(value, match, *field->separator))
        return std::nullopt;
    return match.str(1);
}

std::string SeparatedPart(const std::string& value, const MRZField& field, const MRZDocument& document) {
    if (auto part = FirstGroup(value, &field)) return *part;
    // The alternative field lends only its separator, which is applied to this field's value. When
    // neither finds anything the part is empty, and validateField decides whether that is
    // acceptable.
    return FirstGroup(value, findFieldByName(document, field.name + "_alternative")).value_or("");
}

bool validateField(std::string_view value, const MRZField& field, const MRZConfig& config) {
    const auto characters = config.characterSets.find(field.characterSet);
    // A field that names an unknown character set never validates, so its document cannot match.
    if (characters == config.characterSets.end()) return false;
    if (IsAllFillers(value)) {
        if (field.optional) return true;
        // A required field of "<<" fails here, while a lone "<" goes on and passes if its
        // character set contains the filler.
        if (value.size() > 1) return false;  // a single filler may be a check digit of zero
    }
    if (value.find_first_not_of(characters->second) != std::string_view::npos) return false;
    return field.transform != Transform::kDate || ReadDate(value, field.dateFormat);
}

// Also writes the corrections of whole fields into `correctedText`.
std::optional<FieldValues> ExtractFields(std::string_view text, const MRZDocument& document, const MRZConfig& config,
                                         std::string& correctedText) {
    // Works in two passes, because merged fields are joined from values already separated,
    // corrected and validated. A merged field may therefore be configured ahead of its sources.
    // The first field that fails ends the attempt for this document.
    FieldValues values;
    for (const MRZField& field : document.fields) {
        if (!field.mergeFrom.empty()) continue;
        const int position = field.line * document.lineLength + field.start;
        std::string value(text.substr(position, field.length));
        if (field.pattern && !std::regex_match(value, *field.pattern)) return std::nullopt;
        if (field.separator) value = SeparatedPart(value, field, document);
        // Comes after the pattern, which judges the raw reading, and before validation, which
        // judges the corrected value.
        applyReplacementRules(value, field.characterSet);
        if (!validateField(value, field, config)) return std::nullopt;
        // A separated part is shorter than its field and its place in the zone is no longer known,
        // so it is not written back. Equal lengths also keep the later positions in the text from
        // shifting.
        if (std::ssize(value) == field.length) correctedText.replace(position, value.size(), value);
        values.Add(field, std::move(value));
    }
    for (const MRZField& field : document.fields) {
        if (field.mergeFrom.empty()) continue;
        auto joined = values.Joined(field.mergeFrom);
        if (!joined) return std::nullopt;
        values.Add(field, *std::move(joined));
    }
    values.SortByRank();
    return values;
}

// A document number mixes letters and digits, so only its check digit can tell a letter O from a zero.
bool RestoreLetterO(std::string& number, std::span<const int> weights, std::string_view checkDigit) {
    // Tries the first zero only. On failure the number stays altered, which has no effect because
    // PassesCheckDigits then rejects the document and its values are dropped.
    const size_t zero = number.find('0');
    if (zero == std::string::npos) return false;
    number[zero] = 'O';
    return validateChecksum(number, weights, checkDigit);
}

bool PassesCheckDigits(FieldValues& values, std::span<const int> weights) {
    for (auto& [field, value] : values.Items()) {
        // Fields without a check digit and fields left blank with fillers are not verified; an
        // empty value still is.
        if (!field->checkDigit || (!value.empty() && IsAllFillers(value))) continue;
        const std::string_view checkDigit = values[field->name + "_check_digit"];
        if (validateChecksum(value, weights, checkDigit)) continue;
        // A number restricted to digits cannot contain an O, so a failed check there is final.
        const bool mayHoldLetterO = field->name == "document_number" && !field->characterSet.starts_with("digits");
        if (!mayHoldLetterO || !RestoreLetterO(value, weights, checkDigit)) return false;
    }
    return true;
}

bool PassesCompositeCheck(const FieldValues& values, const MRZChecksumRules& rules) {
    const std::string_view checkDigit = values["master_checksum"];
    std::string covered;
    // The digit is computed over the fields in their configured order, so reordering them changes
    // the outcome. A name the document lacks adds nothing.
    for (const std::string& name : rules.fields) covered += values[name];
    // A document without a composite digit passes even when the caller demands the check.
    return checkDigit.empty() || validateChecksum(covered, rules.weights, checkDigit);
}

// Nothing when the issuing state is unknown.
std::optional<std::vector<ZVMRZParserResult::Entry>> ListEntries(const FieldValues& values, const MRZDocument& document,
                                                                 const MRZConfig& config, int currentYear) {
    std::vector<ZVMRZParserResult::Entry> entries;
    for (const auto& [field, value] : values.Items()) {
        const std::string formatted = WithoutFillers(transformField(config, *field, value, document, currentYear));
        // Tested before hidden fields are skipped, so an unknown state rejects the document even
        // where the field is not shown.
        if (field->name == "issuing_country" && formatted.empty()) return std::nullopt;
        // Only optional fields vanish when empty; a required one is listed with an empty value.
        if (field->hidden || (field->optional && formatted.empty())) continue;
        // Prefix and suffix are attached as they were read, to both renderings: "AB", "123" and
        // "C" give "AB123C".
        const auto withAffixes = [&values, &name = field->name](const std::string& middle) {
            return std::string(values[name + "_prefix"]).append(middle).append(values[name + "_suffix"]);
        };
        entries.push_back({field->name, withAffixes(WithoutFillers(value)), withAffixes(formatted)});
    }
    return entries;
}

// A document that gives its date of issue under any of these names needs no estimate.
constexpr std::string_view kIssueDateNames[] = {"issuing_date", "date_of_issue", "issuance_date", "date_of_issuance",
                                                "date_of_issuance_estimated"};

struct IssueDateEstimate {
    std::string value;  // in the order of the date of expiry
    std::string formattedValue;
};

DateFormat FormatOf(const FieldValues& values, std::string_view name) {
    const auto& items = values.Items();
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.field->name == name; });
    return found == items.end() ? DateFormat::kYYMMDD : found->field->dateFormat;
}

// The estimate reads its dates year first, and is written in the order of the date of expiry.
std::optional<IssueDateEstimate> EstimateIssueDate(const FieldValues& values, int currentYear) {
    const auto hasIssueDate = [&](std::string_view name) { return values.Find(name) != nullptr; };
    // The presence of such a field is enough, even if its value is blank.
    if (std::any_of(std::begin(kIssueDateNames), std::end(kIssueDateNames), hasIssueDate)) return std::nullopt;
    const auto normal = [&](std::string_view name) { return WithoutFillers(std::string(values[name])); };
    // Calculate expects YYMMDD, so a day-first "150630" is turned into "300615"; year-first dates
    // go through unchanged.
    const auto yearFirst = [&](std::string_view name) {
        const std::string date = normal(name);
        const auto read =
            FormatOf(values, name) == DateFormat::kDDMMYY ? ReadDate(date, DateFormat::kDDMMYY) : std::nullopt;
        return read ? ZoneText(*read) : date;
    };
    const auto issued = MRZIssuingDate::Calculate(normal("document_type"), normal("issuing_country"),
                                                  yearFirst("date_of_birth"), yearFirst("date_of_expiry"), currentYear);
    if (!issued) return std::nullopt;
    // Shown like any date but a birth, from its two-digit year.
    const ZoneDate shown = AsShownDate({issued->year % 100, issued->month, issued->day});
    // An issue on 15 June 2020 has the value "200615", or "150620" when the expiry is day first,
    // and is shown as "2020-06-15".
    return IssueDateEstimate{ZoneText(*issued, FormatOf(values, "date_of_expiry")), formatDate(shown)};
}

}  // namespace

ZVMRZParser::ZVMRZParser(bool masterChecksumRequired, int currentYear, ConfigLoader& loader)
    : config_(loader.loadConfig()), masterChecksumRequired_(masterChecksumRequired), currentYear_(currentYear) {
    if (config_ == nullptr) std::cerr << "Failed to load configuration" << std::endl;
}

bool ZVMRZParser::parse(std::string_view text) {
    // Clears the previous outcome, so a parser can be reused and a failed parse leaves an empty
    // result.
    result_ = {};
    if (config_ != nullptr)
        for (const MRZDocument& document : config_->documentTypes) {
            const int zoneLength = document.lines * document.lineLength;
            // Documents can share a size, for example two lines of 44 making 88 characters, so
            // passing this test only admits a candidate and the configured order settles ties.
            if (std::ssize(text) != zoneLength) continue;
            if (validateMRZ(text, document)) return result_.success = true;
        }
    return false;
}

bool ZVMRZParser::validateMRZ(std::string_view text, const MRZDocument& document) {
    std::string correctedText(text);
    auto values = ExtractFields(text, document, *config_, correctedText);
    // Has to run before the entries are listed, since it may put a letter O back into the document
    // number.
    if (!values || !PassesCheckDigits(*values, document.checksumRules.weights)) return false;
    if (masterChecksumRequired_ && !PassesCompositeCheck(*values, document.checksumRules)) return false;

    const auto entries = ListEntries(*values, document, *config_, currentYear_);
    if (!entries) return false;
    // From here on nothing can reject the document. Filling the result any earlier would leave
    // fields of a failed candidate in the next one's result.
    for (const auto& [name, value, formattedValue] : *entries) result_.addField(name, value, formattedValue);
    result_.rawText = std::move(correctedText);
    // Uses the values rather than the entries, so hidden dates count too. The estimate always
    // comes last, whatever the ranks.
    if (const auto issued = EstimateIssueDate(*values, currentYear_))
        result_.addField("date_of_issuance_estimated", issued->value, issued->formattedValue);
    return true;
}

}  // namespace NSZentrova::mrz
