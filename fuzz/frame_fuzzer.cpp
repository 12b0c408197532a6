// Whole frames through a few decoders. An input is four bytes, then grey rows: the family of decoders, which one of
// them or all, the settings, and the width in pairs of pixels beyond the narrowest. A frame holds at most a budget of
// pixels, whatever its shape, and wakes only the decoders it names, so that runs are cheap.
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <span>

#include "engine/engine.h"

using namespace NSZentrova;

namespace {

using enum DecoderType;

constexpr int kNarrowest = 8;
// Enough for a symbol of a few dozen modules at two pixels each, or a linear one across a whole frame.
constexpr int kPixelBudget = 1 << 14;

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

// One member of the family, or, by the choice after the last, all of them.
std::span<const DecoderType> Chosen(uint8_t familyChoice, uint8_t memberChoice) {
    const std::initializer_list<DecoderType>& family = kFamilies[familyChoice % kFamilies.size()];
    const std::span members(family.begin(), family.size());
    const size_t choice = memberChoice % (members.size() + 1);
    return choice < members.size() ? members.subspan(choice, 1) : members;
}

Config ConfigFrom(std::span<const DecoderType> decoders, uint8_t settings) {
    const auto bit = [settings](int n) { return (settings >> n & 1) != 0; };
    Config config;
    config.SetEnabledDecoders(decoders);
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
    constexpr size_t kHeader = 4;
    if (size < kHeader) return 0;
    const int width = 2 * data[3] + kNarrowest;
    const int height = static_cast<int>(std::min(size - kHeader, size_t{kPixelBudget}) / width);
    if (height == 0) return 0;
    const Config config = ConfigFrom(Chosen(data[0], data[1]), data[2]);
    for (const BaseResult& result : Zentrova::DecodeImageMemory(config, data + kHeader, width, height))
        if (!IsValidUtf8(AsBytes(result.textualData)) || !IsFinite(result.locationCenter)) std::abort();
    return 0;
}
