#include "pdf417/detector/row_positions.h"

#include <gmock/gmock.h>

namespace NSZentrova::pdf417 {
namespace {

// Indicators read down a column 20 pixels a row, two readings a row.
Symbols Readings(int rows) {
    Symbols symbols;
    for (int row = 0; row < rows; ++row) {
        for (const float within : {6.f, 14.f}) {
            ZVPDFSymbolResult symbol;
            const float y = 20.f * row + within;
            static_cast<Segment&>(symbol) = {{10, y}, {27, y}};
            symbol.rowNumber = row;
            symbol.threshold = 100 + row;
            symbols.push_back(symbol);
        }
    }
    return symbols;
}

TEST(Pdf417RowPositions, PlacesEveryRowOnTheSpacingOfThoseRead) {
    Symbols symbols = Readings(6);
    std::erase_if(symbols, [](const ZVPDFSymbolResult& symbol) { return symbol.rowNumber == 2; });
    const RowPositions rows = RowsPositionsFromColumnResult(symbols, 6);
    ASSERT_EQ(rows.size(), 6);
    for (int row = 0; row < 6; ++row) {
        EXPECT_NEAR(rows[row].start.y, 20.f * row + 10, 0.01) << row;
        EXPECT_NEAR(rows[row].end.x, 27, 0.01) << row;
    }
    EXPECT_EQ(rows[2].symbolCount, 0);
    EXPECT_EQ(rows[2].threshold, 101);  // of the nearest row read, the lower of two as near
}

// A printer drew two rows more than the indicators tell: they are left out, and the rows of the symbol kept.
TEST(Pdf417RowPositions, LeavesOutRowsDrawnBeyondTheSymbol) {
    const RowPositions rows = RowsPositionsFromColumnResult(Readings(6), 4);
    ASSERT_EQ(rows.size(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(rows[row].symbolCount, 2) << row;
        EXPECT_NEAR(rows[row].start.y, 20.f * row + 10, 0.01) << row;
    }
}

// Two readings at each of three places down a column, one row above and one below the curve through their middles: a
// reading a whole row off its place is removed.
TEST(Pdf417RowPositions, DropsIndicatorsAWholeRowOffTheCurve) {
    Symbols symbols;
    for (int place = 0; place < 3; ++place) {
        for (const int off : {-1, 1}) {
            ZVPDFSymbolResult symbol;
            const auto y = static_cast<float>(40 * place);
            static_cast<Segment&>(symbol) = {{10, y}, {27, y}};
            symbol.rowNumber = 2 * place + 1 + off;
            symbols.push_back(symbol);
        }
    }
    FilterOutColumnResult(symbols);
    EXPECT_LT(symbols.size(), 6);
}

TEST(Pdf417RowPositions, NeedsThreeRowsRead) {
    EXPECT_TRUE(RowsPositionsFromColumnResult(Readings(2), 4).empty());
    EXPECT_EQ(RowsPositionsFromColumnResult(Readings(3), 4).size(), 4);
}

}  // namespace
}  // namespace NSZentrova::pdf417
