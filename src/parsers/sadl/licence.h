// The fields of a South African driving licence.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace NSZentrova {

// Texts are UTF-8, and dates are YYYY/MM/DD or empty. PrDP is the professional driving permit.
struct ZVSADrivingLicense {
    std::vector<std::string> vehicleCodes;
    std::string surname;
    std::string initials;
    std::string prdpCode;
    std::string idCountryOfIssue;
    std::string licenseCountryOfIssue;
    std::vector<std::string> vehicleRestrictions;
    std::string licenseNumber;
    std::string idNumber;
    std::string idNumberType;
    std::vector<std::string> licenseCodeIssueDates;
    std::string driverRestrictionCodes;
    std::string prdpPermitExpiryDate;
    std::string licenseIssueNumber;
    std::string birthdate;
    std::string licenseValidFrom;
    std::string licenseValidTo;
    std::string gender;
    int imageWidth = 0;
    int imageHeight = 0;
    // Grey samples from the top row down. None when the photo was not asked for, empty when it cannot be decoded.
    std::optional<std::string> imageRawBase64;

    std::string toString() const;
    std::string toJSON() const;
};

class ZVSADrivingLicenseParser {
public:
    // None when the plaintext is not a whole record, which is also what the wrong keys give.
    static std::optional<ZVSADrivingLicense> parse_data(std::span<const uint8_t> plaintext, bool decodePhoto);
};

}  // namespace NSZentrova
