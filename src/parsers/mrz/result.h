// The fields of a zone and their renderings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace NSZentrova::mrz {

// The fields of a parsed zone, in output order.
struct ZVMRZParserResult {
    struct Entry {
        std::string_view name;  // owned by the configuration
        std::string value;      // as read and corrected, with blanks for fillers
        std::string formattedValue;
    };

    std::string rawText;
    std::vector<Entry> fieldEntries;

    std::string normalText() const;
    std::string formattedText() const;
    std::string convertToJson() const;
};

}  // namespace NSZentrova::mrz
