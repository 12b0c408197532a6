/*
 * Lays a module grid over an outline and finds out which way the symbol is turned by looking for
 * finders in its corners. The module count across the outline picks the version, and with it the
 * grid. Each outline corner is then scored once as a possible finder, and the scores are combined
 * for the four turns. A turn with the finders it needs is returned alone; failing that, all four
 * are kept.
 */
#include "matrix/qr/detector/grid_analysis.h"

#include <algorithm>

#include "matrix/locator/outline/module_count.h"
#include "matrix/qr/detector/container.h"

namespace NSZentrova::qr {
namespace {

// Centre and module size are filled in either way, but the threshold is set only for a recognised
// finder.
struct CornerCandidate {
    ZVFinder finder;
    bool recognised = false;
};

// Compares the top-left corner of a grid with a finder and its separator, in either polarity.
CornerCandidate ExamineCorner(const ZVImage& image, const TransformationMatrix& toImage) {
    // One module is added on each side, so the samples run from (-1, -1) to (7, 7) and take in the
    // light border around the finder.
    constexpr int kSide = kFinderModules + 2;
    constexpr float kMinLikeness = 0.75f;
    std::array<int, kSide * kSide> greys{};
    for (int i = 0; i < kSide * kSide; ++i) {
        const ZVPointInt p = Round(toImage(ModuleCenter(i % kSide - 1, i / kSide - 1)));
        greys[i] = image.Contains(p.x, p.y) ? image.At(p.x, p.y) : 0;
    }
    const auto [darkest, lightest] = std::minmax_element(greys.begin(), greys.end());
    const int threshold = (*darkest + *lightest) / 2;
    // Matches count up and mismatches down, so an inverted finder scores strongly negative. A
    // patch of one grey scores 33 - 48 = -15 and is rejected.
    int agreement = 0;
    for (int i = 0; i < kSide * kSide; ++i)
        agreement += (greys[i] <= threshold) == IsFinderInk(i % kSide - 1, i / kSide - 1) ? 1 : -1;

    // Of 81 samples at most 10 may be wrong: 71 - 10 = 61 passes the limit of 60.75, while 70 - 11
    // = 59 does not.
    CornerCandidate candidate{.recognised = std::abs(agreement) > kMinLikeness * greys.size()};
    const ZVPoint width = toImage(ModuleCenter(kFinderModules, 3)) - toImage(ModuleCenter(0, 3));
    candidate.finder.center = toImage(ZVPoint{kFinderCenter, kFinderCenter});
    candidate.finder.moduleSize = Length(width) / kFinderModules;
    if (candidate.recognised) candidate.finder.threshold = threshold;
    return candidate;
}

}  // namespace

std::optional<GridAnalysis> AnalyzeGrid(const ZVImage& image, const ZVQuad& outline) {
    const Version* version = ProvisionalVersionForDimension(ZVCommon2D::CountModulesAcross(image, outline, 0));
    if (version == nullptr) return std::nullopt;

    std::array<TransformationMatrix, 4> transforms;
    std::array<CornerCandidate, 4> corners;
    for (int k = 0; k < 4; ++k) {
        // Starting the outline at corner k makes that corner the module origin, while the order
        // around the symbol stays the same.
        transforms[k] = quadrilateralToQuadrilateral(
            ModuleSquare(0, version->Dimension()),
            {outline[k], outline[(k + 1) % 4], outline[(k + 2) % 4], outline[(k + 3) % 4]});
        corners[k] = ExamineCorner(image, transforms[k]);
    }

    GridAnalysis analysis{*version};
    for (int k = 0; k < 4; ++k) {
        // Corner k is taken as top-left, the next as top-right and the one before as bottom-left;
        // the opposite corner has no finder.
        const std::array triplet{&corners[k], &corners[(k + 1) % 4], &corners[(k + 3) % 4]};
        GridOrientation orientation{.finders = {triplet[0]->finder, triplet[1]->finder, triplet[2]->finder},
                                    .toImage = transforms[k]};
        int recognised = 0;
        int thresholds = 0;
        for (const CornerCandidate* corner : triplet) {
            recognised += corner->recognised;
            thresholds += corner->recognised ? corner->finder.threshold : 0;
        }
        // Thresholds of 100 and 120 give 110. With no finder recognised the default stays, which
        // also avoids dividing by zero.
        if (recognised > 0) orientation.threshold = thresholds / recognised;
        // Micro QR needs just its own corner, a standard symbol all three. Returning here drops
        // the turns collected so far.
        if (version->IsMicro() ? corners[k].recognised : recognised == 3) return GridAnalysis{*version, {orientation}};
        analysis.orientations.push_back(std::move(orientation));
    }
    return analysis;
}

}  // namespace NSZentrova::qr
