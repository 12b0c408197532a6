// scan_camera CAMERA_OR_VIDEO: shows the picture in a window until a QR code is read or the video ends.
#include <zentrova_sdk/zentrova_sdk.h>

#include <iostream>

using namespace ZentrovaSDK;

struct Printer : ZentrovaResultDelegate {
    void scanningFinished(const Results& results, const std::optional<Thumbnails>&,
                          const std::optional<Bitmap>&) override {
        for (const auto& result : results) std::cout << result.textualData().value_or("") << '\n';
        if (!results.empty()) MainLoop::quit();
        read = read || !results.empty();
    }
    bool read = false;
};

int main(int argc, char** argv) try {
    if (argc != 2) {
        std::cerr << "usage: scan_camera CAMERA_OR_VIDEO\n";
        return 2;
    }
    const auto camera = CaptureDevice::open(argv[1], MainLoop::quit);  // a video ends the scan when it ends
    if (!camera) {
        std::cerr << "scan_camera: cannot open '" << argv[1] << "' as a camera or a video\n";
        return 2;
    }
    Cameras::setAvailable({camera});
    ZentrovaView view({1280, 720});
    view.setConfig(ZentrovaConfig::initWithDefaultDecoderConfig());
    view.config()->decoderConfig()->qr().setEnabled(true);
    const Window window("Scan", view, MainLoop::quit);  // throws where there is no display
    const auto printer = std::make_shared<Printer>();
    if (const auto error = view.startScanning(printer)) {
        std::cerr << "scan_camera: " << error->message << '\n';
        return 2;
    }
    MainLoop::run();
    if (!printer->read) std::cerr << "scan_camera: no QR code read in '" << argv[1] << "'\n";
    return printer->read ? 0 : 1;
} catch (const std::exception& error) {
    std::cerr << "scan_camera: " << error.what() << '\n';
    return 2;
}
