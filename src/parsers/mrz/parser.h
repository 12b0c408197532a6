// Decides which document a zone belongs to, and verifies it.
#pragma once

#include <optional>
#include <string_view>

#include "parsers/mrz/config.h"
#include "parsers/mrz/result.h"

namespace NSZentrova::mrz {

// Matches a zone's characters, its lines run together, against the configured documents.
class ZVMRZParser {
public:
    ZVMRZParser(bool masterChecksumRequired, int currentYear)
        : masterChecksumRequired_(masterChecksumRequired), currentYear_(currentYear) {}

    // The fields of the first document that the text is a valid zone of.
    std::optional<ZVMRZParserResult> parse(std::string_view text) const;

private:
    std::optional<ZVMRZParserResult> validateMRZ(std::string_view text, const MRZDocument& document) const;

    bool masterChecksumRequired_;
    int currentYear_;
};

}  // namespace NSZentrova::mrz
