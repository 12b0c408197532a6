#include "parsers/aamva/fields.h"

#include <algorithm>
#include <span>
#include <utility>

#include "foundation/text.h"
#include "parsers/text.h"

namespace NSZentrova::aamva {
namespace {

constexpr std::size_t kMaxFields = 78;
// Matching gives up on a subfile when one of its elements, or the subfile itself, departs this often.
constexpr int kMostWarningsPerItem = 5;
// Carrier-unit subfiles may write the number of seats or axles under the vehicle's code instead.
constexpr std::size_t kSeatsOrAxlesRow = 10;

struct Field {
    std::string_view text;  // code and value
    std::string_view rest;  // from the field's start to the end of the subfile
    bool used = false;
};

// A row of the subfile's table, and what matching has found for it.
struct Row {
    const DataElement* element;
    std::string_view code;
    std::size_t length;  // of the value: the table's, adjusted to the data
    bool present = false;
    std::string_view value;  // from after the code to the end of the subfile; its first `length` bytes belong to it
    std::size_t valueLength = 0;  // what the field holds of it
    int warnings = 0;
};

// A field ends at a separator. The subfile's closing separator or terminator belongs to no field, but a last
// character that is data does.
std::vector<Field> SplitFields(std::string_view data) {
    if (data.ends_with(kDataElementSeparator) || data.ends_with(kSegmentTerminator)) data.remove_suffix(1);
    std::vector<Field> fields;
    for (std::size_t start = 0; start <= data.size() && fields.size() < kMaxFields;) {
        const std::size_t end = std::min(data.find(kDataElementSeparator, start), data.size());
        fields.push_back({data.substr(start, end - start), data.substr(start)});
        start = end + 1;
    }
    return fields;
}

bool StartsWithCode(std::string_view text) {
    return text.size() >= kCodeLength && std::all_of(text.begin(), text.begin() + kCodeLength, IsCapital);
}

bool IsOfClass(char c, DataElement::Characters characters) {
    using enum DataElement::Characters;
    if (c == ' ') return true;
    if (characters == kANS) return IsPrintable(c);
    return (IsLetter(c) && characters != kN) || (IsDigit(c) && characters != kA);
}

// "01-31-2020" keeps its dashes, although dates are eight digits long.
bool IsDashedDate(std::string_view value) {
    constexpr std::string_view kDashedDate = "dd-dd-dddd";
    constexpr std::ptrdiff_t kDigitsOfADate = 8;
    const auto fits = [](char wanted, char c) { return wanted == 'd' ? IsDigit(c) : c == wanted; };
    return value.size() >= kDashedDate.size() && !std::all_of(value.begin(), value.begin() + kDigitsOfADate, IsDigit) &&
           std::equal(kDashedDate.begin(), kDashedDate.end(), value.begin(), fits);
}

// The element's bytes, up to a zero byte, as valid UTF-8. A character that the element's length cuts in two is
// dropped; a value that is not UTF-8 at all is read as Latin-1.
std::string ValueText(const Row& row) {
    const std::string_view value = row.value.substr(0, std::min(row.length, row.value.find('\0')));
    if (IsValidUtf8(AsBytes(value))) return std::string(value);
    const std::string_view uncut = row.value.substr(0, std::max(row.length, row.valueLength));
    if (!IsValidUtf8(AsBytes(uncut))) return Utf8OrLatin1(AsBytes(value));
    const auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t whole = value.size();
    while (whole > 0 && isContinuation(value[whole - 1])) --whole;
    return std::string(value.substr(0, whole > 0 ? whole - 1 : 0));
}

std::vector<Row> RowsOf(const std::vector<const DataElement*>& elements) {
    std::vector<Row> rows;
    rows.reserve(elements.size());
    for (const DataElement* element : elements) rows.push_back({element, element->code, element->length});
    return rows;
}

std::vector<NamedValue> ValuesOf(const std::vector<Row>& rows) {
    std::vector<NamedValue> values;
    for (const Row& row : rows)
        if (row.present) values.push_back({row.element->name, ValueText(row)});
    return values;
}

// Matches the fields of one subfile to the rows of its tables, first the mandatory, then the optional ones.
class Matcher {
public:
    Matcher(std::span<Field> fields, std::vector<std::string_view> codes, Warnings& warnings)
        : fields_(fields), codes_(std::move(codes)), warnings_(warnings), remaining_(std::ssize(fields)) {}

