/*
 * Turns the raw output table of the detector into oriented boxes in frame pixels.
 * ZVGetBoxesFromMultiArray tells the two table layouts apart by the number of values per
 * candidate, and the matching Read function decodes each row into a Candidate or drops it for low
 * scores. ToBox then computes the corners and maps them to the frame, and ZVAddAngledBox merges
 * duplicates as the list grows. Thresholds come first, so a weak candidate never competes with a
 * box already in the list.
 */
#include "documents/detector/boxes.h"

#include <optional>

#include "documents/detector/overlap.h"
#include "foundation/geometry.h"

namespace NSZentrova {
namespace {

// In pixels of the model's input.
struct Candidate {
    std::vector<float> scores;
    int classId = 0;
    float score = 0;
    ZVPoint centre;
    ZVPoint size;
    float angle = 0;  // radians, clockwise
};

std::vector<float> ScoresOf(const ZVMultiArray& output, int index, int firstScore, int classCount) {
    std::vector<float> scores;
    scores.reserve(classCount);
    for (int classId = 0; classId < classCount; ++classId) scores.push_back(output.At(index, firstScore + classId));
    return scores;
}

// The first of the best classes that beat their threshold.
template <typename Threshold>
std::optional<Candidate> WinningClass(const ZVMultiArray& output, int index, int firstScore, int classCount,
                                      Threshold thresholdOf) {
    std::optional<Candidate> best;
    for (int classId = 0; classId < classCount; ++classId) {
        const float score = output.At(index, firstScore + classId);
        // A class must beat its own threshold before its score counts against others. In the grid
        // layout class 0 at 0.75 misses its 0.8, so class 1 at 0.35, above its 0.3, wins. Equal
        // scores leave the lower class number.
        if (score > thresholdOf(classId) && (!best || score > best->score)) best = {.classId = classId, .score = score};
    }
    return best;
}

// The grid layout has a candidate for each cell of three ever coarser grids. Its values are the offset in the cell,
// the logarithm of the size in cells, the logit of the angle, objectness, and the class scores.
namespace grid {

constexpr int kValuesBeforeScores = 6;
constexpr std::array kStrides{8, 16, 32};
// One threshold for each class, in the order of DetectorClass.
constexpr std::array kThresholds{0.8f, 0.3f, 0.3f, 0.8f, 0.8f, 0.6f, 0.7f, 0.83f};
constexpr float kMinimumObjectness = 0.1f;

struct Cell {
    ZVPointInt position;
    int stride = 0;
};

std::optional<Cell> CellOf(int index, const ZVModelInfo& model) {
    for (const int stride : kStrides) {
        const int columns = model.inputWidth / stride;
        const int cells = columns * (model.inputHeight / stride);
        // Cells are numbered row by row, the finest grid first. An input of 384 by 256 has 1536,
        // 384 and 96 cells, 2016 in all. Index 1600 is thus number 64 of the second grid, which
        // has 24 columns: column 16, row 2, stride 16.
        if (index < cells) return Cell{{index % columns, index / columns}, stride};
        index -= cells;
    }
    // The index lies past the last cell of the coarsest grid.
    return std::nullopt;
}

std::optional<Candidate> Read(const ZVMultiArray& output, int index, const ZVModelInfo& model) {
    const auto value = [&](int which) { return output.At(index, which); };
    const auto cell = CellOf(index, model);
    // Objectness only filters here; it is not multiplied into the class score.
    if (!cell || value(5) < kMinimumObjectness) return std::nullopt;
    // Classes beyond the table of thresholds cannot win, which keeps kThresholds[c] in range.
    // Their scores are still copied below.
    const int classCount = std::min(model.classNames.size(), kThresholds.size());
    auto candidate = WinningClass(output, index, kValuesBeforeScores, classCount, [](int c) { return kThresholds[c]; });
    if (!candidate) return std::nullopt;
    candidate->scores = ScoresOf(output, index, kValuesBeforeScores, std::ssize(model.classNames));
    // Cell (16, 2) of stride 16 with offsets of 0.5 has its centre at (264, 40).
    candidate->centre = (ToPoint(cell->position) + ZVPoint{value(0), value(1)}) * cell->stride;
    // The exponential undoes the logarithm and keeps sizes from being negative: a value of 0 means
    // one cell, so 16 pixels at stride 16.
    candidate->size = ZVPoint{std::exp(value(2)), std::exp(value(3))} * cell->stride;
    // The sigmoid maps the logit to 0 to 1, and the shift and factor make that minus to plus a
    // quarter turn. A logit of 0 is an upright box.
    candidate->angle = (1 / (1 + std::exp(-value(4))) - 0.5f) * kPi;
    return candidate;
}

}  // namespace grid

// The channel layout's values are the centre, the size, the class scores and perhaps the angle.
namespace channel {

constexpr int kValuesBeforeScores = 4;
constexpr float kThreshold = 0.4f;
constexpr float kSmallestSizeInPixels = 3;  // anything smaller is meant as a fraction of the input

std::optional<Candidate> Read(const ZVMultiArray& output, int index, const ZVModelInfo& model) {
    const auto value = [&](int which) { return output.At(index, which); };
    const int classCount = std::ssize(model.classNames);
    auto candidate = WinningClass(output, index, kValuesBeforeScores, classCount, [](int) { return kThreshold; });
    if (!candidate) return std::nullopt;
    candidate->scores = ScoresOf(output, index, kValuesBeforeScores, classCount);
    // Both sides must be small, so a long thin box in pixels is not taken for a fraction.
    const bool isFraction = value(2) < kSmallestSizeInPixels && value(3) < kSmallestSizeInPixels;
    const ZVPoint unit = isFraction ? ToPoint({model.inputWidth, model.inputHeight}) : ZVPoint{1, 1};
    // As a fraction, 0.5 on an input 384 wide becomes 192; for pixel values the unit is 1 and
    // nothing changes.
    candidate->centre = {value(0) * unit.x, value(1) * unit.y};
    candidate->size = {value(2) * unit.x, value(3) * unit.y};
    // The angle is present only when exactly one value follows the scores: with 8 classes, 13
    // values have it and 12 do not. Otherwise it stays 0.
    if (output.values == kValuesBeforeScores + classCount + 1) candidate->angle = value(output.values - 1);
    return candidate;
}

}  // namespace channel

ZVQuad Clockwise(ZVQuad corners) {
    // Exchanging corners 1 and 3 reverses the direction but leaves corner 0 first.
    if (!ZVIsClockwise(corners)) std::swap(corners[1], corners[3]);
    return corners;
}

// None for a box that the transform throws beyond the frame's plane.
std::optional<ZVAngledBox> ToBox(Candidate candidate, const ZVModelInfo& model, const TransformationMatrix& toFrame) {
    const int classId = candidate.classId;
    // The class number indexes the names without a check, because both Read functions choose it
    // from below their number.
    auto box = ZVAngledBox::Make(std::move(candidate.scores), classId, model.classNames[classId], candidate.centre.x,
                                 candidate.centre.y, candidate.size.x, candidate.size.y, candidate.angle,
                                 ToPoint({model.inputWidth, model.inputHeight}), toFrame);
    if (!std::ranges::all_of(box.imageCorners, IsFinite)) return std::nullopt;
    return box;
}

}  // namespace

std::vector<ZVAngledBox> ZVGetBoxesFromMultiArray(const ZVMultiArray& output, const ZVModelInfo& model) {
    // What is left after the class scores identifies the layout. With 8 classes, 14 values leave
    // 6, the grid; 12 or 13 leave 4 or 5, the channel layout.
    const auto otherValues = output.values - std::ssize(model.classNames);
    const bool isGrid = otherValues == grid::kValuesBeforeScores;
    // The product is formed in 64 bits so that it cannot overflow, and it guarantees that At stays
    // within the data for each candidate.
    if (output.count <= 0 || std::ssize(output.data) < int64_t{output.count} * output.values) return {};
    // If the last index has a cell, all earlier ones have one too.
    if (isGrid ? !grid::CellOf(output.count - 1, model) : otherValues < channel::kValuesBeforeScores) return {};

    std::vector<ZVAngledBox> boxes;
    for (int index = 0; index < output.count; ++index)
        if (const auto candidate = isGrid ? grid::Read(output, index, model) : channel::Read(output, index, model))
            if (const auto box = ToBox(*candidate, model, output.transform)) ZVAddAngledBox(*box, boxes);
    return boxes;
}

ZVAngledBox ZVAngledBox::Make(std::vector<float> scores, int classId, std::string label, float cx, float cy,
                              float width, float height, float angle, ZVPoint modelSize,
                              const TransformationMatrix& transform) {
    const ZVPoint centre{cx, cy};
    // Half the width along the box's own direction and half the height across it; sums and
    // differences of the two give the corners.
    const ZVPoint along = Direction(angle) * (width / 2);
    const ZVPoint across = Perpendicular(Direction(angle)) * (height / 2);
    const ZVQuad model{centre - along - across, centre + along - across, centre + along + across,
                       centre - along + across};
    ZVQuad shares;
    // Dividing by the input size makes the whole input an area of 1.
    for (std::size_t i = 0; i < 4; ++i) shares[i] = {model[i].x / modelSize.x, model[i].y / modelSize.y};
    // Taken before `scores` is moved into the box below.
    const float score = classId >= 0 && classId < std::ssize(scores) ? scores[classId] : 0;
    ZVAngledBox box{.cx = cx,
                    .cy = cy,
                    .width = width,
                    .height = height,
                    .angle = angle,
                    .scores = std::move(scores),
                    .classId = static_cast<DetectorClass>(classId),
                    .label = std::move(label),
                    .score = score,
                    .modelSize = modelSize,
                    .modelCorners = Clockwise(shares),
                    .imageCorners = Clockwise(transform(model)),
                    .transform = transform};
    box.area = ZVQuadsArea(box.modelCorners);
    box.aspectRatio = ZVPositiveDeviation(width, height);  // also for a side of no length
    return box;
}

float ZVGetIoU(const ZVAngledBox& a, const ZVAngledBox& b) { return IOU::iou(a.imageCorners, b.imageCorners); }

void ZVAddAngledBox(const ZVAngledBox& box, std::vector<ZVAngledBox>& boxes) {
    constexpr float kDuplicateOverlap = 0.4f;
    constexpr float kEqualScores = 0.001f;
    // Only boxes of the same class are rivals, so a face on a document stays beside it. The search
    // stops at the first that overlaps enough.
    const auto rival = std::ranges::find_if(boxes, [&](const ZVAngledBox& other) {
        return other.classId == box.classId && IOU::iou(other.imageCorners, box.imageCorners) > kDuplicateOverlap;
    });
    if (rival == boxes.end()) return boxes.push_back(box);
    const float lead = box.score - rival->score;
    // Scores within 0.001 count as equal, and then the larger box wins. A newcomer at 0.7995
    // replaces one at 0.8 if its area is larger, but one at 0.79 does not.
    if (lead > kEqualScores || (lead >= -kEqualScores && box.area > rival->area)) *rival = box;
}

}  // namespace NSZentrova
