// Gives the input to every postal reader as bar states, and draws it as a symbol for the postal decoder. The first
// byte holds settings; each other one is a bar, its state in the two low bits and, above them, its width in pixels.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "linear/postal/australian_post.h"
#include "linear/postal/intelligent_mail.h"
#include "linear/postal/postnet.h"
#include "linear/postal/royal_mail.h"
#include "linear/scan/oned_main.h"

using namespace NSZentrova;
using namespace NSZentrova::linear;

namespace {

constexpr int kQuietZone = 40;
constexpr int kHeight = 24;
constexpr size_t kMostBars = 100;

std::vector<ZVPostalBarType> States(std::span<const uint8_t> bytes) {
    std::vector<ZVPostalBarType> bars;
    for (const uint8_t byte : bytes) bars.push_back(static_cast<ZVPostalBarType>(byte & 3));
    return bars;
}

// A tracker spans the middle third of the height; an ascender reaches the top as well, a descender the bottom.
ZVImage Draw(std::span<const uint8_t> bytes) {
    int width = 2 * kQuietZone;
    for (const uint8_t byte : bytes) width += 2 * (1 + (byte >> 2 & 3));
    ZVImage image = ZVImage::Filled(width, kHeight, 230);
    int x = kQuietZone;
    for (const uint8_t byte : bytes) {
        const int state = byte & 3;
        const int bar = 1 + (byte >> 2 & 3);
        const int top = state == ZVPostalBarTypeAscender || state == ZVPostalBarTypeFull ? 2 : 9;
        const int bottom = state == ZVPostalBarTypeDescender || state == ZVPostalBarTypeFull ? kHeight - 2 : 15;
        for (int y = top; y < bottom; ++y)
            for (int column = x; column < x + bar; ++column) image.At(column, y) = 25;
        x += 2 * bar;
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> bars = {data + 1, std::min(size - 1, kMostBars)};
    Config config;
    config.decodingSpeed = data[0] & 3;
    config[DecoderType::kRoyalMail].minimumLength = data[0] >> 2 & 7;
    config[DecoderType::kKIX].minimumLength = data[0] >> 5;
    std::vector<ZVSymbology> symbologies;
    for (const DecoderType type : AllDecoderTypes()) {
        if (!IsPostal(BarcodeTypeOf(type))) continue;
        config.Enable(type);
        symbologies.push_back(BarcodeTypeOf(type));
    }

    const std::vector<ZVPostalBarType> states = States(bars);
    PostalIMB::Decode(states);
    Postnet::Decode(states, false);
    Postnet::Decode(states, true);
    AustralianPost::Decode(states);
    for (const auto subtype :
         {RoyalMail::RMSubtype::kRoyalMail, RoyalMail::RMSubtype::kKIX, RoyalMail::RMSubtype::kJapanesePost})
        RoyalMail::Decode(states, config, subtype);

    const ZVImage image = Draw(bars);
    ZVRegion region{.corners = ZVRect{0, 0, image.width - 1.f, kHeight - 1.f}.Corners()};
    linear::OnedMain(image, region, symbologies, config).Scan(false, data[0] >> 7);
    return 0;
}
