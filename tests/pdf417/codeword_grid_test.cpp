/*
 * Draws a tiny symbol of two rows and two data columns and checks what GetCodewords reads from it.
 * Picture paints the bars, and Grid adds by hand the row positions and column lines that
 * GetCodewords takes as input, so both must be computed from the same constants. One test reads
 * the intact grid, and the other spoils the row positions of one side at a time and expects a
 * refusal.
 */
#include "pdf417/detector/codeword_grid.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <functional>

namespace NSZentrova::pdf417 {
namespace {

constexpr int kModule = 4;  // pixels
constexpr int kRowHeight = 20;
constexpr int kFirstRowTop = 10;
constexpr float kDataStart = 100;
constexpr float kRightIndicator = 780;  // far beyond the last data column, which runs on into the paper

// Bars and spaces in modules: codewords 0 and 1 of the clusters of the first two rows.
constexpr std::array<std::array<std::array<int, 8>, 2>, 2> kRows{{
    {{{3, 1, 1, 1, 1, 1, 3, 6}, {4, 1, 1, 1, 1, 1, 4, 4}}},
    {{{5, 1, 1, 1, 1, 1, 2, 5}, {6, 1, 1, 1, 1, 1, 3, 3}}},
}};

float ColumnEdge(int column) { return kDataStart + static_cast<float>(column * kCodewordModules * kModule); }

// Two rows of two data columns on paper, with nothing after the last codeword.
ZVImage Picture() {
    ZVImage image(900, 60);
    std::ranges::fill(image.Bytes(), 220);
    for (int row = 0; row < 2; ++row) {
        int x = static_cast<int>(kDataStart);
        for (const auto& codeword : kRows[row]) {
            for (size_t element = 0; element < codeword.size(); ++element) {
                // The eight widths of a codeword add up to 17 modules, for example
                // 3+1+1+1+1+1+3+6, so each codeword is 68 pixels wide and the next one starts on
                // its column edge.
                const int width = codeword[element] * kModule;
                for (int y = kFirstRowTop + row * kRowHeight;
                     element % 2 == 0 && y < kFirstRowTop + (row + 1) * kRowHeight; ++y)
                    std::fill_n(image.Row(y) + x, width, 40);
                // Spaces advance x as well, though only the even elements are painted. A codeword
                // ends with a space, so no bar marks where the last one of a row stops.
                x += width;
            }
        }
    }
    return image;
}

struct Grid {
    ZVImage image = Picture();
    // Built from the image, which must therefore stay declared before it.
    PDFContainer container{image, 1};
    ZVPDFPreLocation candidate;

    Grid() {
        container.rowCount = 2;
        container.columnCount = 2;
        for (int row = 0; row < 2; ++row) {
            const auto y = static_cast<float>(kFirstRowTop + row * kRowHeight + kRowHeight / 2);
            container.leftRowPositions.push_back({{{kDataStart - 17, y}, {kDataStart, y}}, 128, 4});
            container.rightRowPositions.push_back({{{kRightIndicator, y}, {kRightIndicator + 17, y}}, 128, 4});
        }
        // The last line is the right edge of the second data column; none is given near the right
        // row positions at x = 780.
        for (const float x : {kDataStart - 17, ColumnEdge(0), ColumnEdge(1), ColumnEdge(2)})
            candidate.columnLines.push_back({{x, 0}, {x, 60}});
        candidate.leftIndicatorLine = 0;
    }
};

TEST(Pdf417CodewordGrid, TakesALastCodewordThatRunsIntoThePaperAsWideAsTheOneBefore) {
    Grid grid;
    ASSERT_TRUE(GetCodewords(grid.container, grid.candidate, GridPass::kFirst));
    std::vector<int> values;
    for (const ZVPDFCodeword& cell : grid.container.codewords) values.push_back(cell.value);
    // The cells are stored row by row; column by column would give 0, 0, 1, 1.
    EXPECT_THAT(values, testing::ElementsAre(0, 1, 0, 1));
}

// Each side needs a row position for every row, near the image.
TEST(Pdf417CodewordGrid, ReadsNoGridWithoutTheRowsOfBothSides) {
    const std::array<std::function<void(RowPositions&)>, 3> spoil{
        [](RowPositions& rows) { rows.clear(); },
        [](RowPositions& rows) { rows.pop_back(); },
        [](RowPositions& rows) { rows.back().start.x = -200000; },
    };
    for (RowPositions PDFContainer::*side : {&PDFContainer::leftRowPositions, &PDFContainer::rightRowPositions}) {
        for (const auto& change : spoil) {
            // A fresh grid for each case, since the change damages it.
            Grid grid;
            change(grid.container.*side);
            EXPECT_FALSE(GetCodewords(grid.container, grid.candidate, GridPass::kFirst));
            // A refused grid must not leave a partial set of codewords behind.
            EXPECT_TRUE(grid.container.codewords.empty());
        }
    }
}

}  // namespace
}  // namespace NSZentrova::pdf417
