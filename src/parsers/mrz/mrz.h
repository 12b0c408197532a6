// From the text of a machine-readable zone to its named fields.
#pragma once

#include <string>
#include <string_view>

namespace NSZentrova {

// The renderings of one machine-readable zone; all are empty when it matched no document.
struct ZVMRZParserResultFull {
    bool success = false;
    std::string normalResult;     // "name: value" lines with the values as read
    std::string formattedResult;  // "name: value" lines for display, without check digits
    std::string rawResult;        // the zone's characters, run together, with misread ones corrected
    std::string jsonResult;       // all three of the above
};

// The year in the device's time zone.
int CurrentYear();

// Parses the text of a passport's, visa's or identity card's zone; blanks and line feeds in it are ignored. The
// composite check digit counts only when `masterChecksum` is set. `currentYear` settles the century of birth.
ZVMRZParserResultFull ZVparseMRZ(std::string_view text, bool masterChecksum, int currentYear = CurrentYear());

}  // namespace NSZentrova
