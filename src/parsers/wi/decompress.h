// Decompresses WI images: the wavelet-coded pictures, grey or colour, that South African driving licences carry.
// Calls share nothing, so any number may run at once, and no stream is trusted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace NSZentrova {

enum class WiStatus {
    kSuccess = 0,
    kNotWi = 1,
    kUnsupportedVersion = 2,
    kInvalidParameters = 3,
    kOutOfMemory = 8,  // also for an image without pixels or with more than the options allow
    kTruncated = 10,   // or damaged; the image is complete but lacks the detail that could not be read
    kUnsupportedColourDepth = 16,
    kRegionOutOfBounds = 19,
};

// Where the rows given to a row callback belong. Each area is placed within its parent: a region in the image, a chunk
// in its region.
struct WiRowDescriptor {
    struct Area {
        int id = 0;  // regions and chunks count from 1; 0 is a fill
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;

        bool operator==(const Area&) const = default;
    };

    Area region;
    Area rows;
};

struct WiDecmpOptions {
    static constexpr int kAllRegions = -2;

    bool decodeFlags = false;  // the smallest coefficients of the two finest levels are one step, not one and a half
    bool fusedOutput = true;   // the finest level is built in the 8-bit output: less memory, coarser rounding
    bool sharpen = false;
    int regionLimit = 1;  // anything but kAllRegions decodes the first region only
    int scale = 0;        // -k decodes at about 1 / 2^k of the size

    // A header of ten bytes can ask for four gigapixels.
    int maximumPixels = 1 << 20;

    // Supplies the stream byte by byte, in place of the compressed image.
    std::function<std::optional<uint8_t>()> readCallback;
    // Receives the rows, which are then not kept. Returning false skips the rest of that area.
    std::function<bool(const WiRowDescriptor&, int rowIndex, std::span<const uint8_t> row)> rowCallback;
    // Sees the side block of each region that has one, and may take or change it.
    std::function<void(int regionNumber, std::vector<uint8_t>& block)> sideBlockCallback;
};

using WiCmpImage = std::span<const uint8_t>;

struct WiRawImage {
    // Row after row with the components interleaved. Samples of more than 8 bits take two bytes in native order.
    std::vector<uint8_t> data;
    int codedRows = 0;
    int codedColumns = 0;
    int bitsPerPixel = 0;
    bool colour = false;
    int rows = 0;  // after scaling
    int columns = 0;
    // Application data that travels with the image.
    std::vector<uint8_t> sideBlock1;
    std::vector<uint8_t> sideBlock2;
};

// Gives the first fault that was met. An image made of regions keeps whatever could be decoded in spite of it.
WiStatus WiDecompress(const WiDecmpOptions& options, WiRawImage& image, WiCmpImage compressed);

// The rows x columns grey samples of a licence photo, also when it is truncated; none after any other fault.
std::vector<uint8_t> DecodeSADLImage(WiCmpImage compressed);

}  // namespace NSZentrova
