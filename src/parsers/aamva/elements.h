// The data elements that each kind of subfile may hold.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace NSZentrova::aamva {

// The kind of a subfile, in output order.
enum class DocumentType {
    kTitle,
    kRegistration,
    kMotorCarrier,
    kCarrierUnit,
    kInspection,
    kOwner,
    kVehicle,
    kLicence2000,
    kLicence,
    kIdentificationCard,
    kEnhancedLicence,
    kJurisdiction,  // "ZA" to "ZZ", whose elements each issuer defines for itself
};

struct VersionRange {
    int first;
    int last;
};

// The versions of the 2016 layout that the tables describe.
inline constexpr VersionRange kAllVersions{2, 10};
inline constexpr std::size_t kCodeLength = 3;

struct DataElement {
    enum class Length { kFixed, kVariable };
    enum class Characters { kA, kAN, kANS, kN };  // the standard's classes: alphabetic, numeric, special

    std::string_view code;
    std::string_view name;
    Length fixedOrVariable;
    std::size_t length;  // at most
    Characters charType;
    VersionRange versions = kAllVersions;
    bool licenceOnly = false;  // not on identification cards
    std::string_view alternativeCode;
};

// Rows of constant tables, in output order, for a subfile of the type in a file of the AAMVA version.
std::vector<const DataElement*> GetMandatoryElements(DocumentType type, int version);
std::vector<const DataElement*> GetOptionalDataElements(DocumentType type, int version);

}  // namespace NSZentrova::aamva
