// The fields of a zone and their renderings.
#pragma once

#include <string>
#include <vector>

namespace NSZentrova::mrz {

// The text forms of a parse result.
enum class ZVMRZResultType {
    Normal = 0,     // a line for every field: its name and its value as read
    Formatted = 1,  // a line for every field that has something to show: its name and its value for display
    RAW = 2,        // the zone's characters
};

// The fields of a parsed zone, in output order.
struct ZVMRZParserResult {
    struct Entry {
        std::string name;
        std::string value;  // as read and corrected, with blanks for fillers
        std::string formattedValue;
    };

    bool success = false;
    std::string rawText;  // the zone's characters, run together, with misread ones corrected
    std::vector<Entry> fieldEntries;

    void addField(const std::string& name, const std::string& value, const std::string& formattedValue);
    std::vector<Entry> getResult() const { return fieldEntries; }
    // Throws std::invalid_argument for a type that is none of the three.
    std::string getTextResult(const ZVMRZResultType& type) const;
    std::string convertToJson() const;
};

}  // namespace NSZentrova::mrz
