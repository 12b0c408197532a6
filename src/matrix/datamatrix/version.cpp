/*
 * Holds the constant table of symbol sizes and the search that turns two measured side lengths, in
 * modules, into one of its rows. A row lists only what cannot be derived, and the header's methods
 * compute region and codeword counts from it. Callers get views into the table itself, which lasts
 * as long as the program, so nothing is to be freed.
 */
#include "matrix/datamatrix/version.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace NSZentrova::datamatrix {
namespace {

// clang-format off
constexpr auto kAllVersions = std::to_array<DMVersion>({
    {10, 10, 8, 8, 5, 1},       {12, 12, 10, 10, 7, 1},     {14, 14, 12, 12, 10, 1},    {16, 16, 14, 14, 12, 1},
    {18, 18, 16, 16, 14, 1},    {20, 20, 18, 18, 18, 1},    {22, 22, 20, 20, 20, 1},    {24, 24, 22, 22, 24, 1},
    {26, 26, 24, 24, 28, 1},    {32, 32, 14, 14, 36, 1},    {36, 36, 16, 16, 42, 1},    {40, 40, 18, 18, 48, 1},
    {44, 44, 20, 20, 56, 1},    {48, 48, 22, 22, 68, 1},    {52, 52, 24, 24, 42, 2},    {64, 64, 14, 14, 56, 2},
    {72, 72, 16, 16, 36, 4},    {80, 80, 18, 18, 48, 4},    {88, 88, 20, 20, 56, 4},    {96, 96, 22, 22, 68, 4},
    {104, 104, 24, 24, 56, 6},  {120, 120, 18, 18, 68, 6},  {132, 132, 20, 20, 62, 8},  {144, 144, 22, 22, 62, 10},

    {8, 18, 6, 16, 7, 1},       {8, 32, 6, 14, 11, 1},      {12, 26, 10, 24, 14, 1},    {12, 36, 10, 16, 18, 1},
    {16, 36, 14, 16, 24, 1},    {16, 48, 14, 22, 28, 1},

    {8, 48, 6, 22, 15, 1},      {8, 64, 6, 14, 18, 1},      {8, 80, 6, 18, 22, 1},      {8, 96, 6, 22, 28, 1},
    {8, 120, 6, 18, 32, 1},     {8, 144, 6, 22, 36, 1},     {12, 64, 10, 14, 27, 1},    {12, 88, 10, 20, 36, 1},
    {16, 64, 14, 14, 36, 1},    {20, 36, 18, 16, 28, 1},    {20, 44, 18, 20, 34, 1},    {20, 64, 18, 14, 42, 1},
    {22, 48, 20, 22, 38, 1},    {24, 48, 22, 22, 41, 1},    {24, 64, 22, 14, 46, 1},    {26, 40, 24, 18, 38, 1},
    {26, 48, 24, 22, 42, 1},    {26, 64, 24, 14, 50, 1},

    // Not in either standard, but of the same construction.
    {12, 48, 10, 22, 23, 1},    {24, 32, 22, 14, 28, 1},    {24, 36, 22, 16, 33, 1},    {26, 32, 24, 14, 32, 1},
});
// clang-format on

constexpr int kMaxSideDifferenceOfSquare = 4;

}  // namespace

std::span<const DMVersion> AllVersions() { return kAllVersions; }

const DMVersion* VersionForDimensions(int a, int b, int tolerance) {
    // Rows of the table never have more rows than columns, so the sides are sorted before they are
    // compared.
    const int rows = std::min(a, b);
    const int columns = std::max(a, b);
    // The shape is settled before the distance: sides of 26 and 29 count as square, so 26 by 32 is
    // not considered for them at any tolerance.
    const bool square = columns - rows <= kMaxSideDifferenceOfSquare;
    const DMVersion* best = nullptr;
    int bestError = std::numeric_limits<int>::max();
    for (const DMVersion& version : kAllVersions) {
        const int rowError = std::abs(version.symbolRows - rows);
        const int columnError = std::abs(version.symbolColumns - columns);
        if (version.IsSquare() != square || std::max(rowError, columnError) > tolerance) continue;
        // A tie keeps the earlier row: 17 by 17 with a tolerance of 1 is off by 2 in total from
        // both 16 by 16 and 18 by 18, and gives 16 by 16.
        if (rowError + columnError < bestError) {
            best = &version;
            bestError = rowError + columnError;
        }
    }
    return best;
}

}  // namespace NSZentrova::datamatrix
