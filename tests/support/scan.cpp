/*
 * Each shorter Scan overload fills in one more argument and hands on to the next, down to the one
 * that passes the image's pixels, size and format to the engine, while the matchers check the
 * results it returns.
 */
#include "support/scan.h"

namespace NSZentrova {

Config ConfigFor(std::initializer_list<DecoderType> decoders) {
    Config config;
    config.decodingSpeed = 2;
    config.maximumResultsCount = 200;
    config.SetEnabledDecoders(decoders);
    return config;
}

std::vector<BaseResult> Scan(const ZVImage& image, const Config& config) {
    return Zentrova::DecodeImageMemory(config, image.pixels, image.width, image.height, image.colorFormat);
}

std::vector<BaseResult> Scan(const ZVImage& image, std::initializer_list<DecoderType> decoders) {
    return Scan(image, ConfigFor(decoders));
}

std::vector<BaseResult> Scan(const ZVImage& image) {
    using enum DecoderType;
    // kDotcode and kIDDocument are not in this list, so a test of either has to name its decoder.
    return Scan(image, {kAztec,  kAztecCompact,  kQR,        kQRMicro,        kDatamatrix,
                        kPDF417, kPDF417Micro,   kMaxiCode,  kCode128,        kCode93,
                        kCode39, kCodabar,       kUpcA,      kUpcE,           kEan13,
                        kEan8,   kInterleaved25, kDatabar14, kDatabarLimited, kDatabarExpanded});
}

testing::Matcher<const BaseResult&> HasText(std::string_view text) {
    // The matcher keeps its own copy of the text, so it may outlive the view.
    return testing::Field("text", &BaseResult::textualData, std::string(text));
}

testing::Matcher<const std::vector<BaseResult>&> ReadsOnly(std::string_view text) {
    // An empty list fails, and so does the same text read twice.
    return testing::ElementsAre(HasText(text));
}

testing::Matcher<const std::vector<BaseResult>&> ReadsOnly(BarcodeType type, std::string_view text) {
    return testing::ElementsAre(testing::AllOf(testing::Field("type", &BaseResult::barcodeType, type), HasText(text)));
}

// GoogleTest finds this by argument-dependent lookup when it describes a failed match.
void PrintTo(const BaseResult& result, std::ostream* out) {
    *out << result.barcodeTypeName << ' ' << testing::PrintToString(result.textualData);
}

}  // namespace NSZentrova
