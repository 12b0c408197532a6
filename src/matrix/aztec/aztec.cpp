/*
 * Turns a bull's-eye that has already been found into a decoded result by trying several ink
 * thresholds in turn. For each one the core gives the symbol's parameters and a mapping from
 * modules to pixels, through which the grid is sampled and decoded. Full-size symbols have that
 * mapping aligned to their reference lines first, while compact ones get a second attempt fitted
 * to their outline.
 */
#include "matrix/aztec/aztec.h"

#include "matrix/aztec/decoder.h"
#include "matrix/aztec/detector.h"
#include "matrix/locator/outline/boundary.h"

namespace NSZentrova {
namespace {

using namespace aztec;

// A compact symbol has no reference lines, but it is small enough for its outline to place every module.
std::optional<LocatedSymbol> RefitToOutline(const LocatedSymbol& symbol, const Ink& ink, const Config& config) {
    constexpr float kSearchPercent = 50;
    const int half = symbol.parameters.Size() / 2;
    ZVRegion region{.corners = symbol.toImage(CoreSquare(half))};
    region.angle = -AngleOf(region.corners[1] - region.corners[0]);
    auto found = ZVCommon2D::DetectBoundaries(config, ink.image, region, kSearchPercent, ink.threshold,
                                              ink.inverted ? Polarity::kLightOnDark : Polarity::kDarkOnLight);
    if (!found) return std::nullopt;
    ZVQuad& outline = found->boundary;
    if (!ZVIsClockwise(region.corners)) outline = {outline[3], outline[2], outline[1], outline[0]};  // a mirror image
    // Module centres lie at whole numbers, so the outer edge is half a module further out: 15
    // modules give a half of 7 and an edge at 7.5.
    return LocatedSymbol{symbol.parameters, quadrilateralToQuadrilateral(CoreSquare(half + 0.5f), outline)};
}

std::optional<BaseResult> SampleAndDecode(const LocatedSymbol& symbol, const Ink& ink, AztecDecoder& decoder) {
    auto result = decoder.DecodeBitMatrix(SampleGrid(symbol, ink), symbol.parameters);
    // The corners come from the mapping just sampled, so after a refit they follow the outline.
    if (result) result->location = symbol.Corners();
    return result;
}

std::optional<BaseResult> DetectByFinder(const ZVFinder& finder, const Ink& ink, const Config& config,
                                         AztecDecoder& decoder) {
    auto symbol = ReadCore(finder, ink);
    if (!symbol) return std::nullopt;
    if (!symbol->parameters.compact) AlignToGrid(*symbol, ink);
    auto result = SampleAndDecode(*symbol, ink, decoder);
    if (result || !symbol->parameters.compact) return result;
    symbol = RefitToOutline(*symbol, ink, config);
    if (!symbol) return std::nullopt;
    return SampleAndDecode(*symbol, ink, decoder);
}

}  // namespace

std::optional<BaseResult> Aztec::Decode(const ZVFinder& finder) const {
    // Shared by all thresholds, since it remembers failed readings and skips their correction when
    // they recur.
    AztecDecoder decoder(config_.encodingCharacterSet);
    for (const int offset : {0, -20, 20, -40, 40}) {
        const int threshold = finder.threshold + offset;
        // With a threshold of 100 and limits of 70 and 130, this tries 100, 80 and 120.
        if (threshold < finder.thresholdLow || threshold > finder.thresholdHigh) continue;
        if (auto result = DetectByFinder(finder, Ink::OfColourAt(image_, threshold, finder.center), config_, decoder))
            return result;
    }
    return std::nullopt;
}

}  // namespace NSZentrova
