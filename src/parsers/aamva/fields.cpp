#include "parsers/aamva/fields.h"

#include <algorithm>

#include "foundation/text.h"
#include "parsers/text.h"

namespace NSZentrova::aamva {
namespace {

constexpr std::size_t kMaxFields = 78;
constexpr std::size_t kNowhere = std::string_view::npos;

struct Field {
    std::string_view text;  // code and value
    bool used = false;
};

// An element of the subfile's tables, and its value once a field has matched it.
struct Slot {
    const DataElement* element;
    bool mandatory;
    std::optional<std::string_view> value;
};

std::vector<Field> SplitFields(std::string_view data) {
    if (data.ends_with(kDataElementSeparator) || data.ends_with(kSegmentTerminator)) data.remove_suffix(1);
    std::vector<Field> fields;
    for (std::size_t start = 0; start <= data.size() && fields.size() < kMaxFields;) {
        const std::size_t end = std::min(data.find(kDataElementSeparator, start), data.size());
        fields.push_back({data.substr(start, end - start)});
        start = end + 1;
    }
    return fields;
}

bool StartsWithCode(std::string_view text) {
    return text.size() >= kCodeLength && std::all_of(text.begin(), text.begin() + kCodeLength, IsCapital);
}

std::size_t CodeAtStart(std::string_view field, std::string_view code) {
    return field.starts_with(code) ? 0 : kNowhere;
}

// Straight after another code of the same family, as in "DCSDAC", the letters are that element's value.
std::size_t CodeAfterJunk(std::string_view field, std::string_view code) {
    const std::size_t position = field.find(code);
    return position == kCodeLength && field[0] == code[0] && StartsWithCode(field) ? kNowhere : position;
}

using CodeSearch = std::size_t (*)(std::string_view field, std::string_view code);

// The value of the first unused field in which the search finds the code. That field is then used.
std::optional<std::string_view> TakeValue(std::span<Field> fields, std::string_view code, CodeSearch search) {
    for (Field& field : fields) {
        const std::size_t position = field.used || code.empty() ? kNowhere : search(field.text, code);
        if (position == kNowhere) continue;
        field.used = true;
        return field.text.substr(position + kCodeLength);
    }
    return std::nullopt;
}

// Returns how many of the empty slots it filled.
int FillSlots(std::vector<Slot>& slots, std::span<Field> fields, CodeSearch search) {
    int filled = 0;
    for (Slot& slot : slots) {
        if (slot.value) continue;
        slot.value = TakeValue(fields, slot.element->code, search);
        if (!slot.value) slot.value = TakeValue(fields, slot.element->alternativeCode, search);
        if (slot.value) ++filled;
    }
    return filled;
}

bool IsOfClass(char c, DataElement::Characters characters) {
    using enum DataElement::Characters;
    if (c == ' ') return true;
    if (characters == kANS) return IsPrintable(c);
    return (IsLetter(c) && characters != kN) || (IsDigit(c) && characters != kA);
}

// "01-31-2020" keeps its dashes, although dates are eight digits long.
bool IsDashedDate(std::string_view value) { return Fits(value, "mm-dd-yyyy"); }

int CountWarnings(std::string_view value, const DataElement& element) {
    const bool wrongClass =
        !std::all_of(value.begin(), value.end(), [&](char c) { return IsOfClass(c, element.charType); });
    const bool tooLong = value.size() > element.length && !IsDashedDate(value);
    const bool tooShort = value.size() < (element.fixedOrVariable == DataElement::Length::kFixed ? element.length : 1);
    return (wrongClass ? 1 : 0) + (tooLong || tooShort ? 1 : 0);
}

// Cut to the element's length in characters, so that no UTF-8 sequence is torn apart.
std::string ValueText(std::string_view value, const DataElement& element) {
    constexpr std::size_t kDashes = 2;
    const std::size_t length = element.length + (IsDashedDate(value) ? kDashes : 0);
    std::string text = Utf8OrLatin1(AsBytes(value));
    std::size_t characters = 0;
    const auto isBeyondLength = [&](unsigned char byte) { return (byte & 0xC0) != 0x80 && ++characters > length; };
    text.erase(std::find_if(text.begin(), text.end(), isBeyondLength), text.end());
    return text;
}

SubfileContents ReadStandardFields(std::span<Field> fields, DocumentType type, int version) {
    std::vector<Slot> slots;
    for (const DataElement* element : GetMandatoryElements(type, version)) slots.push_back({element, true});
    for (const DataElement* element : GetOptionalDataElements(type, version)) slots.push_back({element, false});

    // Codes turn up by chance inside values ("DCSGOLDBACH"), so they are sought there only in what nothing else claims.
    // The last field is not searched: it runs on into whatever follows the subfile.
    SubfileContents contents;
    FillSlots(slots, fields, CodeAtStart);
    contents.warnings += FillSlots(slots, fields.first(fields.size() - 1), CodeAfterJunk);

    if (std::any_of(slots.begin(), slots.end(), [](const Slot& slot) { return slot.mandatory && !slot.value; }))
        ++contents.warnings;
    for (const auto& [element, mandatory, value] : slots) {
        if (!value) continue;
        contents.warnings += CountWarnings(*value, *element);
        contents.values.push_back({element->name, ValueText(*value, *element)});
    }
    return contents;
}

SubfileContents ReadJurisdictionFields(std::span<const Field> fields) {
    SubfileContents contents;
    for (const Field& field : fields)
        if (field.text.starts_with('Z') && StartsWithCode(field.text))
            contents.values.push_back(
                {field.text.substr(0, kCodeLength), Utf8OrLatin1(AsBytes(field.text.substr(kCodeLength)))});
    return contents;
}

}  // namespace

SubfileContents ReadSubfile(const AAMVASubFile& subfile, int version) {
    std::vector<Field> fields = SplitFields(subfile.data);
    if (subfile.documentType == DocumentType::kJurisdiction) return ReadJurisdictionFields(fields);
    return ReadStandardFields(fields, subfile.documentType, version);
}

}  // namespace NSZentrova::aamva
