// Reads test pictures through the whole engine.
//
//     EXPECT_THAT(Scan(Render(BARCODE_QRCODE, "Hi"), {DecoderType::kQR}), ReadsOnly("Hi"));
#pragma once

#include <gmock/gmock.h>

#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "support/render.h"

namespace NSZentrova {

// The given decoders at speed 2, with room for every result that a frame holds.
Config ConfigFor(std::initializer_list<DecoderType> decoders);

std::vector<BaseResult> Scan(const ZVImage& image, const Config& config);
std::vector<BaseResult> Scan(const ZVImage& image, std::initializer_list<DecoderType> decoders);
// With the decoders of all common symbologies.
std::vector<BaseResult> Scan(const ZVImage& image);

// Matches a result by its text.
testing::Matcher<const BaseResult&> HasText(std::string_view text);
// Match a list of exactly one result.
testing::Matcher<const std::vector<BaseResult>&> ReadsOnly(std::string_view text);
testing::Matcher<const std::vector<BaseResult>&> ReadsOnly(BarcodeType type, std::string_view text);

void PrintTo(const BaseResult& result, std::ostream* out);

}  // namespace NSZentrova
