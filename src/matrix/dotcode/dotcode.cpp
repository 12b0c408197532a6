#include "matrix/dotcode/dotcode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>

#include "foundation/geometry.h"
#include "matrix/dotcode/codewords.h"
#include "matrix/dotcode/dot_block.h"
#include "matrix/dotcode/grid_boundary.h"
#include "matrix/dotcode/grid_search.h"

namespace NSZentrova {

using namespace dotcode;

DotcodeBudget DotcodeBudgetFor(int decodingSpeed) {
    // More radii grade a blurred dot more harshly, so that a slower search would read fewer symbols than a faster
    // one. The speed buys more blocks and grid searches instead.
    constexpr int kDirections = 7;
    constexpr std::array<DotcodeBudget, 4> kBySpeed{
        {{4, 2, kDirections}, {10, 5, kDirections}, {16, 8, kDirections}, {24, 12, kDirections}}};
    return kBySpeed[std::clamp(decodingSpeed, 0, 3)];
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

// A symbol's data rectangle, and others that take in two more lines on one side in case the trimming cut them. A
// symbol has one odd side and one even, so a rectangle whose sides are both odd or both even lost a line that holds
// no dot, as the masks leave some edges: then the others take in one line.
//
// A mask may leave a line without a dot near an edge, with sparse lines beyond it, and the trimming then cuts all of
// them: so the box of every good cell is tried last.
std::vector<CellRect> Variants(const CellRect& box, const CellRect& untrimmed) {
    const int widening = (box.Width() - box.Height()) % 2 == 0 ? 1 : 2;
    const auto clamped = [](CellRect rect) {
        rect.left = std::clamp(rect.left, 0, kGridSide - 1);
        rect.right = std::clamp(rect.right, 0, kGridSide - 1);
        rect.top = std::clamp(rect.top, 0, kGridSide - 1);
        rect.bottom = std::clamp(rect.bottom, 0, kGridSide - 1);
        return rect;
    };
    std::vector<CellRect> variants(5, box);
    variants[1].right += widening;
    variants[2].left -= widening;
    variants[3].bottom += widening;
    variants[4].top -= widening;
    std::ranges::transform(variants, variants.begin(), clamped);
    if (std::ranges::find(variants, untrimmed) == variants.end()) variants.push_back(untrimmed);
    return variants;
}

BaseResult MakeResult(const DotcodeData& data, const ZVQuad& outline) {
    BaseResult result;
    result.SetType(BarcodeType::kDotcode);
    result.binaryData = data.bytes;
    if (const auto last = data.eci.Last()) {
        result.characterSet = last->Name();
        result.textualData = data.eci.Text(data.bytes, "");
    } else {
        result.textualData.assign(data.bytes.begin(), data.bytes.end());
    }
    // Clockwise, as every symbol's, even when the grid was read in a mirror.
    result.location = ZVIsClockwise(outline) ? outline : ZVQuad(outline[1], outline[0], outline[3], outline[2]);
    result.gs1 = data.gs1;
    if (data.gs1) result.extra["gs1"] = "1";
    return result;
}

}  // namespace

Dotcode::Dotcode(const ZVImage& image, const Config& config, Report report, IsFull isFull, Deadline deadline)
    : image_(image), config_(config), report_(std::move(report)), isFull_(std::move(isFull)), deadline_(deadline) {}

namespace {

// One decode of one region: its blocks, and what is left of its budget.
class DotcodeSearch {
public:
    DotcodeSearch(const ZVImage& image, const Config& config, const ZVRegion& region, Deadline deadline)
        : image_(image),
          deadline_(deadline),
          budget_(DotcodeBudgetFor(config.Speed())),
          columns_(image.width / kBlockSide),
          rows_(image.height / kBlockSide),
          detector_(image, {.directionCount = budget_.directionCount}) {
        if (columns_ >= 1 && rows_ >= 1) AnalyseBlocks(region);
    }

    bool HasBudget() const { return budget_.blockBudget > 0 && budget_.gridSearchBudget > 0 && !deadline_.Passed(); }

    // The block with the most ink in dots that has not been a seed, for big dots are the easiest to follow.
    DotBlock* NextSeed() {
        constexpr int kFewestSeedDots = 5;
        DotBlock* seed = nullptr;
        float seedWeight = 0;
        for (const auto& block : blocks_) {
            if (!block || block->analysed || std::ssize(block->Dots()) < kFewestSeedDots) continue;
            const float size = block->Dots().front().size;
            const float weight = size * size * static_cast<float>(block->Dots().size());
            if (!seed || weight > seedWeight) std::tie(seed, seedWeight) = std::pair(block.get(), weight);
        }
        if (seed) seed->analysed = true;
        return seed;
    }

