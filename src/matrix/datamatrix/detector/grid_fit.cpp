/*
 * Counts the modules across a boundary both ways, picks a symbol size that the counts could be
 * left of, and tries the frames of that size against the picture in four turns and at small
 * shifts. NextLargerVersion turns the counts into a size, FitFrames moves the candidate about, and
 * FrameAgreement scores each position from the ink. Positions are expressed in the measured grid,
 * so a fitted symbol may reach beyond the boundary. When no position scores well enough, a size of
 * at most 26 columns still comes back as a fragment, while a larger one gives nothing.
 */
#include "matrix/datamatrix/detector/grid_fit.h"

#include <algorithm>

#include "foundation/geometry.h"
#include "matrix/locator/outline/module_count.h"

namespace NSZentrova::datamatrix {
namespace {

constexpr int kLargestSingleRegion = 26;

// The smallest size that the counts can be left of. A small symbol that has lost nothing is found by its clock sides.
const DMVersion* NextLargerVersion(int columns, int rows) {
    constexpr float kMaxAspect = 1.2f;
    constexpr int kFewestModules = 8;
    constexpr int kMostModules = 144;
    const auto [fewer, more] = std::minmax(columns, rows);
    // A failed count of rows arrives here with zero columns and is turned away by the lower limit,
    // before the proportions are compared.
    if (fewer < kFewestModules || more > kMostModules || ZVPositiveDeviation(fewer, more) >= kMaxAspect) return nullptr;
    const bool small = fewer <= kLargestSingleRegion;
    const int mostLost = small ? 2 : 3;
    // The first size that exists wins, with fewer lost rows tried before fewer lost columns. For
    // 12 columns and 11 rows no size has 11 rows, so one lost row gives 12 by 12.
    for (int lostRows = 0; lostRows <= mostLost; ++lostRows) {
        for (int lostColumns = 0; lostColumns <= mostLost; ++lostColumns) {
            if (small && lostRows + lostColumns == 0) continue;
            if (const DMVersion* version = VersionForDimensions(columns + lostColumns, rows + lostRows, 0))
                return version;
        }
    }
    return nullptr;
}

// The share of the frame modules that show as they should when the symbol's first module lies at `origin` of the
// measured grid. A symbol of several regions is judged without its outer solid sides.
float FrameAgreement(const SymbolOutline& measured, const DMVersion& version, ZVPointInt origin, const Ink& ink) {
    const TransformationMatrix toImage = measured.GridToImage();
    const bool withOuterSides = version.symbolColumns <= kLargestSingleRegion;
    int agreeing = 0;
    int total = 0;
    const auto expect = [&](int x, int y, bool isInk) {
        agreeing += ink.At(toImage(ToPoint(origin + ZVPointInt{x, y}))) == isInk;
        ++total;
    };
    // With two regions of 14 columns, the solid sides are at 0 and 16 and the clock sides at 15
    // and 31.
    for (int left = 0; left < version.symbolColumns; left += version.regionColumns + 2) {
        for (int y = 0; y < measured.rows; ++y) {
            if (left > 0 || withOuterSides) expect(left, y, true);
            expect(left + version.regionColumns + 1, y, y % 2 == 1);
        }
    }
    for (int top = 0; top < version.symbolRows; top += version.regionRows + 2) {
        const int bottom = top + version.regionRows + 1;
        for (int x = 0; x < measured.columns; ++x) {
            if (bottom + 1 < version.symbolRows || withOuterSides) expect(x, bottom, true);
            expect(x, top, x % 2 == 0);
        }
    }
    return static_cast<float>(agreeing) / total;
}

// The corners of the whole symbol, turned and shifted to where its frames agree best with the picture.
std::optional<ZVQuad> FitFrames(SymbolOutline measured, const DMVersion& version, const Ink& ink) {
    // A fit has to beat this share, and a later position that only equals the best so far does not
    // replace it.
    float best = version.symbolColumns > kLargestSingleRegion ? 0.5f : 0.9f;
    std::optional<ZVQuad> corners;
    for (int turn = 0; turn < 4; ++turn) {
        const int lostColumns = version.symbolColumns - measured.columns;
        const int lostRows = version.symbolRows - measured.rows;
        // The symbol may begin before or after the measured grid: with 11 of 12 columns found, x
        // takes -1, 0 and 1.
        for (int y = -lostRows; y <= lostRows; ++y) {
            for (int x = -lostColumns; x <= lostColumns; ++x) {
                const float agreement = FrameAgreement(measured, version, {x, y}, ink);
                if (agreement <= best) continue;
                best = agreement;
                corners =
                    measured.GridToImage()(GridCorners(version.symbolColumns, version.symbolRows) + ToPoint({x, y}));
            }
        }
        // Corner 1 becomes corner 0, so the former rows now run as columns and the counts must
        // swap along with the corners.
        std::rotate(measured.corners.begin(), measured.corners.begin() + 1, measured.corners.end());
        std::swap(measured.columns, measured.rows);
    }
    return corners;
}

}  // namespace

std::optional<SymbolOutline> AnalyzeGrid(const ZVQuad& boundary, const Ink& ink) {
    const int rows = ZVCommon2D::CountModulesAcross(ink.image, boundary, 0);
    const int columns = rows > 0 ? ZVCommon2D::CountModulesAcross(ink.image, boundary, 1) : 0;
    const DMVersion* version = NextLargerVersion(columns, rows);
    if (version == nullptr) return std::nullopt;

    const SymbolOutline measured{boundary, columns, rows, ink.inverted, SymbolOutline::Source::kFragment, version};
    if (const auto corners = FitFrames(measured, *version, ink))
        return SymbolOutline{*corners,     version->symbolColumns,          version->symbolRows,
                             ink.inverted, SymbolOutline::Source::kGridFit, version};
    if (version->symbolColumns > kLargestSingleRegion) return std::nullopt;
    return measured;
}

}  // namespace NSZentrova::datamatrix
