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
    // Without a configuration, says "Failed to load configuration" on standard error and matches nothing.
    ZVMRZParser(bool masterChecksumRequired, int currentYear, ConfigLoader& loader = BuiltInConfig());

    // Whether the text is a valid zone of one of the documents; the first that it is gives the result.
    bool parse(std::string_view text);

    const ZVMRZParserResult& result() const { return result_; }
    std::string getTextResult(ZVMRZResultType type) const { return result_.getTextResult(type); }
    std::string getJSONResult() const { return result_.convertToJson(); }
    std::vector<ZVMRZParserResult::Entry> getParserResult() const { return result_.getResult(); }

private:
    bool validateMRZ(std::string_view text, const MRZDocument& document);

    const MRZConfig* config_;
    bool masterChecksumRequired_;
    int currentYear_;
    ZVMRZParserResult result_;
};

}  // namespace NSZentrova::mrz
