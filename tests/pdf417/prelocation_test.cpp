#include "pdf417/prelocation/prelocation.h"

#include <gmock/gmock.h>

#include "pdf417/prelocation/line_ordering.h"

namespace NSZentrova::pdf417 {
namespace {

Segment UprightAt(float x) { return {{x, 0}, {x, 100}}; }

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
    for (const std::optional<int> left : {std::optional<int>{}, {1}, {7}}) {
        ZVPDFPreLocation candidate{.columnLines = {UprightAt(0), UprightAt(50)}, .leftIndicatorLine = left};
        EXPECT_FALSE(ZVRecalculateLines(candidate, 5));
        EXPECT_THAT(candidate.columnLines, AreAt({0, 50}));
    }
}

}  // namespace
}  // namespace NSZentrova::pdf417
