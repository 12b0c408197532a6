#include "matrix/dotcode/dotcode.h"

#include <algorithm>
#include <array>
#include <memory>

#include "foundation/geometry.h"
#include "matrix/dotcode/codewords.h"
#include "matrix/dotcode/dot_block.h"
#include "matrix/dotcode/grid_boundary.h"
#include "matrix/dotcode/grid_search.h"

namespace NSZentrova {

using namespace dotcode;

DotcodeBudget DotcodeBudgetFor(int decodingSpeed) {
    constexpr std::array<DotcodeBudget, 4> kBySpeed{{{4, 2, 3, 7}, {10, 5, 5, 12}, {16, 8, 7, 16}, {24, 12, 9, 32}}};
    return kBySpeed[std::clamp(decodingSpeed, 0, 3)];
}

std::vector<ZVPointInt> ZVSpiralIteration2DArray(ZVPointInt first, ZVPointInt last, int step) {
    std::vector<ZVPointInt> cells;
    for (int y = first.y; y <= last.y; ++y)
        for (int x = first.x; x <= last.x; ++x) cells.push_back({x, y});
    if (cells.empty()) return cells;
    // Rings as wide and as tall as the rectangle, so that its middle row or column is listed first.
    const ZVPoint middle = ToPoint(first + last) / 2;
    const ZVPoint extent = ToPoint(last - first) + ZVPoint{1, 1};
    const float longer = std::max(extent.x, extent.y);
    const auto ring = [&](ZVPointInt cell) {
        const ZVPoint offset = ToPoint(cell) - middle;
        return std::max(std::abs(offset.x) * longer / extent.x, std::abs(offset.y) * longer / extent.y);
    };
    const auto turn = [&](ZVPointInt cell) { return AngleOf(ToPoint(cell) - middle); };
    std::ranges::stable_sort(cells, [&](ZVPointInt a, ZVPointInt b) {
        const float ra = ring(a), rb = ring(b);
        return ra != rb ? ra < rb : turn(a) < turn(b);
    });

    std::vector<ZVPointInt> visited;
    int skip = 0;
    for (size_t index = 0; index < cells.size(); index += skip + 1) {
        visited.push_back(cells[index]);
        if (std::ssize(visited) % std::max(step, 1) == 0) ++skip;
    }
    return visited;
}

namespace {

// Dots of one colour and size, drawn into a block, show two lattice directions about a quarter turn apart, equally
// strong and equally far apart.
bool LooksLikeLattice(const ZVDotsInfo& info) {
    constexpr float kMostSkew = 0.8f;
    constexpr float kWeakest = 0.001f;
    constexpr float kMostImbalance = 2;
    constexpr float kMostStretch = 1.3f;
    return info.valid && ZVMinAnglesDifferencePi(kPi / 2, info.angleDifference) < kMostSkew &&
           info.strength1 > kWeakest && info.strength2 > kWeakest &&
           ZVPositiveDeviation(info.strength1, info.strength2) < kMostImbalance &&
           ZVPositiveDeviation(info.period1, info.period2) < kMostStretch;
}

// A symbol's data rectangle, and others that take in two more lines on one side in case the trimming cut them.
std::vector<CellRect> Variants(const CellRect& box) {
    constexpr int kWidening = 2;
    const auto clamped = [](CellRect rect) {
        rect.left = std::clamp(rect.left, 0, kGridSide - 1);
        rect.right = std::clamp(rect.right, 0, kGridSide - 1);
        rect.top = std::clamp(rect.top, 0, kGridSide - 1);
        rect.bottom = std::clamp(rect.bottom, 0, kGridSide - 1);
        return rect;
    };
    std::vector<CellRect> variants(5, box);
    variants[1].right += kWidening;
    variants[2].left -= kWidening;
    variants[3].bottom += kWidening;
    variants[4].top -= kWidening;
    std::ranges::transform(variants, variants.begin(), clamped);
    return variants;
}

BaseResult MakeResult(const DotcodeData& data, const ZVQuad& outline) {
    BaseResult result;
    result.SetType(BarcodeType::kDotcode);
    result.binaryData = data.bytes;
    result.textualData.assign(data.bytes.begin(), data.bytes.end());
    result.location = outline;
    result.gs1 = data.gs1;
    if (data.gs1) result.extra["gs1"] = "1";
    return result;
}

}  // namespace

Dotcode::Dotcode(const ZVImage& image, const Config& config, Report report, IsFull isFull)
    : image_(image), config_(config), report_(std::move(report)), isFull_(std::move(isFull)) {}

std::vector<BaseResult> Dotcode::Decode(const ZVRegion& region) {
    constexpr int kFewestSeedDots = 5;
    std::vector<BaseResult> items;
    DotcodeBudget budget = DotcodeBudgetFor(config_.Speed());
    const int columns = image_.width / kBlockSide;
    const int rows = image_.height / kBlockSide;
    if (columns < 1 || rows < 1) return items;

    // The blocks under the region, nearest first.
    const ZVRect limits = region.Limits();
    const auto blockOf = [](float limit, int count) {
        return std::clamp((Truncate(limit) + kBlockSide / 2) / kBlockSide, 0, count - 1);
    };
    const ZVPointInt first{blockOf(limits.x, columns), blockOf(limits.y, rows)};
    const ZVPointInt last{blockOf(limits.x + limits.width, columns), blockOf(limits.y + limits.height, rows)};
    DotsDetector detector(image_, {.directionCount = budget.directionCount});
    std::vector<std::unique_ptr<DotBlock>> blocks(columns * rows);
    for (const ZVPointInt at : ZVSpiralIteration2DArray(first, last, budget.spiralStep)) {
        auto& block = blocks[at.y * columns + at.x];
        block = std::make_unique<DotBlock>(image_, at * kBlockSide);
        block->GetDotsWithAutomaticThreshold(detector);
    }

    std::unique_ptr<DotGrid> grid;
    while (budget.blockBudget > 0 && budget.gridSearchBudget > 0) {
        // The block with the most ink in dots, for big dots are the easiest to follow.
        DotBlock* seed = nullptr;
        float seedWeight = 0;
        for (const auto& block : blocks) {
            if (!block || block->analysed || std::ssize(block->Dots()) < kFewestSeedDots) continue;
            const float size = block->Dots().front().size;
            const float weight = size * size * block->Dots().size();
            if (!seed || weight > seedWeight) std::tie(seed, seedWeight) = std::pair(block.get(), weight);
        }
        if (!seed) break;
        seed->analysed = true;

        // The block's own background may hide the lattice, or show another.
        if (LooksLikeLattice(seed->GetAnglesFFT(true))) {
            budget.blockBudget -= 1;
        } else {
            budget.blockBudget -= 2;
            if (!LooksLikeLattice(seed->GetAnglesFFT(false))) continue;
        }

        if (!grid) grid = std::make_unique<DotGrid>();
        GridSearch search(image_, *grid, budget.directionCount);
        budget.gridSearchBudget -= 1;
        if (!search.Search(seed->Dots().front(), seed->DotsInfo())) continue;
        const CellRect box = GetDataGridBoundary(*grid, true);
        if (box.Width() < 1) continue;

        std::optional<DotcodeData> data;
        std::optional<ZVQuad> outline;
        for (const CellRect& variant : Variants(box)) {
            const std::vector<int> codewords = GetCodewordsFromBoundary(*grid, variant);
            if (codewords.empty()) continue;
            data = DecodeCodewords(codewords);
            if (data) {
                outline = GridOutline(*grid, variant);
                if (!outline) outline = GridOutlineFromSteps(*grid, variant);
                break;
            }
            if (isFull_()) break;
            budget.blockBudget += 2;
            budget.gridSearchBudget += 1;
        }
        if (!data || !outline) continue;

        BaseResult result = MakeResult(*data, *outline);
        items.push_back(result);
        report_(std::move(result));
        // The blocks under the symbol would only find it again.
        for (const auto& block : blocks)
            if (block && std::ranges::any_of(*outline, [&](ZVPoint corner) {
                    return ToRect(block->Area()).Contains(corner);
                }))
                block->analysed = true;
        if (isFull_()) break;
    }
    return items;
}

}  // namespace NSZentrova
