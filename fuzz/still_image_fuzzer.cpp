// Any small picture, in any orientation, scanned as a still image with one of the built-in templates. The delegate
// hears exactly once. An input is the template, the width less one, the orientation and format, and the pixels.
// Documents, free text and the deblurring of retail symbols are left out: they cost most of a second a picture, and
// the other fuzzers reach them.
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "zentrova_sdk/main_loop.h"
#include "zentrova_sdk/zentrova_helper.h"

using namespace ZentrovaSDK;

namespace {

class Counter final : public ZentrovaResultDelegate {
public:
    void scanningFinished(const Results& /*results*/, const std::optional<Thumbnails>& /*thumbnails*/,
                          const std::optional<Bitmap>& /*image*/) override {
        ++calls;
    }
    int calls = 0;
};

constexpr int kTemplates = 15;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a read beeps
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 3;
    if (size < kHeader) return 0;
    std::cout.setstate(std::ios::failbit);  // the warnings
    const auto settings = ZentrovaConfig::initWithDefaultDecoderConfig();
    ZentrovaHelper::applyConfigSettingsFromTemplate(
        settings, static_cast<ZentrovaHelper::ZentrovaConfigTemplate>(data[0] % kTemplates));
    settings->decoderConfig()->idDocument().setEnabled(false);
    settings->decoderConfig()->ocrText().setEnabled(false);
    settings->decoderConfig()->setUpcEanDeblur(false);
    settings->setBeepOnSuccessEnabled(false);
    settings->setVibrateOnSuccessEnabled(false);

    const bool bgra = (data[2] & 8) != 0;
    const std::size_t bytesPerPixel = bgra ? 4 : 1;
    const int width = data[1] + 1;
    const int height = static_cast<int>((size - kHeader) / bytesPerPixel / width);
    std::vector<uint8_t> pixels(data + kHeader, data + kHeader + std::size_t(width) * height * bytesPerPixel);
    const Bitmap image = Bitmap(bgra ? Bitmap::Format::kBgra : Bitmap::Format::kGrey, width, height, std::move(pixels))
                             .withOrientation(static_cast<Bitmap::Orientation>(data[2] & 7));

    const auto counter = std::make_shared<Counter>();
    ZentrovaHelper::scanImage(image, settings, counter);
    MainLoop::runUntilIdle();
    if (counter->calls != 1) std::abort();
    return 0;
}
