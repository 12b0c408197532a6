/*
 * Takes a symbol from its finders or its boundary to a decoded result. Standard symbols from
 * either source meet in SampleAndDecode, which refines the transform before sampling; Micro
 * symbols are sampled without that refinement. Both end in DecodeSymbol, and where several grids
 * are on offer, the first that decodes is returned.
 */
#include "matrix/qr/qr.h"

#include "matrix/qr/detector/finder_geometry.h"
#include "matrix/qr/detector/grid_analysis.h"
#include "matrix/qr/detector/micro.h"
#include "matrix/qr/detector/sampler.h"

namespace NSZentrova {
namespace {

using namespace qr;

// The fixed middle between ink and paper. Only the format word in DecodeMicroGrid is read at the
// finder's own threshold.
constexpr int kMicroBaseThreshold = 128;

// Refines a first estimate of the transform by the alignment patterns, the outline and the timing patterns. Each
// decoding of the grid is whole; once the deadline has passed, no further one is begun. A symbol located by its
// finders `retries` a grid that fails through the timing points without them.
std::optional<BaseResult> SampleAndDecode(const QRContainer& symbol, TransformationMatrix toImage, Deadline deadline,
                                          bool retries) {
    // A degenerate transform cannot place the alignment patterns. It is tested again below because
    // the transform may have been replaced.
    if (toImage.IsDegenerate()) return std::nullopt;
    const AlignmentGrid alignments = FindAlignPatterns(symbol, toImage);
    // Version 1 has no alignment patterns, and the bound keeps the index from becoming -1.
    const int last = std::max(0, symbol.version->alignmentPatternCount - 1);
    // The corner without a finder is where the first estimate is least certain, so a pattern found
    // there serves as the fourth point of a new transform. The other patterns keep the positions
    // found through the first.
    if (const auto& bottomRight = alignments[last][last])
        toImage = CreateTransformMatrix(symbol, symbol.version->Dimension(), bottomRight->center);
    if (toImage.IsDegenerate()) return std::nullopt;

    const auto decodeThrough = [&](const TransformationMatrix& transform) {
        const auto decode = [&](const std::optional<TimingPoints>& timing) {
            return DecodeSymbol(SampleGrid(symbol, transform, alignments, timing), symbol.threshold, symbol.inverted,
                                symbol.config);
        };
        const auto timing = TrackTimingPatterns(symbol, transform);
        auto result = decode(timing);
        // Without timing points the first grid was already the plain one, and sampling it again
        // would change nothing.
        if (retries && !result && timing && symbol.config.decodingSpeed > 0 && !deadline.Passed())
            result = decode(std::nullopt);
        return result;
    };
    if (deadline.Passed()) return std::nullopt;
    // Best() refers into a temporary, which lives until the end of this statement and so outlasts
    // the call.
    return decodeThrough(OutlineFit(symbol, toImage).Best());
}

std::optional<BaseResult> DecodeStandardGrid(const ZVImage& image, const Config& config, const Version& version,
                                             const GridOrientation& grid, bool inverted, Deadline deadline) {
    // A finder from the grid analysis has one module size, used here for both directions.
    const auto sizesOf = [](const ZVFinder& finder) { return ModuleSizes{finder.moduleSize, finder.moduleSize}; };
    // The container borrows the version and the settings, and lives only for this call. There is
    // no second attempt without timing points: DecodeByBoundary goes on to its next orientation
    // instead.
    return SampleAndDecode({.image = image,
                            .config = config,
                            .finders = grid.finders,
                            .inverted = inverted,
                            .threshold = grid.threshold,
                            .topLeftSizes = sizesOf(grid.finders.topLeft),
                            .topRightSizes = sizesOf(grid.finders.topRight),
                            .bottomLeftSizes = sizesOf(grid.finders.bottomLeft),
                            .moduleSize = grid.finders.topLeft.moduleSize,
                            .version = &version},
                           grid.toImage, deadline, false);
}

// A Micro QR grid is read at once.
std::optional<BaseResult> DecodeMicroGrid(const ZVImage& image, const Config& config, const Version& version,
                                          const GridOrientation& grid, bool inverted, Deadline /*deadline*/) {
    const auto format = SampleAndSelectFormatMicroQR({image, grid.finders.topLeft.threshold, inverted}, grid.toImage);
    // The format word names its own version, which must be the one that the analysis found. The
    // comparison is by address, so `version` has to be the table's entry.
    if (!format || &MicroVersionOfFormat(format->data) != &version) return std::nullopt;
    return DecodeSymbol(SampleGridMicroQR(image, version, grid.toImage), kMicroBaseThreshold, inverted, config);
}

}  // namespace

std::optional<BaseResult> QR::DecodeStandard(const ZVFindersQR& finders) const {
    // A light centre in the top-left finder means light ink on dark paper. Thresholds of 100, 120
    // and 140 give a base of 120.
    QRContainer symbol{
        .image = image_,
        .config = config_,
        .finders = finders,
        .inverted = !finders.topLeft.darkCenter,
        .threshold = (finders.topLeft.threshold + finders.topRight.threshold + finders.bottomLeft.threshold) / 3};
    if (!MeasureModuleSizes(symbol)) return std::nullopt;
    // The order matters: the estimate is given the symbol with its module sizes measured, and the
    // transform needs the dimension that the version gives.
    symbol.version = EstimateVersion(symbol);
    if (symbol.version == nullptr) return std::nullopt;
    return SampleAndDecode(symbol, CreateTransformMatrix(symbol, symbol.version->Dimension(), std::nullopt), deadline_,
                           true);
}

std::optional<BaseResult> QR::DecodeMicro(const ZVFinder& finder) const {
    // Each candidate grid is decoded in turn, and a failure moves on to the next.
    for (const SampledSymbol& grid : DetectMicroFromFinder(image_, finder))
        if (auto result = DecodeSymbol(grid, kMicroBaseThreshold, !finder.darkCenter, config_)) return result;
    return std::nullopt;
}

std::optional<BaseResult> QR::DecodeByBoundary(const Boundary2DResult& boundary) const {
    const auto analysis = AnalyzeGrid(image_, boundary.boundary);
    if (!analysis) return std::nullopt;
    const bool micro = analysis->version.IsMicro();
    // Which kind it is comes out of the analysis, so the setting can be tested only now.
    if (!config_.IsEnabled(micro ? DecoderType::kQRMicro : DecoderType::kQR)) return std::nullopt;
    // The two functions share one signature so that the loop can serve both kinds; this is why the
    // Micro one takes a deadline.
    const auto decode = micro ? DecodeMicroGrid : DecodeStandardGrid;
    for (const GridOrientation& grid : analysis->orientations) {
        // Tested before each orientation, so one that has begun is not cut short here.
        if (deadline_.Passed()) break;
        if (auto result = decode(image_, config_, analysis->version, grid, boundary.inverted, deadline_)) return result;
    }
    return std::nullopt;
}

}  // namespace NSZentrova
