// From a subfile's data to named values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parsers/aamva/file.h"

namespace NSZentrova::aamva {

struct NamedValue {
    std::string_view name;
    std::string value;  // UTF-8
};

struct SubfileContents {
    std::vector<NamedValue> values;  // in output order
    int warnings = 0;                // departures from the standard
};

// Standard elements go by their names and a jurisdiction's own by their codes; fields of unknown codes are left out.
SubfileContents ReadSubfile(const AAMVASubFile& subfile, int version);

}  // namespace NSZentrova::aamva
