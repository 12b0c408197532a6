/*
 * Makes field values readable. transformField picks the conversion from the field's configured
 * transform, and the parser passes its result on to WithoutFillers, so the conversions may leave
 * blanks at the end. Codes of states are looked up in the configuration's table.
 */
#include "parsers/mrz/formatting.h"

#include <algorithm>

#include "parsers/mrz/characters.h"
#include "parsers/mrz/dates.h"
#include "parsers/text.h"

namespace NSZentrova::mrz {
namespace {

// "ANNA<MARIA<<<" becomes "Anna Maria ".
std::string formatName(std::string_view value) {
    std::string name;
    for (const char c : value) {
        // True after a blank too, so a run of fillers adds one blank and leading ones add none.
        // Characters that are neither capitals nor fillers are dropped.
        const bool startsWord = name.empty() || name.back() == ' ';
        if (c == kFiller && !startsWord) name += ' ';
        if (IsCapital(c)) name += startsWord ? c : static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// H and N are what OCR makes of M; P and E, of F.
std::string formatGender(const std::string& value) {
    // Position 0 means that the first character alone decides; other values, the empty one
    // included, come back unchanged.
    if (value.find_first_of("MHN") == 0) return "Male";
    if (value.find_first_of("FPE") == 0) return "Female";
    return value;
}

std::string FormatDateField(const MRZField& field, std::string_view value, int currentYear) {
    const auto date = ReadDate(value, field.dateFormat);
    if (!date) return "Invalid date format";
    // The field's name, not its transform, marks a birth, whose century depends on the current
    // year.
    return formatDate(field.name == "date_of_birth" ? AsBirthDate(*date, currentYear) : AsShownDate(*date));
}

// Some codes are known but have no name; they stand for themselves.
std::optional<std::string> NameOfCode(const MRZConfig& config, const std::string& code,
                                      std::string CountryNames::*kind) {
    const auto& countries = config.countries;
    const auto names = countries.find(code);
    if (names == countries.end()) return std::nullopt;
    return (names->second.*kind).empty() ? code : names->second.*kind;
}

}  // namespace

std::string transformField(const MRZConfig& config, const MRZField& field, const std::string& value,
                           const MRZDocument& document, int currentYear) {
    // A value of fillers only skips its transform, so an optional date left blank does not turn
    // into "Invalid date format".
    switch (IsAllFillers(value) ? Transform::kNone : field.transform) {
        case Transform::kDocumentType: return document.name;
        case Transform::kName: return formatName(value);
        case Transform::kDate: return FormatDateField(field, value, currentYear);
        case Transform::kGender: return formatGender(value);
        case Transform::kNationality: return NameOfCode(config, value, &CountryNames::nationality).value_or(value);
        // An unknown nationality is shown as its code, but an unknown issuing state becomes empty,
        // which makes ListEntries reject the document.
        case Transform::kIssuingCountry: return NameOfCode(config, value, &CountryNames::country).value_or("");
        case Transform::kNone: break;
    }
    return value;
}

std::string WithoutFillers(std::string value) {
    std::replace(value.begin(), value.end(), kFiller, ' ');
    // When nothing but blanks is left, the search gives npos, and npos + 1 wraps to 0, so the
    // whole value is erased.
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

}  // namespace NSZentrova::mrz
