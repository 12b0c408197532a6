/*
 * Drives line ordering, the rebuilding of column lines and the tracing of edges with made-up input
 * whose answers can be worked out by hand. In the first two, lines are upright segments 100 tall,
 * so one x stands for a whole line and AreAt compares results by it. The tracing test instead
 * draws bars into a grey picture and requires a search that reuses recorded traces to equal a
 * fresh one exactly.
 */
#include "pdf417/prelocation/prelocation.h"

#include <gmock/gmock.h>

#include "imaging/kernels/kernels.h"
#include "pdf417/prelocation/line_ordering.h"

namespace NSZentrova::pdf417 {
namespace {

Segment UprightAt(float x) { return {{x, 0}, {x, 100}}; }

// Matches by the x of each line's start, to within 0.1; y and the end points are not looked at.
// Pointwise also fails if the counts differ.
auto AreAt(const std::vector<float>& positions) {
    const auto xOfStarts = [](const std::vector<Segment>& lines) {
        std::vector<float> xs(lines.size());
        std::ranges::transform(lines, xs.begin(), [](const Segment& line) { return line.start.x; });
        return xs;
    };
    return testing::ResultOf(xOfStarts, testing::Pointwise(testing::FloatNear(0.1f), positions));
}

std::vector<Segment> Ordered(const std::vector<float>& positions) {
    MagnitudeLines lines;
    for (const float x : positions) {
        lines.emplace_back().SetEnds(UprightAt(x));
        lines.back().weight = 1;
    }
    ZVLinesBoundary boundary{{{0, 0}, {500, 0}}, {{0, 100}, {500, 100}}};
    return ZVOrderLinesMicro(lines, boundary);
}

TEST(Pdf417LineOrdering, FillsGapsSkipsStraysAndExtendsTheSequence) {
    // The lines lie 50 apart: 172 fits no place on that step and goes, 250 is put into the gap
    // between 200 and 300, and two steps are added beyond either end, giving 0 and 50, then 400
    // and 450.
    EXPECT_THAT(Ordered({300, 100, 150, 172, 200, 350}), AreAt({0, 50, 100, 150, 200, 250, 300, 350, 400, 450}));
}

TEST(Pdf417LineOrdering, OnlySortsTooFewOrCoincidentLines) {
    EXPECT_THAT(Ordered({200, 100, 150}), AreAt({100, 150, 200}));
    EXPECT_THAT(Ordered({70, 70, 70, 70}), AreAt({70, 70, 70, 70}));
}

TEST(Pdf417Prelocation, RebuildsMissingLinesFromOneIndicatorColumn) {
    ZVPDFPreLocation candidate{.columnLines = {UprightAt(0), UprightAt(50), UprightAt(100), UprightAt(150)},
                               .leftIndicatorLine = 1};
    ASSERT_TRUE(ZVRecalculateLines(candidate, 5));
    EXPECT_THAT(candidate.columnLines, AreAt({0, 50, 100, 150, 200, 250, 300}));
    EXPECT_EQ(candidate.rightIndicatorLine, 4);
}

TEST(Pdf417Prelocation, RefusesToRebuildFromLinesThatAreNotThere) {
    // Two lines have the indices 0 and 1, so the cases are no index, the last line with none after
    // it, and an index past the end. A refusal must leave the lines as they were.
    for (const std::optional<int> left : {std::optional<int>{}, {1}, {7}}) {
        ZVPDFPreLocation candidate{.columnLines = {UprightAt(0), UprightAt(50)}, .leftIndicatorLine = left};
        EXPECT_FALSE(ZVRecalculateLines(candidate, 5));
        EXPECT_THAT(candidate.columnLines, AreAt({0, 50}));
    }
}

// Upright dark bars on paper: some cross every probe of a search with three, some the middle one alone, some the
// first and the middle, and a speck is too short to keep.
TEST(Pdf417EdgeTracing, TheMiddleProbeAloneFindsWhatItFindsAfterACloserSearch) {
    constexpr int kWidth = 200;
    constexpr int kHeight = 120;
    ZVImage grey;
    grey.Reset(kWidth, kHeight);
    std::ranges::fill(grey.Bytes(), 220);
    struct Bar {
        int left, right, top, bottom;
    };
    // Right and bottom are inclusive, so the speck is 7 pixels tall, under kMinLength.
    for (const Bar bar : {Bar{20, 27, 5, 115}, Bar{60, 65, 5, 115}, Bar{100, 107, 45, 75}, Bar{140, 147, 10, 70},
                          Bar{170, 173, 57, 63}})
        for (int y = bar.top; y <= bar.bottom; ++y) std::fill(grey.Row(y) + bar.left, grey.Row(y) + bar.right + 1, 40);
    ZVImage angles, magnitudes;
    ZVImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages(grey, angles, magnitudes);
    const EdgeImages images{grey, angles, magnitudes};
    const ZVRegion region{.corners = ZVRect{0, 0, kWidth, kHeight}.Corners(), .angle = kPi / 2};
    constexpr float kMinLength = 10;

    const MagnitudeLines alone = ZVFindNormalLines(images, region, 1, kMinLength);
    MiddleProbeTraces middle;
    ZVFindNormalLines(images, region, 3, kMinLength, &middle);
    // Checked before the traces are reused, since equal results would prove nothing about reuse if
    // nothing had been recorded.
    ASSERT_TRUE(middle.IsRecorded());
    const MagnitudeLines again = ZVFindNormalLines(images, region, 1, kMinLength, &middle);

    ASSERT_EQ(alone.size(), 8);  // both edges of the four bars that the middle probe crosses
    ASSERT_EQ(again.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(again[i].start, alone[i].start) << i;
        EXPECT_EQ(again[i].end, alone[i].end) << i;
        EXPECT_EQ(again[i].polarity, alone[i].polarity) << i;
    }
}

}  // namespace
}  // namespace NSZentrova::pdf417
