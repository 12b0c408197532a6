// Draws the input as bars and spaces, and gives the picture to linear decoders. The first byte holds settings, the
// second chooses one symbology or one family of them; each other one is the width of a run in quarters of a pixel, for
// as many runs as the row has room for.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "linear/scan/oned_main.h"

using namespace NSZentrova;

namespace {

constexpr int kQuietZone = 60;
constexpr int kHeight = 16;
// Room for a symbol of a few hundred modules at two pixels each.
constexpr int kLongestRow = 1024;
constexpr uint8_t kPaper = 230;

using enum DecoderType;
// Indexed by the second byte, modulo their count and that of the families.
constexpr std::array kSymbologies{kCode128,       kCode93,  kCode39,    kCodabar,        kCode11,         kMsi,
                                  kUpcA,          kUpcE,    kUpcE1,     kEan13,          kEan8,           kCode25,
                                  kInterleaved25, kITF14,   kIATA25,    kMatrix25,       kDatalogic25,    kCOOP25,
                                  kCode32,        kTelepen, kDatabar14, kDatabarLimited, kDatabarExpanded};
// The choices after the last symbology: the retail ones together, and the DataBar ones. The members of each share their
// guards or finders, and so vie for the same starts. Symbologies of different starts meet in the frame fuzzer.
constexpr std::span kAll(kSymbologies);
constexpr std::array<std::span<const DecoderType>, 2> kFamilies{kAll.subspan(6, 5), kAll.subspan(20, 3)};
static_assert(kFamilies[0].front() == kUpcA && kFamilies[0].back() == kEan8);
static_assert(kFamilies[1].front() == kDatabar14 && kFamilies[1].back() == kDatabarExpanded);

std::span<const DecoderType> Chosen(uint8_t choice) {
    const size_t index = choice % (kAll.size() + kFamilies.size());
    return index < kAll.size() ? kAll.subspan(index, 1) : kFamilies[index - kAll.size()];
}

// One row of the picture: a pixel is darker by each quarter of it that a bar covers.
std::vector<uint8_t> DrawRow(std::span<const uint8_t> runs) {
    constexpr int kInkPerQuarter = 50;
    std::vector<uint8_t> row(kLongestRow, kPaper);
    int quarter = 4 * kQuietZone;
    const int lastQuarter = 4 * (kLongestRow - kQuietZone);
    for (size_t run = 0; run < runs.size() && quarter + runs[run] % 64 <= lastQuarter; ++run)
        for (const int end = quarter + runs[run] % 64; quarter < end; ++quarter)
            if (run % 2 == 0) row[quarter / 4] -= kInkPerQuarter;
    row.resize(quarter / 4 + kQuietZone);
    return row;
}

ZVImage Draw(std::span<const uint8_t> runs) {
    const std::vector<uint8_t> row = DrawRow(runs);
    ZVImage image = ZVImage::Filled(static_cast<int>(row.size()), kHeight, kPaper);
    for (int y = 2; y < kHeight - 2; ++y) std::ranges::copy(row, image.Row(y));
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 2;
    if (size < kHeader) return 0;
    Config config;
    config.decodingSpeed = data[0] & 1;
    config.enableMisshaped1D = (data[0] & 2) != 0;
    config.enableVINRestrictions = (data[0] & 4) != 0;
    std::vector<ZVSymbology> symbologies;
    for (const DecoderType type : Chosen(data[1])) {
        config.Enable(type);
        config[type].checksum = data[0] >> 5;
        symbologies.push_back(BarcodeTypeOf(type));
    }

    const ZVImage image = Draw({data + kHeader, size - kHeader});
    ZVRegion region{.corners = ZVRect{0, 2, image.width - 1.f, kHeight - 5}.Corners(),
                    .sharpness = (data[0] & 8) != 0 ? linear::OnedMain::kMinSharpnessToSharpen : 0};
    linear::OnedMain(image, region, symbologies, config).Scan(false, data[0] >> 4 & 1);
    return 0;
}
