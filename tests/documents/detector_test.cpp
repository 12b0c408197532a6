/*
 * Checks how a detector's raw output becomes boxes in the frame, and how those boxes are fitted to
 * a text zone. The first tests feed hand-made tables to the reader and compare corners, classes
 * and scores, then add boxes one by one to see which of two overlapping ones stays. The alignment
 * tests work on plain rectangles whose distances can be checked by hand. The last ones read model
 * metadata and run a fake model, to test the picture that a model is given and the transform that
 * leads back to the frame.
 */
#include <functional>

#include "documents/detector/alignment.h"
#include "documents/detector/overlap.h"
#include "documents/pictures.h"

namespace NSZentrova {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::Optional;

const ZVModelInfo kTwoClasses{.classNames = {"page", "zone"}};

// One row for each candidate, in the model's own pixels.
ZVMultiArray Table(const std::vector<std::vector<float>>& candidates, bool channelMajor) {
    // Lays the candidates out in either order. With two candidates a and b of three values,
    // channel major gives a0 b0 a1 b1 a2 b2, and the other a0 a1 a2 b0 b1 b2. The first row sets
    // the width, so there must be one and the rest must be as long. The identity transform makes
    // frame pixels equal to model pixels.
    ZVMultiArray table{.count = static_cast<int>(candidates.size()),
                       .values = static_cast<int>(candidates[0].size()),
                       .channelMajor = channelMajor,
                       .transform = {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    for (int i = 0; i < table.count * table.values; ++i)
        table.data.push_back(channelMajor ? candidates[i % table.count][i / table.count]
                                          : candidates[i / table.values][i % table.values]);
    return table;
}

// With two classes a candidate has seven values: centre, size, two scores and an angle. The last
// candidate scores 0.9 but has no valid centre, so it must be dropped.
TEST(DetectorBoxes, ReadsTheChannelLayout) {
    const auto boxes = ZVGetBoxesFromMultiArray(Table({{100, 50, 40, 10, 0.5f, 0.9f, kPi / 2},
                                                       {300, 200, 40, 10, 0.4f, 0.4f, 0},  // not above the threshold
                                                       {0.5f, 0.5f, 0.5f, 0.25f, 0.7f, 0.7f, 0},
                                                       {NAN, 50, 40, 10, 0.9f, 0, 0}},
                                                      true),
                                                kTwoClasses);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].classId, DetectorClass{1});
    EXPECT_EQ(boxes[0].aspectRatio, 4);
    // A quarter turn takes the top left corner from (-20, -5) off the centre to (5, -20), which is
    // (105, 30). The list still starts with that corner.
    EXPECT_THAT(boxes[0].imageCorners, IsNear({{105, 30}, {105, 70}, {95, 70}, {95, 30}}, 0.01f));
    EXPECT_EQ(boxes[1].classId, DetectorClass{0});
    // Values given as fractions are scaled by an input of 384 by 256: the centre becomes (192,
    // 128) and the size 192 by 64, so the left and top edges are both at 96.
    EXPECT_THAT(boxes[1].imageCorners, IsNear(ZVRect{96, 96, 192, 64}.Corners(), 0.01f));
    EXPECT_EQ(boxes[1].label, "page");
    EXPECT_THAT(boxes[1].scores, ElementsAre(0.7f, 0.7f));
    EXPECT_EQ(boxes[1].width, 192);
    EXPECT_EQ(boxes[1].height, 64);
}

// The model corners are fractions of the 200 by 100 input, so the left edge at 80 becomes 0.4. The
// image corners go through the transform instead: 80 * 2 + 10 = 170.
TEST(DetectorBoxes, KeepsTheModelsViewBesideTheFrames) {
    const TransformationMatrix doubled{{2, 0, 10, 0, 2, 0, 0, 0, 1}};
    const auto box = ZVAngledBox::Make({0.2f, 0.9f}, 1, "zone", 100, 50, 40, 10, 0, {200, 100}, doubled);
    EXPECT_EQ(box.score, 0.9f);
    EXPECT_EQ(box.aspectRatio, 4);
    EXPECT_FLOAT_EQ(box.area, 0.08f);  // of sides 0.2 and 0.1
    EXPECT_THAT(box.modelCorners, IsNear({{0.4f, 0.45f}, {0.6f, 0.45f}, {0.6f, 0.55f}, {0.4f, 0.55f}}, 1e-6f));
    EXPECT_THAT(box.imageCorners, IsNear({{170, 90}, {250, 90}, {250, 110}, {170, 110}}, 1e-4f));
    // A transform that mirrors the frame would leave the corners anticlockwise.
    const TransformationMatrix mirrored{{-1, 0, 200, 0, 1, 0, 0, 0, 1}};
    const auto turned = ZVAngledBox::Make({0.9f}, 3, "", 100, 50, 40, 10, 0, {200, 100}, mirrored);
    EXPECT_TRUE(ZVIsClockwise(turned.imageCorners));
    // Class 3 has no entry in a list of one score, so the score is 0.
    EXPECT_EQ(turned.score, 0);
    // A height of 0 has no ratio of sides, so the result is a fixed value instead of a division by
    // zero.
    EXPECT_EQ(ZVAngledBox::Make({}, 0, "", 0, 0, 40, 0, 0, {200, 100}, doubled).aspectRatio, kNoAgreement);
}

TEST(DetectorBoxes, ReadsTheGridLayout) {
    const ZVModelInfo model{.inputWidth = 64, .inputHeight = 32, .classNames = {"page", "zone"}};
    // A 64 by 32 input has 8 * 4 cells of 8 pixels, 4 * 2 of 16 and 2 * 1 of 32, in that order.
    std::vector<std::vector<float>> cells(32 + 8 + 2, std::vector<float>(8));
    // Index 5 in the grid of 16 pixels, four cells wide, is column 1, row 1. The centre is (1.5 *
    // 16, 1.25 * 16) = (24, 20), and the size is 16 times the exponential of the next two values,
    // 32 by 16.
    cells[32 + 5] = {0.5f, 0.25f, std::log(2.f), 0, 0, 0.1f, 0.8f, 0.31f};  // only the second class beats its threshold
    cells[3] = {0, 0, 0, 0, 0, 0.09f, 1, 1};
    const auto boxes = ZVGetBoxesFromMultiArray(Table(cells, false), model);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].classId, DetectorClass{1});
    EXPECT_THAT(boxes[0].imageCorners, IsNear(ZVRect{8, 12, 32, 16}.Corners(), 0.01f));

    // One row more than the 42 cells of the grids, so no row can be assigned to a cell and the
    // whole table is refused.
    cells.emplace_back(8);
    EXPECT_THAT(ZVGetBoxesFromMultiArray(Table(cells, false), model), IsEmpty());
}

