/*
 * Lists the data elements that each type of licence or vehicle document can carry, and selects the
 * ones that apply to a given type and version. Both public functions work alike: TablesOf picks
 * the pair of constant tables for the type, and RowsFor filters one of them with a condition that
 * the caller supplies. The results are pointers into those tables, in table order. Nothing here
 * changes at run time, so calls need no order and no locking.
 */
#include "parsers/aamva/elements.h"

#include <algorithm>
#include <functional>
#include <span>

namespace NSZentrova::aamva {
namespace {

using enum DataElement::Length;
using enum DataElement::Characters;

// Both ends of a range are inclusive. This range and the next one meet without overlapping, so a
// row marked with one can replace rows marked with the other: version 3 falls only in the second,
// version 4 only in the first.
constexpr VersionRange kSinceVersion4{4, kAllVersions.last};
constexpr VersionRange kUntilVersion3{kAllVersions.first, 3};
// Names the boolean that stands after the version range in a row. Because the fields go by
// position, a row that sets it must also spell out its versions, even when they are kAllVersions.
constexpr bool kLicenceOnly = true;

// Rows stand in output order. Their names are keys that applications compare against, slips included.

constexpr DataElement kTitleMandatory[] = {
    {"TAC", "Titling jurisdiction", kFixed, 2, kAN},
    {"TAA", "Title number", kFixed, 17, kAN},
    {"TAV", "Title issue date", kFixed, 8, kN},
    {"VAL", "Vehicle model year", kFixed, 4, kAN},
    {"VAK", "Vehicle make", kFixed, 4, kAN},
    {"VAD", "Vehicle identification number (VIN)", kFixed, 17, kAN},
    {"TAF", "Odometer reading-mileage", kFixed, 12, kAN},
    {"TAU", "Vehicle purchase date", kFixed, 8, kN},
    {"NAA", "Family name", kVariable, 40, kANS},
    {"NAE", "Given name", kVariable, 80, kANS},
    {"NAR", "Address-street", kVariable, 35, kAN},
    {"NAT", "Address-city", kVariable, 20, kAN},
    {"NAU", "Address-jurisdiction code", kFixed, 2, kA},
    {"NAV", "Address-zip code", kVariable, 11, kAN},
    {"TAG", "Odometer disclosure", kFixed, 1, kAN},
};

// Length and character set belong to the row, not to the code, so rows cannot be shared between
// documents by code alone. VAM is up to 6 characters here, exactly 6 in kRegistrationOptional and
// exactly 3 letters in kVehicleMandatory.
constexpr DataElement kTitleOptional[] = {
    {"TPJ", "Previous titling jurisdiction", kFixed, 2, kAN},
    {"TAZ", "Previous title number", kFixed, 17, kAN},
    {"TAY", "Title brand", kFixed, 1, kAN},
    {"VAO", "Vehicle body style", kFixed, 2, kAN},
    {"TAH", "Odometer date", kFixed, 8, kN},
    {"TAW", "New / used indicator", kFixed, 1, kA},
    {"LAA", "First lien holder name", kFixed, 35, kANS},
    {"LAF", "First lien holder ID", kFixed, 16, kAN},
    {"VAM", "Vehicle model", kVariable, 6, kAN},
    {"TAI", "Odometer reading-kilometers", kVariable, 12, kANS},
    {"BBC", "Business Name", kVariable, 35, kAN},
    {"VBD", "Vehicle color", kVariable, 3, kAN},
};

// RBT takes 8 digits here but 4 in kCarrierUnitMandatory, and VAL takes 4 digits here but 2
// characters there. Change such a row only for the document it belongs to.
constexpr DataElement kRegistrationMandatory[] = {
    {"RBB", "Registration issue date", kFixed, 8, kN},
    {"RAG", "Registration expiry date", kFixed, 8, kN},
    {"RAM", "Registration plate number", kFixed, 9, kANS},
    {"RBD", "Registrant family name", kVariable, 40, kANS},
    {"RBE", "Registrant given name", kVariable, 80, kANS},
    {"RBI", "Address-street", kVariable, 35, kAN},
    {"RBK", "Address-city", kVariable, 20, kAN},
    {"RBL", "Address-jurisdiction code", kFixed, 2, kA},
    {"RBM", "Address-zip code", kVariable, 11, kAN},
    {"VAD", "Vehicle identification number (VIN)", kFixed, 17, kAN},
    {"VAK", "Vehicle make", kFixed, 4, kAN},
    {"VAL", "Vehicle model year", kFixed, 4, kN},
    {"VAO", "Vehicle body style", kFixed, 2, kAN},
    {"RBT", "Registration year", kFixed, 8, kN},
    {"RBU", "Registration window sticker decal", kFixed, 20, kN},
};

// With two rows to a line, the output order runs across and then down: VPC, FUL, VBC, VAT, VAM,
// BBC, VBD.
constexpr DataElement kRegistrationOptional[] = {
    {"VPC", "Vehicle use", kFixed, 4, kAN},   {"FUL", "Fuel", kFixed, 8, kAN},
    {"VBC", "Axles", kFixed, 2, kAN},         {"VAT", "Gross vehicle weight", kFixed, 9, kANS},
    {"VAM", "Vehicle model", kFixed, 6, kAN}, {"BBC", "Business Name", kVariable, 35, kAN},
    {"VBD", "Vehicle color", kFixed, 3, kAN},
};

// This document has no optional table, so GetOptionalDataElements gives an empty list for it. The
// rows again run across before they run down.
constexpr DataElement kMotorCarrierMandatory[] = {
    {"MAN", "USDOT number", kVariable, 12, kN},    {"MAA", "Carrier name", kVariable, 35, kAN},
    {"MAK", "Street address", kVariable, 35, kAN}, {"MAL", "City", kVariable, 20, kAN},
    {"MAI", "Jurisdiction", kFixed, 2, kAN},       {"MAO", "Zip", kVariable, 11, kN},
};

// The RAP row also carries a second code, VBC, in its last field. It has to state kAllVersions and
// !kLicenceOnly to reach that position, and neither value restricts the row.
constexpr DataElement kCarrierUnitMandatory[] = {
    {"RBC", "Carrier nameregistrant", kVariable, 35, kAN},
    {"RBI", "Address", kVariable, 35, kAN},
    {"RBK", "City", kVariable, 20, kAN},
    {"RBL", "Jurisdiction", kFixed, 2, kAN},
    {"RBM", "Zip code", kVariable, 11, kAN},
    {"IEG", "Unit number", kVariable, 9, kAN},
    {"VAD", "Vehicle identification number (VIN)", kFixed, 17, kAN},
    {"VAL", "Model year", kFixed, 2, kAN},
    {"VAK", "Vehicle make", kVariable, 4, kAN},
    {"VBB", "Type of vehicle", kFixed, 2, kAN},
    {"RAP", "Number of seats/axles", kVariable, 2, kN, kAllVersions, !kLicenceOnly, "VBC"},
    {"RBT", "Registration year", kFixed, 4, kN},
    {"IFJ", "Registration issue date", kFixed, 8, kN},
    {"RAM", "Registration plate number", kVariable, 9, kN},
    {"RAD", "Registration decal number", kVariable, 10, kN},
    {"RAF", "Registration enforcement date", kFixed, 8, kN},
    {"RAG", "Registration expiration date", kFixed, 8, kN},
    {"VAT", "Gross vehicle weight", kVariable, 9, kAN},
    {"RAU", "Base jurisdiction registered weight", kVariable, 10, kN},
};

// The order runs across and then down, from ISN and IIN to VAO and ORI.
constexpr DataElement kInspectionMandatory[] = {
    {"ISN", "Inspection station number", kFixed, 4, kAN}, {"IIN", "Inspector identification number", kFixed, 7, kN},
    {"VAK", "Vehicle make", kVariable, 4, kAN},           {"VAL", "Vehicle model year", kFixed, 4, kN},
    {"VAO", "Vehicle body type", kFixed, 2, kAN},         {"ORI", "Odometer reading at inspection", kFixed, 12, kANS},
};

// INC and INP each stand twice, first for a form number of 10 digits and then for a sticker number
// of 9. RowsFor returns all four rows, so a code is not a unique key in this table. A search by
// code that stops at the first match gets the form number; the name and the length tell the rows
// apart.
constexpr DataElement kInspectionOptional[] = {
    {"IAN", "Inspection address", kVariable, 108, kANS},
    {"IPD", "Inspection air pollution device conditions", kFixed, 2, kA},
    {"IFI", "Inspection facility identifier", kFixed, 5, kAN},
    {"INC", "Inspection form number, current", kFixed, 10, kN},
    {"INP", "Inspection form number, previous", kFixed, 10, kN},
    {"ISC", "Inspection smog certificate indicator", kFixed, 1, kAN},
    {"INC", "Inspection sticker number, current", kFixed, 9, kN},
    {"INP", "Inspection sticker number, previous", kFixed, 9, kN},
};

// Several codes from kTitleMandatory return here with another meaning. NAE is a given name of up
// to 80 characters on a title, but the second owner's total name of up to 35 here. A code can
// therefore be interpreted only together with its document type.
constexpr DataElement kOwnerMandatory[] = {
    {"NAA", "First owner total name", kVariable, 35, kAN},
    {"NAB", "First owner last name", kVariable, 35, kAN},
    {"NAC", "First owner name", kVariable, 35, kAN},
    {"NAD", "First owner middle name", kVariable, 35, kAN},
    {"NAE", "Second owner total name", kVariable, 35, kAN},
    {"NAF", "Second owner last name", kVariable, 35, kAN},
    {"NAG", "Second owner name", kVariable, 35, kAN},
    {"NAH", "Second owner middle name", kVariable, 35, kAN},
    {"NAR", "Mailing address 1", kVariable, 35, kAN},
    {"NAS", "Mailing address 2", kVariable, 35, kAN},
    {"NAT", "Mailing city", kVariable, 15, kAN},
    {"NAU", "Mailing jurisdiction code", kFixed, 2, kAN},
    {"NAV", "Mailing zip code", kVariable, 11, kN},
    {"NAM", "Residence address 1", kVariable, 35, kAN},
    {"NAN", "Residence address 2", kVariable, 35, kAN},
    {"NAO", "Residence city", kVariable, 15, kAN},
    {"NAP", "Residence jurisdiction code", kFixed, 2, kAN},
    {"NAQ", "Residence zip code", kVariable, 11, kN},
    {"NAX", "First owner ID number", kVariable, 35, kAN},
    {"NAY", "Second owner ID number", kVariable, 35, kAN},
    {"NBA", "First owner legal status", kFixed, 3, kAN},
    {"NBB", "Second owner legal status", kFixed, 3, kAN},
};

// The codes run without a gap from VAA to VAZ and on to VBC. Some differ from the other vehicle
// tables: VBB has 8 characters here and 2 in kCarrierUnitMandatory, and VBC is a single digit here
// but two characters in kRegistrationOptional.
constexpr DataElement kVehicleMandatory[] = {
    {"VAA", "Major code", kFixed, 1, kAN},
    {"VAB", "Minor code", kFixed, 1, kAN},
    {"VAC", "Transmission code", kFixed, 1, kAN},
    {"VAD", "Vehicle identification number", kFixed, 17, kAN},
    {"VAE", "MSRP/FLP", kFixed, 6, kN},
    {"VAF", "Junked indicator", kFixed, 1, kN},
    {"VAG", "Date junked", kFixed, 8, kN},
    {"VAH", "Stolen indicator", kFixed, 1, kAN},
    {"VAI", "Date stolen", kFixed, 8, kN},
    {"VAJ", "Date recovered", kFixed, 8, kN},
    {"VAK", "Vehicle make", kFixed, 4, kAN},
    {"VAL", "Make Year", kFixed, 4, kN},
    {"VAM", "Vehicle model", kFixed, 3, kA},
    {"VAN", "Fuel type", kFixed, 1, kA},
    {"VAO", "Body style", kFixed, 2, kAN},
    {"VAP", "Number of doors", kFixed, 1, kN},
    {"VAQ", "Number of cylinders", kFixed, 3, kN},
    {"VAR", "Engine size", kFixed, 3, kAN},
    {"VAS", "Vehicle status code", kFixed, 3, kAN},
    {"VAT", "Manufacture gross weight", kFixed, 9, kANS},
    {"VAU", "Horsepower", kFixed, 4, kN},
    {"VAV", "Unladen weight", kFixed, 9, kANS},
    {"VAW", "Engine displacement", kFixed, 4, kN},
    {"VAX", "IRP indicator", kFixed, 1, kAN},
    {"VAY", "IFTA indicator", kFixed, 1, kAN},
    {"VAZ", "VLT clac from date", kFixed, 10, kN},
    {"VBA", "Vehicle ID number", kFixed, 15, kAN},
    {"VBB", "Vehicle type code", kFixed, 8, kAN},
    {"VBC", "Number of Axles", kFixed, 1, kN},
};

// In this layout the whole name is one mandatory element, DAA, and its parts are optional rows in
// the next table. The card tables further down do it differently, with DCS mandatory for the
// family name. Version ranges are not consulted for this type.
constexpr DataElement kLicence2000Mandatory[] = {
    {"DAA", "Driver License Name", kVariable, 35, kANS},
    {"DAG", "Address - Street 1", kVariable, 35, kANS},
    {"DAI", "Address - City", kVariable, 20, kANS},
    {"DAJ", "Address - Jurisdiction Code", kFixed, 2, kA},
    {"DAK", "Address - Postal Code", kFixed, 11, kANS},
    {"DAQ", "Customer ID Number", kVariable, 25, kANS},
    {"DAR", "Driver License Classification Code", kFixed, 4, kAN},
    {"DAS", "Driver License Restriction Code", kFixed, 10, kAN},
    {"DAT", "Driver License Endorsements Code", kFixed, 5, kAN},
    {"DBA", "Document Expiration Date", kFixed, 8, kN},
    {"DBB", "Date of Birth", kFixed, 8, kN},
    {"DBC", "Physical Description - Sex", kFixed, 1, kN},
    {"DBD", "Document Issue Date", kFixed, 8, kN},
};

// Three of these codes mean something else in kCardOptional. DBG is a medical indicator here and
// an alias given name there, DBN is a complete alias name here and only the family name there, and
// DBS is a prefix here and a suffix there. The two licence layouts must keep separate tables for
// that reason.
constexpr DataElement kLicence2000Optional[] = {
    {"DAU", "Physical Description - Height", kFixed, 6, kANS},
    {"DAW", "Weight (pounds)", kFixed, 3, kN},
    {"DAY", "Physical Description - Eye Color", kFixed, 3, kA},
    {"DAZ", "Hair color", kVariable, 12, kA},
    {"DBK", "Social Security Number", kFixed, 9, kN},
    {"PAA", "Driver Permit Classification Code", kFixed, 2, kA},
    {"PAB", "Driver Permit Expiration Date", kFixed, 8, kN},
    {"PAC", "Permit Identifier", kFixed, 25, kAN},
    {"PAD", "Driver Permit Issue Date", kFixed, 8, kN},
    {"PAE", "Driver Permit Restriction Code", kFixed, 10, kAN},
    {"PAF", "Driver Permit Endorsement Code", kFixed, 6, kAN},
    {"DAB", "Driver Last Name", kVariable, 35, kAN},
    {"DAC", "Customer First Name", kVariable, 40, kANS},
    {"DAD", "Customer Middle Name(s)", kVariable, 40, kANS},
    {"DAE", "Driver Name Suffix", kFixed, 3, kAN},
    {"DAF", "Driver Name Prefix", kFixed, 5, kAN},
    {"DAH", "Address - Street 2", kVariable, 35, kANS},
    {"DAL", "Driver Residence Street Address 1", kVariable, 20, kAN},
    {"DAM", "Driver Residence Street Address 2", kVariable, 20, kAN},
    {"DAN", "Driver Residence City", kVariable, 15, kAN},
    {"DAO", "Driver Residence Jurisdiction Code", kFixed, 2, kAN},
    {"DAP", "Driver Residence Postal Code", kFixed, 11, kAN},
    {"DAV", "Height (CM)", kFixed, 3, kN},
    {"DAX", "Weight (kilograms)", kFixed, 3, kN},
    {"DBE", "Issue Timestamp", kVariable, 26, kN},
    {"DBF", "Number of Duplicates", kFixed, 2, kN},
    {"DBG", "Medical Indicator/Codes", kVariable, 20, kAN},
    {"DBH", "Organ Donor", kFixed, 10, kAN},
    {"DBI", "Non-Resident Indicator", kFixed, 1, kA},
    {"DBJ", "Unique Customer Identifier", kVariable, 25, kAN},
    {"DBL", "Driver 'AKA' Date Of Birth", kFixed, 8, kN},
    {"DBM", "Driver 'AKA' Social Security Number", kFixed, 9, kN},
    {"DBN", "Driver 'AKA' Name", kVariable, 35, kAN},
    {"DBO", "Driver 'AKA' Last Name", kVariable, 35, kAN},
    {"DBP", "Driver 'AKA' First Name", kVariable, 35, kAN},
    {"DBQ", "Driver 'AKA' Middle Name", kVariable, 35, kAN},
    {"DBR", "Driver 'AKA' Suffix", kFixed, 3, kAN},
    {"DBS", "Driver 'AKA' Prefix", kFixed, 5, kAN},
};

// Shared by licences, enhanced licences and identification cards, and the only table whose version
// ranges take effect. Up to version 3 the given names come together in DCT, with up to 80
// characters. From version 4 DAC and DAD replace it, with up to 40 each, and the truncation flags
// DDE, DDF and DDG join them. DCH ends with version 3 and is a licence row as well, so it needs
// both conditions. DCA, DCB and DCD are left out for identification cards in every version.
constexpr DataElement kCardMandatory[] = {
    {"DCA", "Jurisdictionspecific vehicle class", kVariable, 6, kANS, kAllVersions, kLicenceOnly},
    {"DCB", "Jurisdictionspecific restriction codes", kVariable, 12, kANS, kAllVersions, kLicenceOnly},
    {"DCD", "Jurisdictionspecific endorsement codes", kVariable, 5, kANS, kAllVersions, kLicenceOnly},
    {"DBA", "Document Expiration Date", kFixed, 8, kN},
    {"DCS", "Customer Family Name", kVariable, 40, kANS},
    {"DAC", "Customer First Name", kVariable, 40, kANS, kSinceVersion4},
    {"DAD", "Customer Middle Name(s)", kVariable, 40, kANS, kSinceVersion4},
    {"DBD", "Document Issue Date", kFixed, 8, kN},
    {"DBB", "Date of Birth", kFixed, 8, kN},
    {"DBC", "Physical Description - Sex", kFixed, 1, kN},
    {"DAY", "Physical Description - Eye Color", kFixed, 3, kA},
    {"DAU", "Physical Description - Height", kFixed, 6, kANS},
    {"DAG", "Address - Street 1", kVariable, 35, kANS},
    {"DAI", "Address - City", kVariable, 20, kANS},
    {"DAJ", "Address - Jurisdiction Code", kFixed, 2, kA},
    {"DAK", "Address - Postal Code", kFixed, 11, kANS},
    {"DAQ", "Customer ID Number", kVariable, 25, kANS},
    {"DCF", "Document Discriminator", kVariable, 25, kANS},
    {"DCG", "Country Identification", kFixed, 3, kA},
    {"DDE", "Family name truncation", kFixed, 1, kA, kSinceVersion4},
    {"DDF", "First name truncation", kFixed, 1, kA, kSinceVersion4},
    {"DDG", "Middle name truncation", kFixed, 1, kA, kSinceVersion4},
    {"DCT", "Customer Given Names", kVariable, 80, kANS, kUntilVersion3},
    {"DCH", "Federal Commercial Vehicle Codes", kFixed, 4, kAN, kUntilVersion3, kLicenceOnly},
};

// An identification card loses the seven rows marked kLicenceOnly: DCM to DCR and DDC. Their
// kAllVersions only fills the position before the flag, because GetOptionalDataElements does not
// look at version ranges. A narrower range in this table would have no effect.
constexpr DataElement kCardOptional[] = {
    {"DAH", "Address - Street 2", kVariable, 35, kANS},
    {"DAZ", "Hair color", kVariable, 12, kA},
    {"DCI", "Place of birth", kVariable, 33, kA},
    {"DCJ", "Audit information", kVariable, 25, kANS},
    {"DCK", "Inventory control number", kVariable, 25, kANS},
    {"DBN", "Alias / AKA Family Name", kVariable, 10, kANS},
    {"DBG", "Alias / AKA Given Name", kVariable, 15, kANS},
    {"DBS", "Alias / AKA Suffix Name", kVariable, 5, kANS},
    {"DCU", "Name Suffix", kVariable, 5, kANS},
    {"DCE", "Physical Description - Weight Range", kFixed, 1, kN},
    {"DCL", "Race / ethnicity", kFixed, 3, kA},
    {"DCM", "Standard vehicle classification", kFixed, 4, kN, kAllVersions, kLicenceOnly},
    {"DCN", "Standard endorsement code", kFixed, 5, kN, kAllVersions, kLicenceOnly},
    {"DCO", "Standard restriction code", kFixed, 12, kN, kAllVersions, kLicenceOnly},
    {"DCP", "Jurisdictionspecific vehicle classification description", kVariable, 50, kANS, kAllVersions, kLicenceOnly},
    {"DCQ", "Jurisdictionspecific endorsement code description", kVariable, 50, kANS, kAllVersions, kLicenceOnly},
    {"DCR", "Jurisdictionspecific restriction code description", kVariable, 50, kANS, kAllVersions, kLicenceOnly},
    {"DDA", "Compliance Type", kFixed, 1, kA},
    {"DDB", "Card Revision Date", kFixed, 8, kN},
    {"DDC", "HAZMAT Endorsement Expiration Date", kFixed, 8, kN, kAllVersions, kLicenceOnly},
    {"DDD", "Limited Duration Document Indicator", kFixed, 1, kN},
    {"DAW", "Weight (pounds)", kFixed, 3, kN},
    {"DAX", "Weight (kilograms)", kFixed, 3, kN},
    {"DDH", "Under 18 Until", kFixed, 8, kN},
    {"DDI", "Under 19 Until", kFixed, 8, kN},
    {"DDJ", "Under 21 Until", kFixed, 8, kN},
    {"DDK", "Organ Donor Indicator", kFixed, 1, kN},
    {"DDL", "Veteran Indicator", kFixed, 1, kN},
};

// Views of the constant arrays above, which own the rows. An empty span means that the type has no
// rows of that kind.
struct Tables {
    std::span<const DataElement> mandatory;
    std::span<const DataElement> optional;
};

Tables TablesOf(DocumentType type) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a document type is added.
    switch (type) {
        case DocumentType::kTitle: return {kTitleMandatory, kTitleOptional};
        case DocumentType::kRegistration: return {kRegistrationMandatory, kRegistrationOptional};
        case DocumentType::kMotorCarrier: return {kMotorCarrierMandatory, {}};
        case DocumentType::kCarrierUnit: return {kCarrierUnitMandatory, {}};
        case DocumentType::kInspection: return {kInspectionMandatory, kInspectionOptional};
        case DocumentType::kOwner: return {kOwnerMandatory, {}};
        case DocumentType::kVehicle: return {kVehicleMandatory, {}};
        case DocumentType::kLicence2000: return {kLicence2000Mandatory, kLicence2000Optional};
        // The three card types share one pair of tables. What sets identification cards apart is
        // removed later, in RowsFor.
        case DocumentType::kLicence:
        case DocumentType::kIdentificationCard:
        case DocumentType::kEnhancedLicence: return {kCardMandatory, kCardOptional};
        // A jurisdiction's own section has no rows here and gets the empty pair below, so both
        // public functions return an empty list for it.
        case DocumentType::kJurisdiction: break;
    }
    return {};
}

// Tells whether version ranges count for a type. It must name the same types as the cases in
// TablesOf that return kCardMandatory. If one were missing here, its mandatory list would hold the
// rows of both generations, DCT next to DAC and DAD.
bool IsCard2016(DocumentType type) {
    return type == DocumentType::kLicence || type == DocumentType::kIdentificationCard ||
           type == DocumentType::kEnhancedLicence;
}

// Identification cards have the licence's rows but those that only a driver has.
std::vector<const DataElement*> RowsFor(std::span<const DataElement> table, DocumentType type,
                                        const std::function<bool(const DataElement&)>& isWanted) {
    // The pointers are borrowed from tables with static storage, so they stay valid after the call
    // and must not be freed.
    std::vector<const DataElement*> rows;
    // The loop variable has to be a reference. With a copy, the address taken below would be that
    // of a local that is gone after each pass.
    for (const DataElement& row : table)
        if (!(row.licenceOnly && type == DocumentType::kIdentificationCard) && isWanted(row)) rows.push_back(&row);
    return rows;
}

}  // namespace

// Only the 2016 layout's mandatory rows depend on the version; a version they do not describe has none of them.
std::vector<const DataElement*> GetMandatoryElements(DocumentType type, int version) {
    return RowsFor(TablesOf(type).mandatory, type, [&](const DataElement& row) {
        // For other document types the first operand is true, and any version gives the full
        // table. For a licence of version 3, DAC starts at 4 and is dropped, while DCT ends at 3
        // and stays; version 4 gives the reverse.
        return !IsCard2016(type) || (row.versions.first <= version && version <= row.versions.last);
    });
}

// Takes the same arguments as GetMandatoryElements, but the version does not affect the result.
// The type still does, through the choice of table and the licence-only rows.
std::vector<const DataElement*> GetOptionalDataElements(DocumentType type, int /*version*/) {
    // The condition accepts every row, which leaves RowsFor with only its own test for
    // identification cards.
    return RowsFor(TablesOf(type).optional, type, [](const DataElement&) { return true; });
}

}  // namespace NSZentrova::aamva
