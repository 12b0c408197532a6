#include "pdf417/detector/micro_detector.h"

#include <algorithm>
#include <utility>

#include "foundation/transform.h"
#include "pdf417/detector/codeword_grid.h"
#include "pdf417/detector/micro_columns.h"
#include "pdf417/detector/row_positions.h"

namespace NSZentrova::pdf417 {
namespace {

// Positions across a symbol are in modules from the end of its left row address pattern.
constexpr int ColumnStart(const MicroVersion& version, int column) {
    return column * kCodewordModules + (version.IsAfterCentreRap(column) ? kRapModules : 0);
}
constexpr int DataWidth(const MicroVersion& version) { return ColumnStart(version, version.columns); }
constexpr int CentreRapStart(const MicroVersion& version) { return (version.columns - 2) * kCodewordModules; }

int WrapRap(int index) { return (index % kRapCount + kRapCount) % kRapCount; }

// The two columns of row address patterns that a symbol is measured by.
struct RapPair {
    Symbols left;
    Symbols right;
    bool centreAsLeft;
    bool inverted;

    // The index of the pattern that each column has in the first row of a version.
    int FirstLeft(const MicroVersion& version) const {
        return WrapRap(version.leftRap - 1 + (centreAsLeft ? version.rapOffset : 0));
    }
    static int FirstRight(const MicroVersion& version, bool hasCentre) {
        return WrapRap(version.leftRap - 1 + (hasCentre ? 2 : 1) * version.rapOffset);
    }
};

// The patterns count through at least three rows, and hardly ever turn back.
bool CheckRowsNumbersProgression(const Symbols& symbols) {
    constexpr int kMaxStep = 9;
    constexpr int kMinWrap = 50;
    constexpr int kMaxReversals = 2;
    int changes = 0, reversals = 0, direction = 0;
    for (size_t i = 1; i < symbols.size(); ++i) {
        const int step = symbols[i].rowNumber - symbols[i - 1].rowNumber;
        if (step == 0) continue;
        ++changes;
        const bool wraps = std::abs(step) >= kMinWrap;
        if (!wraps && std::abs(step) > kMaxStep) continue;
        const int sign = (step > 0) != wraps ? 1 : -1;
        if (std::exchange(direction, sign) == -sign) ++reversals;
    }
    return changes >= 2 && reversals <= kMaxReversals;
}

int RisesLessFalls(const Symbols& symbols) {
    int balance = 0;
    for (size_t i = 1; i < symbols.size(); ++i)
        balance += std::clamp(symbols[i].rowNumber - symbols[i - 1].rowNumber, -1, 1);
    return balance;
}

// Both columns cleaned of strays and in rising order of rows; none unless they look like two of one symbol.
std::optional<RapPair> ChoosePair(RapColumns& columns) {
    constexpr float kCentreHandicap = 0.2f;
    const bool centreAsLeft =
        columns.centre && (!columns.left || columns.left->hitRatio + kCentreHandicap < columns.centre->hitRatio);
    std::optional<ZVPDFColumnResult>& left = centreAsLeft ? columns.centre : columns.left;
    if (!left || !columns.right || left->inverted != columns.right->inverted) return std::nullopt;

    RapPair pair{std::move(left->symbols), std::move(columns.right->symbols), centreAsLeft, left->inverted};
    for (Symbols* symbols : {&pair.left, &pair.right}) {
        FilterOutColumnResultByLine(*symbols, pair.inverted);
        if (!CheckRowsNumbersProgression(*symbols)) return std::nullopt;
    }
    if (RisesLessFalls(pair.left) + RisesLessFalls(pair.right) < 0) {
        std::ranges::reverse(pair.left);
        std::ranges::reverse(pair.right);
    }
    return pair;
}

int MeasureColumns(const RapPair& pair) {
    constexpr std::array kDataWidths{17, 34, 61, 78};
    const Segment& left = pair.left.front();
    const Segment& right = pair.right.front();
    const float module = (left.Length() + right.Length()) / (2 * kRapModules);
    const float width =
        Length(right.start - left.end) / module + (pair.centreAsLeft ? kCodewordModules + kRapModules : 0);
    const auto nearest = std::ranges::min_element(kDataWidths, {}, [width](int w) { return std::abs(w - width); });
    return static_cast<int>(nearest - kDataWidths.begin()) + 1;
}

int RowSpan(const Symbols& symbols) {
    return ZVCircularDifference(symbols.front().rowNumber, symbols.back().rowNumber, kRapCount) + 1;
}

// The version that differs least from what was measured.
const MicroVersion& GetMicroVersion(const RapPair& pair, int columns) {
    const int rows = std::max(RowSpan(pair.left), RowSpan(pair.right));
    return *std::ranges::min_element(ZVPDFMICRO_VERSION_TABLE, {}, [&](const MicroVersion& version) {
        return std::abs(version.columns - columns) + 0.5f * std::abs(version.rows - rows) +
               std::abs(pair.left.front().rowNumber - pair.FirstLeft(version)) +
               std::abs(pair.right.front().rowNumber - RapPair::FirstRight(version, columns > 2));
    });
}

RowPositions LocateRows(Symbols symbols, int firstRap, int rowCount) {
    for (ZVPDFSymbolResult& symbol : symbols) symbol.rowNumber = WrapRap(symbol.rowNumber - firstRap);
    std::erase_if(symbols, [rowCount](const ZVPDFSymbolResult& symbol) { return symbol.rowNumber >= rowCount; });
    return RowsPositionsFromColumnResult(symbols, rowCount);
}

// From modules across the symbol and rows down it to the image.
TransformationMatrix GridToImage(const PDFContainer& container, const MicroVersion& version, bool centreAsLeft) {
    const RowPositions& left = container.leftRowPositions;
    const RowPositions& right = container.rightRowPositions;
    const auto width = static_cast<float>(DataWidth(version));
    const auto lastRow = static_cast<float>(version.rows - 1);
    if (!centreAsLeft) {
        return quadrilateralToQuadrilateral(
            ZVRect{0, 0, width, lastRow}.Corners(),
            {left.front().end, right.front().start, right.back().start, left.back().end});
    }
    // The outer edges of the two columns, as the columns to the left of them have to be extrapolated.
    const auto from = static_cast<float>(std::max(0, CentreRapStart(version)));
    return quadrilateralToQuadrilateral(ZVRect{from, 0, width + kRapModules - from, lastRow}.Corners(),
                                        {left.front().start, right.front().end, right.back().end, left.back().start});
}

// The edges of the left pattern, the data columns and the centre pattern.
ZVPDFPreLocation BuildPrelocationFromMicro(const MicroVersion& version, const TransformationMatrix& toImage) {
    ZVPDFPreLocation preLocation;
    const auto addLine = [&](float x) {
        preLocation.columnLines.push_back({toImage(ZVPoint{x, 0}), toImage(ZVPoint{x, version.rows - 1.f})});
    };
    preLocation.leftIndicatorLine = 0;
    addLine(-kRapModules);
    for (int column = 0; column <= version.columns; ++column) {
        if (version.HasCentreRap() && column == version.columns - 2) addLine(CentreRapStart(version));
        addLine(ColumnStart(version, column));
    }
    return preLocation;
}

// Every version has a left pattern, which the corners enclose also where the centre one stood in for it.
ZVQuad Corners(const MicroVersion& version, const TransformationMatrix& toImage) {
    constexpr float from = -kRapModules;
    const float to = DataWidth(version) + kRapModules + 1;  // with the closing bar
    return toImage(ZVRect{from, -0.5f, to - from, static_cast<float>(version.rows)}.Corners());
}

// Gives the container the rows of both columns; false when either cannot be placed.
bool LocateBothRows(PDFContainer& container, const RapPair& pair, const MicroVersion& version) {
    container.leftRowPositions = LocateRows(pair.left, pair.FirstLeft(version), version.rows);
    container.rightRowPositions =
        LocateRows(pair.right, RapPair::FirstRight(version, version.HasCentreRap()), version.rows);
    return !container.leftRowPositions.empty() && !container.rightRowPositions.empty();
}

bool ReadSymbol(PDFContainer& container, const RapPair& pair, const MicroVersion& version) {
    container.microVersion = &version;
    container.rowCount = version.rows;
    container.columnCount = version.columns;
    container.checkCount = version.checkCount;
    container.inverted = pair.inverted;
    if (!LocateBothRows(container, pair, version)) return false;

    const TransformationMatrix toImage = GridToImage(container, version, pair.centreAsLeft);
    for (int row = 0; pair.centreAsLeft && row < version.rows; ++row) {
        container.leftRowPositions[row].start = toImage(ToPoint({-kRapModules, row}));
        container.leftRowPositions[row].end = toImage(ToPoint({0, row}));
    }
    if (!GetCodewords(container, BuildPrelocationFromMicro(version, toImage), GridPass::kFirst)) return false;
    container.corners = Corners(version, toImage);
    return true;
}

bool HasFirstColumn(PDFContainer& container) {
    int read = 0;
    for (int row = 0; row < container.rowCount; ++row) read += container.Cell(row, 0).value != kErasure ? 1 : 0;
    return 2 * read > container.rowCount;
}

// From the centre pattern on, most versions of four columns look exactly like one of three.
bool ReadBestVersion(PDFContainer& container, const RapPair& pair) {
    const MicroVersion& version = GetMicroVersion(pair, MeasureColumns(pair));
    if (pair.centreAsLeft && version.columns == 3) {
        const MicroVersion& wider = GetMicroVersion(pair, 4);
        if (wider.columns == 4 && ReadSymbol(container, pair, wider) && HasFirstColumn(container)) return true;
    }
    return ReadSymbol(container, pair, version);
}

// The traced lines seldom include the outer edges of the symbol, so the search reaches well beyond them.
ZVQuad SearchBox(const ZVLinesBoundary& boundary) {
    constexpr float kMargin = 3.f / 16;
    const auto toImage = quadrilateralToQuadrilateral(
        ZVRect{0, 0, 1, 1}.Corners(),
        {boundary.firstSide.start, boundary.firstSide.end, boundary.secondSide.end, boundary.secondSide.start});
    return toImage(ZVRect{-kMargin, 0, 1 + 2 * kMargin, 1}.Corners());
}

}  // namespace

std::optional<MicroSighting> DetectMicro(PDFContainer& container, const ZVLinesBoundary& boundary) {
    constexpr int kGlanceLines = 5;
    constexpr int kMaxLines = 20;
    const ZVQuad box = SearchBox(boundary);
    // A glance by a few lines must already show the two columns that the symbol is measured by: on repeated patterns
    // one column or another shows up nearly everywhere.
    if (std::ranges::none_of(GetMicroStartStopColumns(container.image, box, kGlanceLines), &RapColumns::CanPair))
        return std::nullopt;

    const int height = Truncate(Length(boundary.secondSide.start - boundary.firstSide.start));
    const int lineCount = std::min(height, kMaxLines);
    auto found = GetMicroStartStopColumns(container.image, box, lineCount);
    for (size_t way = 0; way < found.size(); ++way) {
        const auto pair = ChoosePair(found[way]);
        if (!pair) continue;
        if (!ReadBestVersion(container, *pair)) return std::nullopt;
        return MicroSighting{box, way, lineCount, pair->centreAsLeft};
    }
    return std::nullopt;
}

// With fewer scan lines than rows, each row lies where a line happened to cross it, and the outermost rows of the
// model through them may be off by half a row or more. Once the symbol is read, its rows are found again with a few
// lines through each, for the corners alone. Those lines may also cross what is printed beside the symbol, such as the
// linear half of a composite, and place rows there: corners that move further than a row from those of the reading
// are not the symbol's.
void LocateMicroClosely(PDFContainer& container, const MicroSighting& sighting) {
    constexpr int kLeastLinesPerRow = 3;
    constexpr float kMostShiftInRows = 1;
    const MicroVersion& version = *container.microVersion;
    const int lineCount = version.rows * std::max(kLeastLinesPerRow, EffortAt(container.speed).rescansPerRow);
    if (lineCount <= sighting.lineCount || container.deadline.Passed()) return;
    auto columns = GetMicroStartStopColumns(container.image, sighting.box, lineCount)[sighting.way];
    const auto pair = ChoosePair(columns);
    if (!pair || pair->centreAsLeft != sighting.centreAsLeft || pair->inverted != container.inverted) return;
    const ZVQuad read = container.corners;
    if (!LocateBothRows(container, *pair, version)) return;
    const ZVQuad closer = Corners(version, GridToImage(container, version, pair->centreAsLeft));
    const float rowHeight =
        (Length(read[3] - read[0]) + Length(read[2] - read[1])) / (2 * static_cast<float>(version.rows));
    for (int k = 0; k < 4; ++k)
        if (!(Length(closer[k] - read[k]) <= kMostShiftInRows * rowHeight)) return;
    container.corners = closer;
}

}  // namespace NSZentrova::pdf417
