// Spectra of dot lattices, and the search for their two peaks.
#include "matrix/dots/dots_info.h"

#include <kiss_fft.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/geometry.h"

namespace NSZentrova {
namespace {

struct SetupDeleter {
    void operator()(kiss_fft_state* setup) const { kiss_fft_free(setup); }
};
using Setup = std::unique_ptr<kiss_fft_state, SetupDeleter>;

constexpr int kWindowSizes = kLargestWindow / 8;

// One forward transform of every window side, 8 to kLargestWindow, for the life of the process. A transform that
// never writes into its own input uses no memory of the set-up's, so every thread shares these read-only.
std::array<Setup, kWindowSizes + 1> setups;
std::once_flag setupsBuilt;

kiss_fft_cfg SetupFor(int size) {
    ZVFFTInitTables();
    return setups[size / 8].get();
}

bool IsWindowSize(int size) { return size >= 8 && size <= kLargestWindow && size % 8 == 0; }

}  // namespace

void ZVFFTInitTables() {
    std::call_once(setupsBuilt, [] {
        for (int size = 8; size <= kLargestWindow; size += 8)
            setups[size / 8].reset(kiss_fft_alloc(size, 0, nullptr, nullptr));
    });
}

void ZVFFTGetAmplitudes(const ZVImage& image, ZVPointInt corner, int size, std::span<float> out) {
    std::ranges::fill(out, 0.f);
    if (!IsWindowSize(size) || std::ssize(out) < size * size) return;
    const kiss_fft_cfg setup = SetupFor(size);
    // The rows are transformed one after another, then the columns of the frequencies that are kept. Only the half
    // plane fx >= 0 is kept: the spectrum of a real picture is symmetric about the origin.
    thread_local std::vector<kiss_fft_cpx> window, rows, column;
    window.resize(size * size);
    rows.resize(size * size);
    column.resize(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            window[y * size + x] = {static_cast<float>(image.At(corner.x + x, corner.y + y)), 0.f};
    for (int y = 0; y < size; ++y) kiss_fft(setup, &window[y * size], &rows[y * size]);
    const int h = size / 2;
    for (int fx = 0; fx < h; ++fx) {
        kiss_fft_stride(setup, &rows[fx], column.data(), size);
        for (int fy = -(h - 1); fy <= h; ++fy) {
            const kiss_fft_cpx value = column[(fy + size) % size];
            out[(h - fy) * size + h - fx] = value.r * value.r + value.i * value.i;
        }
    }
    // The first and last rows stand for frequencies that the search never reaches.
    std::fill_n(out.begin(), size, 0.f);
    std::fill_n(out.begin() + (size - 1) * size, size, 0.f);
}

namespace {

struct Peak {
    int row = -1;
    int column = -1;
    float value = 0;
};

// The largest value of rows `rows` and columns q to h, scanning rows and then columns upward.
Peak StrongestIn(std::span<const float> spectrum, int size, std::pair<int, int> rows, float axisWeight,
                 bool skipNearAxis) {
    const int h = size / 2;
    const int q = size / 4;
    Peak peak;
    for (int row = rows.first; row <= rows.second; ++row)
        for (int column = q; column <= (skipNearAxis ? h - 2 : h); ++column) {
            const bool onAxis = row == h || column == h;
            const float value = spectrum[row * size + column] * (onAxis ? axisWeight : 1);
            if (value > peak.value) peak = {row, column, value};
        }
    return peak;
}

}  // namespace

ZVDotsInfo ZVFFTGetDotsInfo(std::span<float> spectrum, int size, float axisWeight) {
    if (!IsWindowSize(size) || std::ssize(spectrum) < size * size) return {};
    const int h = size / 2;
    const int q = size / 4;
    const int m = std::max(size / 32, 2);

    // The mean and the slow changes of the lighting.
    for (int row = h - m; row <= h + m; ++row)
        for (int column = h - m; column <= h + m; ++column) spectrum[row * size + column] = 0;
    const float area = static_cast<float>(size) * size;
    for (int row = q; row <= size - q; ++row)
        for (int column = q; column <= h; ++column) {
            float& value = spectrum[row * size + column];
            value = std::sqrt(value) / area * (row == h || column == h ? axisWeight : 1);
        }

    // One peak with fy >= 0 and one with fy <= 0; they meet on the horizontal axis.
    const Peak a = StrongestIn(spectrum, size, {q, h}, axisWeight, false);
    if (a.row < 0) return {};
    const Peak b = StrongestIn(spectrum, size, {h, size - q}, axisWeight, std::abs(a.column - h) <= 1);

    // A second peak that was not found stands at the cell (-1, -1), with no strength.
    const auto describe = [&](const Peak& peak) {
        const ZVPoint frequency{static_cast<float>(h - peak.column), static_cast<float>(h - peak.row)};
        return std::tuple{std::atan2(frequency.y, frequency.x), peak.value * 100 / area, size / Length(frequency)};
    };
    const auto [angleA, strengthA, periodA] = describe(a);
    const auto [angleB, strengthB, periodB] = describe(b);
    const bool aFirst = strengthA > strengthB;
    ZVDotsInfo info{.angleDifference = ZVMinAnglesDifferencePi(angleA, angleB), .valid = true};
    std::tie(info.angle1, info.strength1, info.period1) = aFirst ? describe(a) : describe(b);
    std::tie(info.angle2, info.strength2, info.period2) = aFirst ? describe(b) : describe(a);
    return info;
}

ZVDotsInfo ZVFFTGetDotsInfo(const ZVImage& image, ZVPointInt centre, int size, float axisWeight) {
    size = std::min(size, kLargestWindow);
    const ZVPointInt corner = centre - ZVPointInt{size / 2, size / 2};
    if (!IsWindowSize(size) || corner.x < 0 || corner.y < 0 || corner.x + size > image.width ||
        corner.y + size > image.height)
        return {};
    std::array<float, kLargestWindow * kLargestWindow> spectrum;
    const std::span<float> used = std::span(spectrum).first(size * size);
    ZVFFTGetAmplitudes(image, corner, size, used);
    return ZVFFTGetDotsInfo(used, size, axisWeight);
}

ZVDotsInfo ZVGetRegionDotsInfo(ZVRegion& region, const ZVImage& image) {
    constexpr float kShareAnalysed = 1 / 3.f;
    const ZVRect box = region.Limits();
    const int side = Truncate(std::min(box.width, box.height) * kShareAnalysed);
    if (side < 8) return {};
    int size = 8;
    while (size < side) size *= 2;
    const ZVDotsInfo info =
        ZVFFTGetDotsInfo(image, Truncate(ZVPoint{box.x + box.width / 2, box.y + box.height / 2}), size, 1);
    region.angle = -info.angle1;
    return info;
}

}  // namespace NSZentrova