    // False when a warning limit ended the matching of the subfile.
    bool MatchMandatory(std::vector<Row>& rows, DocumentType type, int& subfileWarnings);
    bool MatchOptional(std::vector<Row>& rows) { return Sweep(rows, true); }

    int remaining() const { return remaining_; }

private:
    bool Sweep(std::vector<Row>& rows, bool isOptional);
    bool FieldDriven(std::vector<Row>& rows, bool skipsUsedFields);
    bool ElementDriven(std::vector<Row>& rows);
    std::optional<std::size_t> CodePosition(std::size_t field, std::string_view code) const;
    bool Apply(Field& field, std::size_t position, Row& row);
    bool Warn(Row& row) { return !warnings_.Add() && ++row.warnings < kMostWarningsPerItem; }

    std::span<Field> fields_;
    std::vector<std::string_view> codes_;  // of the subfile's elements
    Warnings& warnings_;
    int remaining_;  // fields not taken yet
    std::size_t firstUnused_ = 0;
};

// Where the element's code begins in the field, when the field holds that element.
std::optional<std::size_t> Matcher::CodePosition(std::size_t field, std::string_view code) const {
    const std::string_view text = fields_[field].text;
    const std::size_t position = text.find(code);
    if (position == std::string_view::npos) return std::nullopt;
    // The last field runs on into whatever follows the subfile, so there only a code at the start counts.
    if (position > 0 && field + 1 == fields_.size()) return std::nullopt;
    // Straight after another code of the same family, as in "DCSDAC", the letters are that element's value.
    if (position == kCodeLength && text[0] == code[0] && StartsWithCode(text)) return std::nullopt;
    // So is any code within a field that begins with the code of another element, as in "DCSGOLDBACH".
    const auto beginsTheField = [&](std::string_view other) { return text.starts_with(other); };
    if (position > 0 && std::any_of(codes_.begin(), codes_.end(), beginsTheField)) return std::nullopt;
    return position;
}

bool Matcher::Apply(Field& field, std::size_t position, Row& row) {
    field.used = true;
    row.present = true;
    --remaining_;
    row.value = field.rest.substr(position + kCodeLength);
    const std::size_t valueLength = row.valueLength = field.text.size() - position - kCodeLength;

    const std::string_view value = row.value.substr(0, valueLength);
    const auto isOfClass = [&](char c) { return IsOfClass(c, row.element->charType); };
    if (!std::all_of(value.begin(), value.end(), isOfClass) && !Warn(row)) return false;
    if (position > 0 && !Warn(row)) return false;

    if (valueLength > row.length) {
        constexpr std::size_t kDashes = 2;
        if (IsDashedDate(row.value))
            row.length += kDashes;
        else if (!Warn(row))
            return false;
    } else if (valueLength < row.length) {
        const bool isFixed = row.element->fixedOrVariable == DataElement::Length::kFixed;
        row.length = valueLength;
        if ((valueLength == 0 || isFixed) && !Warn(row)) return false;
    }
    return true;
}

// Each field in turn takes the first row after the last that matched in order.
bool Matcher::FieldDriven(std::vector<Row>& rows, bool skipsUsedFields) {
    std::size_t next = 0;
    for (std::size_t field = firstUnused_; field < fields_.size() && remaining_ > 0; ++field) {
        if (skipsUsedFields && fields_[field].used) continue;
        for (std::size_t row = next; row < rows.size(); ++row) {
            if (rows[row].present) continue;
            const auto position = CodePosition(field, rows[row].code);
            if (!position) continue;
            if (!Apply(fields_[field], *position, rows[row])) return false;
            if (row == next) ++next;
            break;
        }
    }
    return true;
}

// Each row in turn takes the first free field after the last that matched in order.
bool Matcher::ElementDriven(std::vector<Row>& rows) {
    std::size_t next = firstUnused_;
    for (std::size_t row = 0; row < rows.size() && remaining_ > 0; ++row) {
        if (rows[row].present) continue;
        for (std::size_t field = next; field < fields_.size(); ++field) {
            if (fields_[field].used) continue;
            const auto position = CodePosition(field, rows[row].code);
            if (!position) continue;
            if (!Apply(fields_[field], *position, rows[row])) return false;
            if (field == next) ++next;
            break;
        }
    }
    return true;
}

// With fewer fields than rows, the fields lead; otherwise the rows do.
bool Matcher::Sweep(std::vector<Row>& rows, bool isOptional) {
    const bool matched = remaining_ < std::ssize(rows) ? FieldDriven(rows, isOptional) : ElementDriven(rows);
    if (!matched) return false;
    while (firstUnused_ < fields_.size() && fields_[firstUnused_].used) ++firstUnused_;
    return true;
}

bool Matcher::MatchMandatory(std::vector<Row>& rows, DocumentType type, int& subfileWarnings) {
    const auto isPresent = [](const Row& row) { return row.present; };
    if (!Sweep(rows, false)) return false;
    if (std::all_of(rows.begin(), rows.end(), isPresent)) return true;

    if (type == DocumentType::kCarrierUnit && rows.size() > kSeatsOrAxlesRow && !rows[kSeatsOrAxlesRow].present &&
        remaining_ > 0) {
        rows[kSeatsOrAxlesRow].code = rows[kSeatsOrAxlesRow].element->alternativeCode;
        if (!Sweep(rows, false)) return false;
        if (std::all_of(rows.begin(), rows.end(), isPresent)) return true;
    }
    // Mandatory elements are missing.
    return !warnings_.Add() && ++subfileWarnings < kMostWarningsPerItem;
}

SubfileContents ReadStandardFields(std::span<Field> fields, const AAMVASubFile& subfile, int version,
                                   Warnings& warnings) {
    std::vector<Row> mandatory = RowsOf(GetMandatoryElements(subfile.documentType, version));
    std::vector<Row> optional = RowsOf(GetOptionalDataElements(subfile.documentType, version));
    std::vector<std::string_view> codes;
    for (const std::vector<Row>* rows : {&mandatory, &optional})
        for (const Row& row : *rows) codes.push_back(row.code);

    Matcher matcher(fields, std::move(codes), warnings);
    SubfileContents contents;
    int subfileWarnings = subfile.warnings;
    const bool goesOn = matcher.MatchMandatory(mandatory, subfile.documentType, subfileWarnings);
    contents.mandatory = ValuesOf(mandatory);
    if (!goesOn || matcher.remaining() == 0) return contents;

    const int remaining = matcher.remaining();
    matcher.MatchOptional(optional);
    contents.optional = matcher.remaining() == remaining ? std::vector<NamedValue>() : ValuesOf(optional);
    return contents;
}

SubfileContents ReadJurisdictionFields(std::span<const Field> fields) {
    SubfileContents contents;
    for (const Field& field : fields)
        if (field.text.starts_with('Z') && StartsWithCode(field.text))
            contents.mandatory.push_back(
                {field.text.substr(0, kCodeLength), Utf8OrLatin1(AsBytes(field.text.substr(kCodeLength)))});
    return contents;
}

}  // namespace

SubfileContents ReadSubfile(const AAMVASubFile& subfile, int version, Warnings& warnings) {
    std::vector<Field> fields = SplitFields(subfile.data);
    if (subfile.documentType == DocumentType::kJurisdiction) return ReadJurisdictionFields(fields);
    return ReadStandardFields(fields, subfile, version, warnings);
}

}  // namespace NSZentrova::aamva