TEST(DetectorBoxes, RefusesATableOfTheWrongShape) {
    EXPECT_THAT(ZVGetBoxesFromMultiArray(Table({{9, 9, 9, 9, 0.9f}}, true), kTwoClasses), IsEmpty());
    ZVMultiArray cutShort = Table({{9, 9, 9, 9, 0.9f, 0}}, true);
    // Two candidates of six values need twelve numbers, but the data holds six.
    cutShort.count = 2;
    EXPECT_THAT(ZVGetBoxesFromMultiArray(cutShort, kTwoClasses), IsEmpty());
}

TEST(DetectorBoxes, KeepsTheBetterOfTwoThatOverlap) {
    const auto box = [](int classId, float score, float width) {
        return ZVAngledBox{.classId = DetectorClass{classId},
                           .score = score,
                           .imageCorners = ZVRect{0, 0, width, 10}.Corners(),
                           .area = width * 10};
    };
    std::vector<ZVAngledBox> boxes;
    // The third box overlaps the first by 150 / 200 and beats it on score. The fourth and fifth
    // differ from the 0.9 of their class by only 0.0005, which counts as a tie, so the larger box
    // stays: 200 over 150, then 250 over 200. The last shares only 150 / 1000 with its class and
    // is kept beside it. Boxes of different classes never compete here.
    for (const ZVAngledBox& next : {box(0, 0.9f, 20), box(1, 0.9f, 20), box(0, 0.95f, 15), box(1, 0.9005f, 15),
                                    box(1, 0.8995f, 25), box(0, 0.5f, 100)})
        ZVAddAngledBox(next, boxes);
    EXPECT_THAT(boxes, ElementsAre(Field(&ZVAngledBox::area, 150), Field(&ZVAngledBox::area, 250),
                                   Field(&ZVAngledBox::area, 1000)));
}

