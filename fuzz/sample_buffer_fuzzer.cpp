// Camera frames of any format, size and row length, with pixels from the input, through the asynchronous entry
// that cameras feed. A frame that is taken is answered exactly once; one that is refused, never.
#include <zentrova/zentrova.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <thread>

using namespace ZentrovaCore;

namespace {

constexpr std::array kFormats{PixelFormat::kGrey, PixelFormat::kBiPlanarFullRange, PixelFormat::kBiPlanarVideoRange,
                              PixelFormat::kBgra, static_cast<PixelFormat>(0)};

// Sizes from a byte: mostly small, with zero and a negative among them.
int SideFrom(uint8_t byte) { return static_cast<int>(byte) - 2; }

// The plane holds as many bytes as its rows span, as a camera's would, filled with the input over and over.
std::shared_ptr<const uint8_t> Plane(int bytesPerRow, int height, const uint8_t* data, size_t size) {
    const size_t bytes = bytesPerRow > 0 && height > 0 ? size_t(bytesPerRow) * height : 0;
    auto plane = std::shared_ptr<uint8_t[]>(new uint8_t[std::max<size_t>(bytes, 1)]());
    for (size_t i = 0; size > 0 && i < bytes; ++i) plane[i] = data[i % size];
    return {plane, plane.get()};
}

const Config& TheConfig() {
    static const auto config = [] {
        auto made = Config::createConfig().config();
        made->setMaximumResultsCount(4);
        made->qr().setEnabled(true);
        made->code128().setEnabled(true);
        made->datamatrix().setEnabled(true);
        return made;
    }();
    return *config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 4;
    if (size < kHeader) return 0;
    PixelBuffer frame{
        .format = kFormats[data[0] % kFormats.size()], .width = SideFrom(data[1]), .height = SideFrom(data[2])};
    const int bytesPerPixel = frame.format == PixelFormat::kBgra ? 4 : 1;
    frame.bytesPerRow = frame.width * bytesPerPixel + static_cast<int8_t>(data[3]);  // padding, or too short a row
    frame.plane = Plane(frame.bytesPerRow, frame.height, data + kHeader, size - kHeader);

    const Bitmap copy = frame.toBitmap();
    const bool fits = frame.width > 0 && frame.height > 0 && frame.width * bytesPerPixel <= frame.bytesPerRow;
    if (copy.isEmpty() == fits) std::abort();

    std::atomic<int> answers = 0;
    const int status = iZentrova::decodeSampleBufferAsync(TheConfig(), SampleBuffer{frame},
                                                          [&](const Results&, const SampleBuffer&) { ++answers; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (status >= 0 && answers == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (answers != (status >= 0 ? 1 : 0)) std::abort();
    return 0;
}
