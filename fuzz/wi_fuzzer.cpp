// The first byte chooses the options and the rest is the stream.
#include <cstdlib>

#include "parsers/wi/decompress.h"

// The default quarantine alone would fill the 256 MB within which the decoder must stay.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

using namespace NSZentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto flag = [data](int bit) { return (data[0] >> bit & 1) != 0; };
    const WiCmpImage stream(data + 1, size - 1);

    WiDecmpOptions options{.decodeFlags = flag(0),
                           .fusedOutput = flag(1),
                           .sharpen = flag(2),
                           .regionLimit = flag(3) ? WiDecmpOptions::kAllRegions : 1,
                           .scale = -(data[0] >> 6)};
    // Large images take long and differ little from small ones, so only few inputs may have them.
    if (size != 48) options.maximumPixels = 80 * 80;
    std::size_t next = 0;
    if (flag(4)) {
        options.readCallback = [&]() -> std::optional<uint8_t> {
            if (next > stream.size()) std::abort();  // asked again after it had failed
            if (next++ == stream.size()) return std::nullopt;
            return stream[next - 1];
        };
    }
    if (flag(5))
        options.rowCallback = [](auto&, int row, auto samples) { return samples.empty() || samples.back() != row; };

    WiRawImage image;
    const WiStatus status = WiDecompress(options, image, stream);
    const bool delivered = !options.rowCallback && (status == WiStatus::kSuccess || status == WiStatus::kTruncated);
    if (delivered && std::ssize(image.data) != image.rows * image.columns * ((image.bitsPerPixel + 7) / 8))
        std::abort();
    return 0;
}
