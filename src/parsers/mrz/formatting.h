// Values written for machines, made readable.
#pragma once

#include <string>

#include "parsers/mrz/config.h"

namespace NSZentrova::mrz {

// A field's valid value as it is shown to people. Empty for an issuing state that is not in the table of countries.
std::string transformField(const MRZConfig& config, const MRZField& field, const std::string& value,
                           const MRZDocument& document, int currentYear);

// With blanks for its fillers, and none at its end.
std::string WithoutFillers(std::string value);

}  // namespace NSZentrova::mrz
