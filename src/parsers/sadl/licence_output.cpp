/*
 * Renders a licence in two ways: as text with a labelled line for each field, and as a JSON object
 * whose array holds an object for each field. The two keep separate tables of names, some of which
 * differ, so a new field must be added to both. The photo comes after the table in either form and
 * is left out only when the licence has none set.
 */
#include "parsers/output.h"
#include "parsers/sadl/licence.h"
#include "parsers/text.h"

namespace NSZentrova {
namespace {

using Field = std::pair<std::string_view, std::string>;

constexpr std::string_view kPhotoField = "ImageRawBase64";

// Puts a space after every text, the last one included: "B" and "EB" give "B EB ". An empty list
// gives an empty string.
std::string Listed(const std::vector<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts) list.append(text).append(" ");
    return list;
}

// Add writes into whichever object is open, here the nested one, so the start and end calls must
// pair up.
void AddField(FormattedJson& json, std::string_view name, std::string_view value) {
    json.Writer().StartObject();
    json.Add("Field", name);
    json.Add("Value", value);
    json.Writer().EndObject();
}

// Writes an array under "Values" where AddField writes one text under "Value". An empty list is
// left out altogether, while an empty single field still appears.
void AddList(FormattedJson& json, std::string_view name, const std::vector<std::string>& values) {
    if (values.empty()) return;
    json.Writer().StartObject();
    json.Add("Field", name);
    json.Writer().Key("Values");
    json.Writer().StartArray();
    for (const std::string& value : values) json.Writer().String(value.data(), value.size());
    json.Writer().EndArray();
    json.Writer().EndObject();
}

}  // namespace

std::string ZVSADrivingLicense::toString() const {
    const Field lines[] = {
        {"Vehicle codes", Listed(vehicleCodes)},
        {"Surname", surname},
        {"Initials", initials},
        {"PrDP Code", prdpCode},
        {"ID Country of Issue", idCountryOfIssue},
        {"License Country of Issue", licenseCountryOfIssue},
        {"Vehicle Restriction", Listed(vehicleRestrictions)},
        {"License Number", licenseNumber},
        {"ID Number", idNumber},
        {"ID number type", idNumberType},
        {"License code issue date", Listed(licenseCodeIssueDates)},
        {"Driver restriction codes", driverRestrictionCodes},
        {"PrDP permit expiry date", prdpPermitExpiryDate},
        {"License issue number", licenseIssueNumber},
        {"Birthdate", birthdate},
        {"License Valid From", licenseValidFrom},
        {"License Valid To", licenseValidTo},
        {"Gender", gender},
        {"Image width", std::to_string(imageWidth)},
        {"Image height", std::to_string(imageHeight)},
    };
    std::string text;
    // Empty values keep their line, so the labels from the table are the same for every licence.
    for (const auto& [label, value] : lines) AppendLine(text, label, value);
    if (imageRawBase64) AppendLine(text, kPhotoField, *imageRawBase64);
    // Drops the last line break. The text cannot be empty here, because the table's lines are
    // written whatever they hold.
    text.pop_back();
    return text;
}

std::string ZVSADrivingLicense::toJSON() const {
    // Some names differ from those in toString: licenseValidFrom is "License Issue Date" here and
    // "License Valid From" there.
    const Field fields[] = {
        {"Surname", surname},
        {"Initials", initials},
        {"PrDPCode", prdpCode},
        {"ID Country of Issue", idCountryOfIssue},
        {"License Country of Issue", licenseCountryOfIssue},
        {"License Number", licenseNumber},
        {"ID Number", idNumber},
        {"ID Number Type", idNumberType},
        {"Driver Restriction Codes", driverRestrictionCodes},
        {"PrDP Permit Expiry Date", prdpPermitExpiryDate},
        {"License Issue Number", licenseIssueNumber},
        {"Birthdate", birthdate},
        {"License Issue Date", licenseValidFrom},
        {"License Expiry Date", licenseValidTo},
        {"Gender", gender},
        {"Image Width", std::to_string(imageWidth)},
        {"Image Height", std::to_string(imageHeight)},
    };
    FormattedJson json("SADL");
    json.Writer().Key("Fields");
    json.Writer().StartArray();
    for (const auto& [name, value] : fields) AddField(json, name, value);
    if (imageRawBase64) AddField(json, kPhotoField, *imageRawBase64);
    AddList(json, "Vehicle Codes", vehicleCodes);
    AddList(json, "Vehicle Restriction", vehicleRestrictions);
    AddList(json, "License Code Issue Date", licenseCodeIssueDates);
    // Finish closes only the outer object, so the array has to be closed first.
    json.Writer().EndArray();
    return json.Finish();
}

}  // namespace NSZentrova
