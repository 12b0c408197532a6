#include "engine/readers/dotcode_reader.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "engine/readers/paper_margin.h"
#include "imaging/kernels/kernels.h"
#include "matrix/dotcode/dot_block.h"
#include "matrix/dotcode/dotcode.h"

namespace NSZentrova {
namespace {

// The dot search works in blocks of a fixed size, which hold too few dots of a symbol seen close up. The smaller levels
// of the pyramid bring those to the size of the dots of the full-size image. A symbol read on two levels is merged.
constexpr std::array kDotcodeScales{1, 2, 4};

// Dots of one or two pixels are too small for the dot search, which wants runs of two pixels at least; doubled, they
// are not. Doubling the whole image would cost four times the full-size search on every frame, so only the tiles that
// could hold such dots are doubled: those with contrast, and with a little ink of one colour on the other, in short
// runs.
constexpr int kTileSide = dotcode::kBlockSide / 2;  // a block of the doubled image

// Every pixel is looked at: a sample of every other one would see only the gaps of a lattice two pixels apart. Such
// dots leave short runs of ink across and down, where print, edges and shadows leave long ones.
bool MayHoldSmallDots(const ZVImage& image, ZVRectInt tile) {
    constexpr int kLeastContrast = 48;
    constexpr float kLeastInk = 0.01f;
    constexpr float kMostInk = 0.35f;
    constexpr float kLeastPaper = 0.5f;
    constexpr int kLongestDotRun = 4;
    constexpr float kMostInkInLongRuns = 0.1f;
    const auto row = [&](int y) { return std::span(image.Row(y) + tile.x, tile.width); };
    uint8_t darkest = 255;
    uint8_t lightest = 0;
    for (int y = tile.y; y < tile.y + tile.height; ++y)
        for (const uint8_t grey : row(y)) {
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    if (lightest - darkest < kLeastContrast) return false;
    const uint8_t middle = (darkest + lightest) / 2;
    const int quarter = (lightest - darkest) / 4;
    std::array<uint8_t, kTileSide * kTileSide> darkPixels{};
    int dark = 0;
    int nearDarkest = 0;
    int nearLightest = 0;
    for (int y = 0; y < kTileSide; ++y) {
        const std::span<const uint8_t> greys = row(tile.y + y);
        for (int x = 0; x < kTileSide; ++x) {
            dark += darkPixels[y * kTileSide + x] = greys[x] < middle;
            nearDarkest += greys[x] <= darkest + quarter;
            nearLightest += greys[x] >= lightest - quarter;
        }
    }
    const int pixels = kTileSide * kTileSide;
    const int ink = std::min(dark, pixels - dark);
    const float share = static_cast<float>(ink) / static_cast<float>(pixels);
    // The paper is of one grey, at the far end from the ink, which specks of both colours on a middle grey are not.
    const int paper = dark <= pixels - dark ? nearLightest : nearDarkest;
    if (share < kLeastInk || share > kMostInk || static_cast<float>(paper) < kLeastPaper * static_cast<float>(pixels))
        return false;

    const uint8_t inkValue = dark <= pixels - dark ? 1 : 0;
    int inLongRuns = 0;
    const auto countRuns = [&](int start, int step) {
        int run = 0;
        for (int i = 0; i < kTileSide; ++i) {
            if (darkPixels[start + i * step] == inkValue) {
                ++run;
                continue;
            }
            if (run > kLongestDotRun) inLongRuns += run;
            run = 0;
        }
        if (run > kLongestDotRun) inLongRuns += run;
    };
    for (int i = 0; i < kTileSide; ++i) {
        countRuns(i * kTileSide, 1);
        countRuns(i, kTileSide);
    }
    return static_cast<float>(inLongRuns) <= kMostInkInLongRuns * static_cast<float>(ink);
}

// The boxes, in pixels of the image, around the groups of touching tiles that may hold small dots, with a tile more on
// every side for the quiet zone and the dots that a tile's edge cut. Only the first `picture` columns and rows of the
// image show the picture.
std::vector<ZVRectInt> SmallDotAreas(Frame& frame, const ZVImage& image, ZVPointInt picture) {
    picture = {std::min(picture.x, image.width), std::min(picture.y, image.height)};
    const int columns = picture.x / kTileSide;
    const int rows = picture.y / kTileSide;
    std::vector<uint8_t> marked(static_cast<size_t>(std::max(columns * rows, 0)));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const ZVRectInt tile{column * kTileSide, row * kTileSide, kTileSide, kTileSide};
            const ZVPoint middle = ToPoint({tile.x, tile.y}) + ZVPoint{kTileSide / 2.f, kTileSide / 2.f};
            marked[row * columns + column] = !frame.IsRead(middle) && MayHoldSmallDots(image, tile);
        }
    std::vector<ZVRectInt> areas;
    std::vector<ZVPointInt> pending;
    for (int start = 0; start < std::ssize(marked); ++start) {
        if (marked[start] != 1) continue;
        marked[start] = 2;
        pending.push_back({start % columns, start / columns});
        ZVPointInt first = pending.back();
        ZVPointInt last = first;
        while (!pending.empty()) {
            const ZVPointInt tile = pending.back();
            pending.pop_back();
            first = {std::min(first.x, tile.x), std::min(first.y, tile.y)};
            last = {std::max(last.x, tile.x), std::max(last.y, tile.y)};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const ZVPointInt next{tile.x + dx, tile.y + dy};
                    if (next.x < 0 || next.y < 0 || next.x >= columns || next.y >= rows) continue;
                    if (uint8_t& state = marked[next.y * columns + next.x]; state == 1) {
                        state = 2;
                        pending.push_back(next);
                    }
                }
        }
        const ZVPointInt corner = (first - ZVPointInt{1, 1}) * kTileSide;
        const ZVPointInt size = (last - first + ZVPointInt{3, 3}) * kTileSide;
        const int left = std::max(corner.x, 0), top = std::max(corner.y, 0);
        const ZVRectInt box{left, top, std::min(corner.x + size.x, picture.x) - left,
                            std::min(corner.y + size.y, picture.y) - top};
        // Around a symbol that was read, only that symbol's edge would be doubled, and part of a symbol may seem whole.
        const ZVQuad corners = ToRect(box).Corners();
        if (std::ranges::none_of(frame.Results(),
                                 [&](const BaseResult& result) { return ZVQuadsOverlap(corners, result.location); }))
            areas.push_back(box);
    }
    return areas;
}

// The dot search keeps twice the largest dot away from the picture's border, so a symbol printed up to the edge of the
// picture would lose its outer dots. Beyond the edge lies paper: the grey that the outermost pixels show most. A whole
// block of it keeps the blocks where they lie on the picture.
constexpr int kPaperMargin = dotcode::kBlockSide;

uint8_t BorderGrey(const ZVImage& image, ZVPointInt size) {
    std::array<int, 256> counts{};
    for (int x = 0; x < size.x; ++x) {
        ++counts[image.At(x, 0)];
        ++counts[image.At(x, size.y - 1)];
    }
    for (int y = 1; y < size.y - 1; ++y) {
        ++counts[image.At(0, y)];
        ++counts[image.At(size.x - 1, y)];
    }
    return static_cast<uint8_t>(std::ranges::max_element(counts) - counts.begin());
}

// Of the first `size` columns and rows of the image, which show the picture: the rows and columns that a level repeats
// beyond them would draw the outermost dots out into bars.
ZVImage WithPaperAround(const ZVImage& image, ZVPointInt size) {
    size = {std::min(size.x, image.width), std::min(size.y, image.height)};
    const uint8_t paper = BorderGrey(image, size);
    return WithPaperBeyond(image, {0, 0, size.x, size.y}, {kPaperMargin, kPaperMargin, kPaperMargin, kPaperMargin},
                           {paper, paper, paper, paper});
}

ZVImage WithPaperAround(const ZVImage& image) { return WithPaperAround(image, {image.width, image.height}); }

// Dots have edges in every direction and too little ink to stand out, so the region finder does not outline them.
class DotcodeReader : public Reader {
public:
    void ReadRemainder(Frame& frame) override {
        const ZVRegion area = frame.WholeArea(ZVRegionType::kDotArea);
        const auto isFull = [&frame] { return frame.IsFinished() || !frame.Wants(DecoderType::kDotcode); };
        for (const int scale : kDotcodeScales) {
            if (isFull()) return;
            const ZVImage level = WithPaperAround(frame.Images().Grey(scale), frame.Images().PictureSize(scale));
            const ZVPoint margin{kPaperMargin, kPaperMargin};
            Dotcode decoder(
                level, frame.config,
                [&frame, scale, margin](BaseResult result) {
                    for (ZVPoint& corner : result.location) corner = corner - margin;
                    return frame.Add(std::move(result), scale);
                },
                isFull, frame.deadline());
            ZVRegion padded = area.ScaledDown(scale);
            for (ZVPoint& corner : padded.corners) corner = corner + margin;
            decoder.Decode(padded);
        }
        if (isFull()) return;
        const ZVImage& grey = frame.Images().Grey(1);
        for (const ZVRectInt& box : SmallDotAreas(frame, grey, frame.Images().PictureSize())) {
            if (isFull()) return;
            ZVImage doubled;
            ZVImageProcessing_SW_SIMD::ScaleUp2x(ZVGetCroppedImage(grey, box), doubled);
            const ZVImage enlarged = WithPaperAround(doubled);
            const ZVPoint corner = ToPoint({box.x, box.y}) - ZVPoint{kPaperMargin, kPaperMargin} * 0.5f;
            Dotcode decoder(
                enlarged, frame.config,
                [&frame, corner](BaseResult result) {
                    result.location = result.location * 0.5f + corner;
                    return frame.Add(std::move(result));
                },
                isFull, frame.deadline());
            decoder.Decode(
                {.corners = ZVRect{kPaperMargin, kPaperMargin, doubled.width - 1.f, doubled.height - 1.f}.Corners(),
                 .type = ZVRegionType::kDotArea});
        }
    }
};

}  // namespace

Family DotcodeFamily() {
    return {.types = {DecoderType::kDotcode},
            .makeReader = []() -> std::unique_ptr<Reader> { return std::make_unique<DotcodeReader>(); },
            .readsBarRegions = false,
            .readsMatrixRegions = false};
}

}  // namespace NSZentrova
