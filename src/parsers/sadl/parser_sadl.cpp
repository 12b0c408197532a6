/*
 * Chains decryption, parsing and rendering, and writes to the result only once a whole licence has
 * been read.
 */
#include "parsers/sadl/parser_sadl.h"

#include "model/options.h"
#include "parsers/sadl/decryption.h"
#include "parsers/sadl/licence.h"

namespace NSZentrova {

ParseStatus ParserSADL::Parse(BaseResult& result) {
    if (result.barcodeType != BarcodeType::kPDF417) return ParseStatus::kRefused;
    // Without keys this is empty, which parse_data answers with none, so the refusal below covers
    // that case too.
    const std::vector<uint8_t> plaintext = ZVSADLCore::decrypt_data(result.binaryData);
    const auto licence = ZVSADrivingLicenseParser::parse_data(plaintext, options::SADLDecodeImage == 1);
    if (!licence) return ParseStatus::kRefused;
    result.extra[kFormattedJsonKey] = licence->toJSON();
    result.extra[kFormattedTextKey] = licence->toString();
    return ParseStatus::kParsed;
}

}  // namespace NSZentrova
