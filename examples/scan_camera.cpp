// scan_camera CAMERA_OR_VIDEO: shows the picture in a window until a QR code is read.
#include <zentrova_sdk/zentrova_sdk.h>

#include <iostream>

using namespace ZentrovaSDK;

struct Printer : ZentrovaResultDelegate {
    void scanningFinished(const Results& results, const std::optional<Thumbnails>&,
                          const std::optional<Bitmap>&) override {
        for (const auto& result : results) std::cout << result.textualData().value_or("") << '\n';
        if (!results.empty()) MainLoop::quit();
    }
};

int main(int argc, char** argv) {
    Cameras::setAvailable({CaptureDevice::open(argv[argc - 1])});
    ZentrovaView view({1280, 720});
    view.setConfig(ZentrovaConfig::initWithDefaultDecoderConfig());
    view.config()->decoderConfig()->qr().setEnabled(true);
    const Window window("Scan", view, MainLoop::quit);
    const auto printer = std::make_shared<Printer>();
    if (const auto error = view.startScanning(printer); !error) MainLoop::run();
}
