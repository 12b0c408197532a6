// Whole frames through every barcode decoder. An input is a settings byte, the width in pairs of pixels, and grey rows.
#include <cstdlib>

#include "engine/engine.h"

using namespace NSZentrova;

namespace {

Config ConfigFrom(uint8_t settings) {
    const auto bit = [settings](int n) { return (settings >> n & 1) != 0; };
    Config config;
    config.SetEnabledDecoders(AllDecoderTypes());
    config.Disable(DecoderType::kIDDocument);
    config.Disable(DecoderType::kOCRText);
    config.maximumResultsCount = 20;
    config.formatting = Formatting::kAutomatic;
    config.decodingSpeed = settings & 3;
    config.upcEanDeblur = bit(2);
    config.enableMisshaped1D = bit(3);
    config.enableComposite = bit(4);
    config[DecoderType::kDatamatrix].dpmMode = config[DecoderType::kQR].dpmMode = bit(5);
    config.enableVINRestrictions = bit(6);
    config[DecoderType::kDotcode].enabled = bit(7);
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int width = 2 * data[1] + 2;
    const int height = static_cast<int>(size - 2) / width;
    for (const BaseResult& result : Zentrova::DecodeImageMemory(ConfigFrom(data[0]), data + 2, width, height))
        if (!IsValidUtf8(AsBytes(result.textualData)) || !IsFinite(result.locationCenter)) std::abort();
    return 0;
}
