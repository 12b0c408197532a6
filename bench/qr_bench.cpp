// A QR grid whose format reads but whose data is too damaged to correct, as a photo's poor samplings of a symbol
// often are: the whole reading of codewords and their correction is paid for nothing, `range(0)` being the version.
#include <benchmark/benchmark.h>

#include <random>

#include "matrix/qr/decoder.h"
#include "matrix/qr/placement.h"
#include "support/render.h"

namespace NSZentrova::qr {
namespace {

ModuleGrid DamagedGrid(int version) {
    constexpr int kFormatCorner = 9;     // the format copy beside the top-left finder is kept
    constexpr int kVersionBlockEnd = 6;  // and so are both version blocks
    const Modules modules = Encode(BARCODE_QRCODE, std::string(3 * version * version, 'A'), {.option2 = version});
    const int blockStart = modules.width - 11;
    std::mt19937 random(1);
    ModuleGrid grid(modules.width, modules.height);
    for (int y = 0; y < modules.height; ++y) {
        for (int x = 0; x < modules.width; ++x) {
            const bool inBlock = (x >= blockStart && y < kVersionBlockEnd) || (y >= blockStart && x < kVersionBlockEnd);
            const bool kept = (x < kFormatCorner && y < kFormatCorner) || inBlock || random() % 3 != 0;
            grid(x, y) = modules.At(x, y) == kept;
        }
    }
    return grid;
}

void QRGridThatDoesNotCorrect(benchmark::State& state) {
    const int number = static_cast<int>(state.range(0));
    const ModuleGrid grid = DamagedGrid(number);
    const Version& version = *VersionForNumber(number);
    if (!ReadFormatInformation(grid, version) || DecodeBits(grid, version, ""))
        state.SkipWithError("the damaged grid stops short of its codewords, or decodes");
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(DecodeBits(grid, version, ""));
}
BENCHMARK(QRGridThatDoesNotCorrect)->Arg(3)->Arg(10);

}  // namespace
}  // namespace NSZentrova::qr
