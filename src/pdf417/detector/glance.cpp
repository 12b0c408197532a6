/*
 * Seven scan lines cross the candidate from its first line to its last, and each is split into
 * elements at a single threshold. At each column line, eight widths that fit between the lines are
 * matched against the symbol patterns, as they stand and then reversed. The results gather per
 * column and direction over all scan lines, and a column counts once two of its readings differ.
 */
#include "pdf417/detector/glance.h"

#include <algorithm>
#include <array>

#include "imaging/scan_line.h"
#include "pdf417/detector/container.h"
#include "pdf417/detector/symbol_patterns.h"

namespace NSZentrova::pdf417 {
namespace {

// What the scan lines have read in one column, in one direction.
struct Column {
    std::optional<int> codeword;
    bool varies = false;

    void Add(const std::optional<CodewordMatch>& match) {
        if (!match) return;
        // The first reading is compared with itself, so one reading alone never counts as
        // variation; once set, the flag stays set.
        varies = varies || codeword.value_or(match->codeword) != match->codeword;
        codeword = match->codeword;
    }
};

// The eight elements from the line on, when they end on the next line or, where lines are doubled, the one after it.
std::optional<std::array<float, kCodewordElements>> WidthsAfter(const LineElements& elements, const Segment& path,
                                                                std::span<const Segment> lines) {
    constexpr float kToleranceInModules = 1.2f;
    const int first = elements.ClosestRun(path.Meet(lines.front()));
    // Demands an element on either side of the eight, so that neither outer edge is an end of the
    // scan line.
    if (first < 1 || first + kCodewordElements >= elements.count()) return std::nullopt;
    const Segment found{elements.Point(first), elements.Point(first + kCodewordElements)};
    // The eight elements span 17 modules: if they measure 34 pixels, a module is 2 and the
    // tolerance 2.4.
    const float tolerance = kToleranceInModules * found.Length() / kCodewordModules;
    const auto endsOn = [&](const Segment& line) { return line.DistanceFromLine(found.end) < tolerance; };
    if (lines.front().DistanceFromLine(found.start) > tolerance ||
        std::ranges::none_of(lines.first(std::min<size_t>(3, lines.size())), endsOn))
        return std::nullopt;
    std::array<float, kCodewordElements> widths;
    std::ranges::copy(elements.widths().subspan(first, kCodewordElements), widths.begin());
    return widths;
}

}  // namespace

StackedColumns CountStackedColumns(const ZVImage& image, const ZVPDFPreLocation& candidate) {
    constexpr int kScanLines = 7;
    const std::span<const Segment> lines = candidate.columnLines;
    if (lines.size() < 2) return {};
    std::vector<Column> forwards(lines.size()), backwards(lines.size());
    ScanLine line;
    for (int i = 0; i < kScanLines; ++i) {
        // Samples the middles of seven equal bands, at 1/14, 3/14 and so on to 13/14.
        const Segment path = Across(lines.front(), lines.back(), (i + 0.5f) / kScanLines);
        line.Construct(image, path.start, path.end, 1);
        if (line.GetElementsByThreshold(line.threshold()) < kCodewordElements) continue;
        for (size_t column = 0; column + 1 < lines.size(); ++column) {
            auto widths = WidthsAfter(line.elements(), path, lines.subspan(column));
            if (!widths) continue;
            forwards[column].Add(CheckSymbol(*widths));
            // Reverses in place, so the forward check has to come first.
            std::ranges::reverse(*widths);
            backwards[column].Add(CheckSymbol(*widths));
        }
    }
    const auto count = [](const auto& columns) {
        return static_cast<int>(std::ranges::count(columns, true, &Column::varies));
    };
    return {count(forwards), count(backwards)};
}

}  // namespace NSZentrova::pdf417
