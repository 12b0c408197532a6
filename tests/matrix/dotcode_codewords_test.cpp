#include <gmock/gmock.h>

#include "foundation/text.h"
#include "matrix/dotcode/codewords.h"
#include "matrix/dotcode/grid_boundary.h"
#include "matrix/dotcode/grid_search.h"

namespace NSZentrova::dotcode {
namespace {

using testing::Optional;

// Values in code set C, where data starts; 106 latches set B there, and set C from set B.
constexpr int kLatchB = 106;
constexpr int kLatchAFromB = 102;
constexpr int kFunction1 = 107;
constexpr int kFunction2 = 108;
constexpr int kFunction3 = 109;
constexpr int kUpperShiftA = 110;
constexpr int kUpperShiftB = 111;
constexpr int kBinaryLatch = 112;

DotcodeData Data(std::string_view text, bool gs1 = false) {
    return {std::vector<uint8_t>(text.begin(), text.end()), gs1};
}

TEST(DotcodeData, DecodesEveryCodeSet) {
    const struct {
        std::vector<int> codewords;
        DotcodeData data;
    } kCases[] = {
        // An expiry date and a batch number: "17", three pairs of digits, then "10" before the next.
        {{12, 100, 25, 6, 30, 45},
         Data("121725063010"
              "45",
              true)},
        {{kLatchB, 33, 34, 35, 36}, Data("ABCD")},
        {{kLatchB, 97, 98, 99, 100, 96}, Data("\t\x1c\x1d\x1e\r\n")},
        {{kLatchB, kLatchAFromB, 64, 65, 33},
         Data(std::string_view("\0\x01"
                               "A",
                               3))},
        {{102, 65, 12}, Data("a12")},                          // one character of set B, then set C again
        {{kLatchB, 33, kLatchB, kLatchB, 12, 34}, Data("A")},  // two latches in a row end the data
        {{kLatchB, 33, 34, kFunction1, 35},
         Data("AB\x1d"
              "C")},                                          // a separator between GS1 fields
        {{1, 23}, Data("0123", true)},                        // digits first imply GS1
        {{kFunction1, 1, 23}, Data("0123")},                  // unless a function 1 says otherwise
        {{kLatchB, 17, 33, 34, 35, 36, 37}, Data("1ABCDE")},  // one digit does not make GS1
        {{kLatchB, 33, kFunction3, 34}, Data("AB")},          // a command for the reader is no data
        {{kLatchB, 33, kUpperShiftB, 33, 34},
         Data("A\xC1"
              "B")},
        {{kLatchB, kUpperShiftA, 64, 33},
         Data("\x80"
              "A")},                                                       // set A's controls, shifted, and set B again
        {{kBinaryLatch, 2, 27, kFunction3, 65}, Data("\xE9\x01")},         // binary compaction ends in set A
        {{kLatchB, 33, 34, 17, 33, kFunction2}, Data("AB")},               // first of ten symbols
        {{kLatchB, 33, kLatchB, 18, 19, kFunction2}, Data("A")},           // second of three, read as set B from set C
        {{kLatchB, 33, kLatchB, kLatchB, 18, 19, kFunction2}, Data("A")},  // and after padding
    };
    for (const auto& [codewords, data] : kCases)
        EXPECT_THAT(DecodeCodewords(codewords), Optional(data)) << testing::PrintToString(codewords);
}

// An ECI after the data begins changes the character set of what follows it.
TEST(DotcodeData, ChangesTheCharacterSetWithinTheData) {
    const auto data = DecodeCodewords(std::vector{kLatchB, 33, kFunction2, 9, kUpperShiftB, 33});
    ASSERT_TRUE(data);
    EXPECT_EQ(data->eci.Text(data->bytes, ""), "A\xCE\x91");
}

TEST(DotcodeData, RefusesWhatItCannotDecode) {
    // An ECI in the middle that names no character set, one after all the data, a place after the size of the
    // sequence, and a shift to no character.
    for (const auto& codewords :
         {std::vector{kLatchB, 33, kFunction2, 34}, std::vector{kLatchB, 33, kFunction2, 3},
          std::vector{kLatchB, 33, 19, 18, kFunction2}, std::vector{kLatchB, kUpperShiftB, kLatchAFromB, 33}})
        EXPECT_EQ(DecodeCodewords(codewords), std::nullopt) << testing::PrintToString(codewords);
    // A channel without a character set, and one whose number is cut short.
    for (const auto& channel : {std::vector{kFunction2, 14, kLatchB, 33}, std::vector{kFunction2, 41, 0}})
        EXPECT_EQ(DecodeCodewords(channel), std::nullopt) << testing::PrintToString(channel);
    // A group too short for a byte, one that ends in another function, and a value of base 259 that is no byte.
    for (const auto& binary : {std::vector{kBinaryLatch, 5}, std::vector{kBinaryLatch, 2, 27, 103, 34},
                               std::vector{kBinaryLatch, 2, 50, 110}})
        EXPECT_EQ(DecodeCodewords(binary), std::nullopt) << testing::PrintToString(binary);
    EXPECT_EQ(DecodeCodewords(std::vector{kLatchB, kLatchB}), std::nullopt);
    EXPECT_EQ(DecodeCodewords(std::vector<int>{}), std::nullopt);
}

TEST(DotcodeData, LooksUpEveryPattern) {
    int found = 0;
    for (int pattern = 0; pattern < 512; ++pattern)
        if (const int value = GetCodewordIndex(pattern); value >= 0) {
            ++found;
            EXPECT_EQ(std::popcount(static_cast<unsigned>(pattern)), 5) << pattern;
        }
    EXPECT_EQ(found, 113);
    EXPECT_EQ(GetCodewordIndex(341), 0);
    EXPECT_EQ(GetCodewordIndex(460), 112);
    EXPECT_EQ(GetCodewordIndex(512), -1);
}

// A grid of cells on a turned, sheared lattice.
class DotcodeOutline : public testing::Test {
protected:
    static constexpr ZVPoint kOrigin{40, 30};
    static constexpr ZVPoint kColumnStep{5, 1};
    static constexpr ZVPoint kRowStep{-1.5f, 6};