    // The block's own background may hide the lattice, or show another, so it is tried on a plain one too.
    bool ShowsLattice(DotBlock& seed) {
        if (LooksLikeLattice(seed.GetAnglesFFT(true))) {
            budget_.blockBudget -= 1;
            return true;
        }
        budget_.blockBudget -= 2;
        return LooksLikeLattice(seed.GetAnglesFFT(false));
    }

    // A seed among dots that happen to stand close looks like a denser texture, so a few others get their turn.
    bool GrowGrid(const DotBlock& seed) {
        constexpr size_t kSeedDots = 3;
        if (!grid_) grid_ = std::make_unique<DotGrid>();
        GridSearch search(image_, *grid_, budget_.directionCount, deadline_);
        const size_t tries = std::min(kSeedDots, seed.Dots().size());
        const auto steps = DiagonalSteps(seed.Dots(), LatticeSteps(seed.DotsInfo()));
        return std::ranges::any_of(std::span(seed.Dots()).first(tries), [&](const ZVDot& dot) {
            if (budget_.gridSearchBudget <= 0 || deadline_.Passed()) return false;
            budget_.gridSearchBudget -= 1;
            return search.Search(dot, steps);
        });
    }

    std::optional<BaseResult> ReadGrid(const Dotcode::IsFull& isFull) {
        const CellRect box = GetDataGridBoundary(*grid_, true);
        if (box.Width() < 1) return std::nullopt;
        for (const CellRect& variant : Variants(box, GetDataGridBoundary(*grid_, false))) {
            const std::vector<int> codewords = GetCodewordsFromBoundary(*grid_, variant);
            if (codewords.empty()) continue;
            if (const auto data = DecodeCodewords(codewords)) {
                auto outline = GridOutline(*grid_, variant);
                if (!outline) outline = GridOutlineFromSteps(*grid_, variant);
                if (outline) return MakeResult(*data, *outline);
            }
            if (isFull()) break;
            // Nothing was read, so the work was not spent on a symbol.
            budget_.blockBudget += 2;
            budget_.gridSearchBudget += 1;
        }
        return std::nullopt;
    }

    // The blocks under a symbol would only find it again.
    void SetAside(const ZVQuad& outline) {
        for (const auto& block : blocks_)
            if (block && ZVQuadsOverlap(ToRect(block->Area()).Corners(), outline)) block->analysed = true;
    }

private:
    void AnalyseBlocks(const ZVRegion& region) {
        const ZVRect limits = region.Limits();
        const auto blockOf = [](float limit, int count) {
            return std::clamp((Truncate(limit) + kBlockSide / 2) / kBlockSide, 0, count - 1);
        };
        const ZVPointInt first{blockOf(limits.x, columns_), blockOf(limits.y, rows_)};
        const ZVPointInt last{blockOf(limits.x + limits.width, columns_), blockOf(limits.y + limits.height, rows_)};
        blocks_.resize(static_cast<size_t>(columns_) * rows_);
        // Every block: one that lies inside a small symbol may be its only one with dots enough. Those the deadline
        // leaves out stay without dots, and the search ends before it looks for a seed.
        for (int row = first.y; row <= last.y && !deadline_.Passed(); ++row)
            for (int column = first.x; column <= last.x; ++column) {
                auto& block = blocks_[row * columns_ + column];
                block = std::make_unique<DotBlock>(image_, ZVPointInt{column, row} * kBlockSide);
                block->GetDotsWithAutomaticThreshold(detector_);
            }
    }

    const ZVImage& image_;
    Deadline deadline_;
    DotcodeBudget budget_;
    int columns_;
    int rows_;
    DotsDetector detector_;
    std::vector<std::unique_ptr<DotBlock>> blocks_;  // row after row, none for those outside the region
    std::unique_ptr<DotGrid> grid_;                  // made for the first grid search
};

}  // namespace

std::vector<BaseResult> Dotcode::Decode(const ZVRegion& region) {
    std::vector<BaseResult> items;
    DotcodeSearch search(image_, config_, region, deadline_);
    while (search.HasBudget()) {
        DotBlock* seed = search.NextSeed();
        if (!seed) break;
        if (!search.ShowsLattice(*seed) || !search.GrowGrid(*seed)) continue;
        auto result = search.ReadGrid(isFull_);
        if (!result) continue;
        search.SetAside(result->location);
        items.push_back(*result);
        report_(*std::move(result));
        if (isFull_()) break;
    }
    return items;
}

}  // namespace NSZentrova
