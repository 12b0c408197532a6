// Whole frames through one family of decoders. An input is the family, a settings byte, the width in pairs of pixels
// beyond the narrowest, and grey rows. Frames stay small and each input wakes only the decoders of its family, so that
// runs are cheap.
#include <array>
#include <cstdlib>
#include <initializer_list>

#include "engine/engine.h"

using namespace NSZentrova;

namespace {

using enum DecoderType;

constexpr int kNarrowest = 8;
constexpr int kTallest = 256;

// Indexed by the first byte, modulo their count; tools/make_frame_seeds.py numbers them the same way.
const std::array<std::initializer_list<DecoderType>, 10> kFamilies{{
    {kQR, kQRMicro},
    {kDatamatrix},
    {kAztec, kAztecCompact},
    {kPDF417, kPDF417Micro},
    {kMaxiCode},
    {kDotcode},
    {kUpcA, kUpcE, kUpcE1, kEan13, kEan8},
    {kCode128, kCode93, kCode39, kCodabar, kCode11, kMsi, kCode25, kInterleaved25, kITF14, kIATA25, kMatrix25,
     kDatalogic25, kCOOP25, kCode32, kTelepen},
    {kDatabar14, kDatabarLimited, kDatabarExpanded},
    {kPostalIMB, kPostnet, kPlanet, kAustralianPost, kRoyalMail, kKIX, kJapanesePost},
}};

Config ConfigFrom(uint8_t family, uint8_t settings) {
    const auto bit = [settings](int n) { return (settings >> n & 1) != 0; };
    Config config;
    config.SetEnabledDecoders(kFamilies[family % kFamilies.size()]);
    config.maximumResultsCount = bit(7) ? 20 : 1;
    config.formatting = Formatting::kAutomatic;
    config.decodingSpeed = settings & 3;
    config.upcEanDeblur = bit(2);
    config.enableMisshaped1D = bit(3);
    config.enableComposite = bit(4);
    config[kDatamatrix].dpmMode = config[kQR].dpmMode = bit(5);
    config.enableVINRestrictions = bit(6);
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 3;
    if (size < kHeader) return 0;
    const int width = 2 * data[2] + kNarrowest;
    const int height = std::min(static_cast<int>(size - kHeader) / width, kTallest);
    if (height == 0) return 0;
    for (const BaseResult& result :
         Zentrova::DecodeImageMemory(ConfigFrom(data[0], data[1]), data + kHeader, width, height))
        if (!IsValidUtf8(AsBytes(result.textualData)) || !IsFinite(result.locationCenter)) std::abort();
    return 0;
}