TEST(DetectorBoxes, BreaksATieOfScoresByTheSidesOfTheBoxesInTheModelsView) {
    // The model's view is wider than high, so a box turned 0.7 rad has longer sides there than one as large and level,
    // though a smaller area.
    const TransformationMatrix same{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    const auto box = [&](float score, float width, float height, float angle) {
        return ZVAngledBox::Make({0, score}, 1, "zone", 192, 128, width, height, angle, {384, 256}, same);
    };
    const ZVAngledBox level = box(0.9f, 200, 100, 0);
    const ZVAngledBox turned = box(0.9005f, 195, 102, 0.7f);
    // The boxes must overlap enough to compete, and the level one must have the larger polygon
    // area, or the result would not show that the sides decide. As fractions of the view the sides
    // are about 0.52 and 0.39 when level, 0.63 and 0.35 when turned.
    ASSERT_GT(IOU::iou(level.imageCorners, turned.imageCorners), 0.4f);
    ASSERT_GT(ZVPolygonArea(level.modelCorners), ZVPolygonArea(turned.modelCorners));
    std::vector<ZVAngledBox> boxes;
    for (const ZVAngledBox& next : {level, turned}) ZVAddAngledBox(next, boxes);
    EXPECT_THAT(boxes, ElementsAre(Field(&ZVAngledBox::width, 195)));
    // The same pair in the other order, so that the winner cannot depend on which came first.
    boxes = {turned};
    ZVAddAngledBox(level, boxes);
    EXPECT_THAT(boxes, ElementsAre(Field(&ZVAngledBox::width, 195)));
}

TEST(Alignment, IgnoresPartsOfAnotherDocument) {
    // The zone spans x from 100 to 500 and y from 300 to 340. The face ends 200 above it, the
    // signature starts 100 to its right, and the page ends at 310, inside the zone.
    const ZVQuad zone = ZVRect{100, 300, 400, 40}.Corners();
    const std::vector<ZVAngledBox> boxes{
        {.classId = DetectorClass::kFace, .imageCorners = ZVRect{100, 20, 60, 80}.Corners()},
        {.classId = DetectorClass::kSignature, .imageCorners = ZVRect{600, 260, 90, 20}.Corners()},
        {.classId = DetectorClass::kDocumentWithZone, .imageCorners = ZVRect{80, 40, 440, 270}.Corners()}};
    EXPECT_FALSE(ZVFindAndAlignImageForMRZ(boxes, zone));
    EXPECT_FALSE(ZVFindAndAlignSignatureForMRZ(boxes, zone));
    EXPECT_FALSE(ZVFindAndAlignDocumentForMRZ(boxes, zone));
}

TEST(Alignment, TakesTheFirstOfADocumentsEquallyNearCorners) {
    // The zone's bottom edge is a point as far from the page's corner 0 as from its corner 2, and nearer to corner 3,
    // so corners 2 and 3 make equally good bottom right corners; corner 2 comes first.
    const ZVQuad zone{{-3, -2.5f}, {15, 12.5f}, {3.5f, 8}, {3.5f, 8}};
    // From (3.5, 8) the squared distances to corners 0 to 3 are 76.25, 136.25, 76.25 and 16.25.
    const ZVQuad page = ZVRect{0, 0, 12, 10}.Corners();
    const std::vector<ZVAngledBox> boxes{{.classId = DetectorClass::kDocumentWithZone, .imageCorners = page}};
    EXPECT_THAT(ZVFindAndAlignDocumentForMRZ(boxes, zone), Optional(IsNear(page, 1e-4f)));
}

TEST(Alignment, RotatesCornerListsEitherWay) {
    const ZVQuad quad{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_EQ(ZVPointsRotateClockwise(quad, 4), quad);
    EXPECT_EQ(ZVPointsRotateClockwise(quad, 1), (ZVQuad{quad[3], quad[0], quad[1], quad[2]}));
    EXPECT_EQ(ZVPointsRotateClockwise(quad, -1), (ZVQuad{quad[1], quad[2], quad[3], quad[0]}));
    // Steps wrap around the four corners, so -6 is the same as 2.
    EXPECT_EQ(ZVPointsRotateClockwise(quad, -6), ZVPointsRotateClockwise(quad, 2));
}

TEST(Alignment, GrowsOnlyTheSidesThatCutAPart) {
    ZVQuad box = ZVRect{0, 0, 100, 60}.Corners();
    // The first part reaches 10 past the right and bottom sides, which move out to meet it. The
    // distant part and the empty quad must move nothing.
    ZVexpandBoxToFitBoxes(box, std::array{ZVRect{80, 50, 30, 20}.Corners(), ZVRect{500, 0, 9, 9}.Corners(), ZVQuad{}});
    EXPECT_THAT(box, IsNear(ZVRect{0, 0, 110, 70}.Corners(), 0.01f));
}

TEST(Model, IsDescribedByItsMetadata) {
    const ZVModelInfo full =
        DescribeModel({{"imgsz", "[384, 512]"}, {"names", "{0: 'a b', 1: 'c'}"}, {"Version", "3"}});
    // The size in the metadata is height first, and spaces inside class names are dropped.
    EXPECT_EQ(std::tuple(full.inputWidth, full.inputHeight, full.version), std::tuple(512, 384, 3));
    EXPECT_THAT(full.classNames, ElementsAre("ab", "c"));

    const ZVModelInfo bare = DescribeModel({{"author", "x"}}, "640x480");
    EXPECT_EQ(std::tuple(bare.inputWidth, bare.inputHeight, bare.classNames.size(), bare.version),
              std::tuple(384, 256, 8, 1));
    // The name gives the size only when the metadata has one that is not positive; without any, as
    // above, the defaults hold. A height of 127 is not accepted, and the default width returns.
    EXPECT_EQ(DescribeModel({{"imgsz", "[-1, -1]"}}, "640x480").inputWidth, 640);
    EXPECT_EQ(DescribeModel({{"imgsz", "[-1, -1]"}}, "640x127").inputWidth, 384);
}

TEST(Model, ThatIsMissingIsNotLoaded) { EXPECT_EQ(ZVLoadModelWithName("absent"), nullptr); }

struct FakeRunner : platform::ModelRunner {
    std::function<platform::Tensor(const ZVImage&)> predict;

    platform::Tensor Predict(const ZVImage& grey) override { return predict(grey); }
};

// The model and its runner end with this call, so a test may capture its own locals by reference
// in predict.
ZVMultiArray RunFake(const ZVImage& frame, ZVRectInt area, std::function<platform::Tensor(const ZVImage&)> predict) {
    auto runner = std::make_unique<FakeRunner>();
    runner->predict = std::move(predict);
    ZVModel model{.runner = std::move(runner)};
    return ZVGetMultiArrayFromZVImage(frame, area, model);
}

TEST(Model, SeesTheAreaLetterboxedAndMapsBackToTheFrame) {
    const struct {
        ZVPointInt size;
        ZVRectInt area;
        // The first frame shrinks by 0.2 to 384 by 216, leaving bars of 20 rows above and below,
        // so (600, 400) lands on (120, 100). The cropped area shrinks by 0.4: (120 * 0.4, 130 *
        // 0.4 + 20) = (48, 72).
        ZVPointInt markInInput;
    } cases[]{{{1920, 1080}, {0, 0, 1920, 1080}, {120, 100}},
              {{1080, 1920}, {0, 0, 1080, 1920}, {80, 116}},  // turned anticlockwise
              {{1920, 1080}, {480, 270, 960, 540}, {48, 72}}};
    for (const auto& each : cases) {
        ZVImage frame = ZVImage::Filled(each.size.x, each.size.y, 0);
        ZVFillRectFast(frame, 255, {585, 385, 30, 30});
        const ZVMultiArray output = RunFake(frame, each.area, [&](const ZVImage& input) {
            EXPECT_EQ(input.At(each.markInInput.x, each.markInInput.y), 255);
            EXPECT_THAT((std::array{input.At(0, 19), input.At(0, 20), input.At(383, 235), input.At(383, 236)}),
                        ElementsAre(128, 0, 0, 128));
            return platform::Tensor{{1, 2, 3}, std::vector<float>(6)};
        });
        // At a scale of 0.2 one input pixel covers 5 frame pixels, so being a whole pixel off
        // fails.
        EXPECT_LT(Length(output.transform(ToPoint(each.markInInput)) - ZVPoint{600, 400}), 4);
    }
}

TEST(Model, GivesNoCandidatesWhenARunFails) {
    const ZVImage frame = ZVImage::Filled(64, 48, 0);
    // The first output has one dimension instead of three; the second has a valid shape but no
    // numbers behind it.
    for (const platform::Tensor& output :
         {platform::Tensor{{6}, std::vector<float>(6)}, platform::Tensor{{1, 2, 3}, {}}})
        EXPECT_EQ(RunFake(frame, {0, 0, 64, 48}, [&](const ZVImage&) { return output; }).count, 0);
    // An exception from the runner must end as an empty table, not reach the caller.
    const auto fail = [](const ZVImage&) -> platform::Tensor { throw std::runtime_error("out of order"); };
    EXPECT_EQ(RunFake(frame, {0, 0, 64, 48}, fail).count, 0);
}

}  // namespace
}  // namespace NSZentrova