    static ZVPoint At(ZVPoint cell) { return kOrigin + kColumnStep * (cell.x - 100) + kRowStep * (cell.y - 100); }

    void MarkGood(ZVPointInt cell) {
        GridCell record{.dot = {.centre = At(ToPoint(cell)), .quality = 1},
                        .delta1 = kColumnStep + kRowStep,
                        .delta2 = kRowStep - kColumnStep};
        grid_.Mark(cell, CellState::kGood, record);
    }

    DotGrid grid_;
};

TEST_F(DotcodeOutline, FollowsTheGrid) {
    for (int row = 100; row <= 106; ++row)
        for (int column = 100; column <= 108; ++column)
            if ((row + column) % 2 == 0) MarkGood({column, row});
    const CellRect box{100, 100, 108, 106};
    const ZVQuad expected{At({99.5f, 99.5f}), At({108.5f, 99.5f}), At({108.5f, 106.5f}), At({99.5f, 106.5f})};
    for (const auto& outline : {GridOutline(grid_, box), GridOutlineFromSteps(grid_, box)}) {
        ASSERT_TRUE(outline);
        for (int k = 0; k < 4; ++k) EXPECT_LT(Length((*outline)[k] - expected[k]), 0.01f) << k;
    }
}

// Two corners that find the same nearest cell give no outline of their own, but the steps of the grid still do.
TEST_F(DotcodeOutline, IsDerivedFromTheStepsWhenCornersShareACell) {
    for (const ZVPointInt cell : {ZVPointInt{100, 103}, {108, 103}, {104, 100}, {104, 106}}) MarkGood(cell);
    const CellRect box = GetDataGridBoundary(grid_, false);
    ASSERT_EQ(box, (CellRect{100, 100, 108, 106}));
    EXPECT_EQ(GridOutline(grid_, box), std::nullopt);
    const auto outline = GridOutlineFromSteps(grid_, box);
    ASSERT_TRUE(outline);
    EXPECT_LT(Length((*outline)[0] - At({99.5f, 99.5f})), 0.01f);
    EXPECT_LT(Length((*outline)[2] - At({108.5f, 106.5f})), 0.01f);
}

TEST_F(DotcodeOutline, ReadsOnlyBoxesWithOneOddSide) {
    for (int row = 100; row <= 106; ++row)
        for (int column = 100; column <= 106; ++column)
            if ((row + column) % 2 == 0) MarkGood({column, row});
    for (const CellRect box :
         {CellRect{100, 100, 104, 104}, CellRect{100, 100, 105, 105}, CellRect{100, 100, 103, 104}})
        EXPECT_TRUE(GetCodewordsFromBoundary(grid_, box).empty());
}

// Dots on a checkerboard of 5 pixels, whose diagonal neighbours are 7.07 apart.
TEST(DotcodeSteps, FollowTheDiagonalsOfTheDots) {
    std::vector<ZVDot> dots;
    for (int row = 0; row < 8; ++row)
        for (int column = row % 2; column < 8; column += 2)
            if ((row * 7 + column * 3) % 5 != 0) dots.push_back({.centre = ZVPoint{5.f * column, 5.f * row}});
    const std::pair diagonals{ZVPoint{5, 5}, ZVPoint{-5, 5}};
    EXPECT_EQ(DiagonalSteps(dots, diagonals), diagonals);
    // The rows along the sides are 5 apart, and no dot has a neighbour that close.
    const std::pair sides{ZVPoint{0, 5}, ZVPoint{5, 0}};
    EXPECT_EQ(DiagonalSteps(dots, sides), (std::pair{ZVPoint{5, 5}, ZVPoint{5, -5}}));
}

}  // namespace
}  // namespace NSZentrova::dotcode
