/*
 * Reads a Data Matrix symbol by trying one binarisation threshold after another until a decode
 * succeeds. Each threshold gets its own outline, whose source decides how the modules are sampled:
 * a fragment is tried at all places in its whole symbol, while other outlines are first given grid
 * lines. The deadline is checked between these steps, not during sampling or decoding.
 */
#include "matrix/datamatrix/datamatrix.h"

#include <algorithm>
#include <vector>

#include "matrix/datamatrix/decoder.h"
#include "matrix/datamatrix/detector/boundary.h"
#include "matrix/datamatrix/detector/sampler.h"

namespace NSZentrova {
namespace {

using namespace datamatrix;

// The order is the order of trial, so the block's own threshold comes first. A base of 120 gives
// 120, then 145 and 95 if the speed setting is above 0, then 170, 70, 130 and 110 for direct part
// marks.
std::vector<int> ThresholdsAround(int base, const Config& config) {
    std::vector<int> thresholds{base};
    if (config.decodingSpeed > 0) thresholds.insert(thresholds.end(), {base + 25, base - 25});
    if (config[DecoderType::kDatamatrix].dpmMode != 0)
        thresholds.insert(thresholds.end(), {base + 50, base - 50, base + 10, base - 10});
    return thresholds;
}

// A quarter turn counter-clockwise: the top right module moves to the top left, and width and
// height swap.
ModuleGrid TurnedLeft(const ModuleGrid& bits) {
    ModuleGrid turned(bits.Rows(), bits.Columns());
    for (int y = 0; y < bits.Rows(); ++y)
        for (int x = 0; x < bits.Columns(); ++x) turned(y, bits.Columns() - 1 - x) = bits(x, y);
    return turned;
}

// The caller must keep the fragment within the symbol at this offset, as nothing is checked here.
ModuleGrid Embedded(const ModuleGrid& fragment, const DMVersion& version, int left, int top) {
    ModuleGrid symbol(version.symbolColumns, version.symbolRows);
    for (int y = 0; y < fragment.Rows(); ++y)
        for (int x = 0; x < fragment.Columns(); ++x) symbol(left + x, top + y) = fragment(x, y);
    return symbol;
}

// With its sides gone, only the error correction can tell which way a fragment is turned and where it belongs.
std::optional<BaseResult> DecodeFragment(ModuleGrid fragment, const DMVersion& version, std::string_view characterSet) {
    // An 8 x 8 fragment of a 10 x 10 symbol has 3 * 3 places in each of 4 turns, so up to 36
    // decodes. A turn in which it does not fit has none.
    for (int turn = 0; turn < 4; ++turn, fragment = TurnedLeft(fragment))
        for (int left = 0; left + fragment.Columns() <= version.symbolColumns; ++left)
            for (int top = 0; top + fragment.Rows() <= version.symbolRows; ++top)
                if (auto result = DecodeBits(Embedded(fragment, version, left, top), characterSet)) return result;
    return std::nullopt;
}

std::optional<BaseResult> SampleAndDecode(const SymbolOutline& outline, const Ink& ink, std::string_view characterSet) {
    if (outline.source == SymbolOutline::Source::kFragment)
        return DecodeFragment(SamplePlain(outline, outline.GridToImage(), ink), *outline.version, characterSet);
    const GridLines lines =
        outline.source == SymbolOutline::Source::kGridFit ? RegularLines(outline) : RefineByClockSides(outline, ink);
    // Without separate column lines, the one transform serves the whole grid.
    return DecodeBits(
        lines.columns.empty() ? SamplePlain(outline, lines.toImage, ink) : SampleRegions(outline, lines, ink),
        characterSet);
}

}  // namespace

std::optional<BaseResult> Datamatrix::Decode(const ZVRegion& region, Polarity polarity) const {
    for (const int threshold : ThresholdsAround(ZVCommon2D::BlockThreshold(image_, region.corners), config_)) {
        if (deadline_.Passed()) break;
        const auto outline = DetectBoundaries(config_, image_, region, threshold, polarity, deadline_);
        // A failed outline only rules out this threshold, so the next is tried.
        if (!outline || deadline_.Passed()) continue;
        // A grid of no size in the table holds no codewords, and no other threshold makes it one. A fragment is read as
        // a piece of its whole symbol.
        if (outline->source != SymbolOutline::Source::kFragment &&
            VersionForDimensions(outline->columns, outline->rows, 0) == nullptr)
            break;
        if (auto result =
                SampleAndDecode(*outline, {image_, threshold, outline->inverted}, config_.encodingCharacterSet)) {
            // Decoding works on modules alone, so the image position is added here.
            result->location = outline->corners;
            return result;
        }
    }
    return std::nullopt;
}

}  // namespace NSZentrova
