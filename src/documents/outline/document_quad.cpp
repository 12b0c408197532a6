/*
 * Refines a rough box into the corners of a card. The surroundings of the box are cropped and
 * scaled to a working picture, whose sharpness may end the search early; then blur, edges, line
 * segments and the choice of four sides follow in turn. Everything after the scaling works in the
 * picture's pixels, and the corners are mapped back at the end. The sharpness must be measured
 * before the blur, which overwrites the picture.
 */
#include "documents/outline/document_quad.h"

#include "documents/outline/canny.h"
#include "documents/outline/card_quad.h"
#include "documents/outline/sharpness.h"
#include "foundation/geometry.h"
#include "imaging/filters.h"
#include "imaging/kernels/kernels.h"

namespace NSZentrova::DocumentDetection {
namespace {

// The next multiple of `step`, and at least one step.
int RoundUp(int value, int step) { return (std::max(value, 1) - 1) / step * step + step; }

// The box's whole pixels grown about their centre.
ZVRectInt SurroundingsOf(const ZVQuad& roughBox, const ZVImage& grey) {
    constexpr float kGrowth = 1.5f;
    const ZVRect bounds = ZVPointsToRectangle(roughBox);
    const ZVPointInt first = Truncate(bounds.Min());
    const ZVPointInt last = Truncate(bounds.Max());
    // The last pixel is included, hence the + 1: bounds from 10 to 19 make a width of 10.
    return ClipToImage(ZVExpandRectInclusive({first.x, first.y, last.x - first.x + 1, last.y - first.y + 1}, kGrowth),
                       grey);
}

// The size at which the thresholds of this search hold.
ZVPointInt WorkingSize(ZVRectInt area) {
    constexpr int kLongSide = 500;
    constexpr int kWidthStep = 48;
    // An area of 600 by 400 gives 500, rounded up to 528. The height follows from the rounded
    // width, 400 * 528 / 600 = 352, so one scale serves both axes.
    const int width = RoundUp(kLongSide * area.width / std::max(area.width, area.height), kWidthStep);
    return {width, Truncate(area.height * (static_cast<float>(width) / area.width))};
}

// No document, and its working image could be huge or empty.
bool IsSliver(ZVRectInt area) {
    // Must be tested before WorkingSize. An area 10 wide and 1000 high would get a width of 48 and
    // a height of 4800, and one of 2000 by 1 a height of 0.
    constexpr int kSliverAspect = 16;
    return ZVPositiveDeviation(area.width, area.height) > kSliverAspect;
}

ZVImage WorkingPicture(const ZVImage& grey, ZVRectInt area) {
    const ZVPointInt size = WorkingSize(area);
    ZVImage picture(size.x, size.y);
    ZVImageProcessing_SW::ScaleImage(ZVGetCroppedImage(grey, area), picture);
    return picture;
}

float QualityOfMiddle(const ZVImage& picture) {
    constexpr int kSideStep = 32;
    constexpr float kQualityPerSharpness = 0.001f;
    // About half of each side, rounded up to a multiple of 32: a picture of 528 by 352 gives 288
    // by 192, starting at (120, 80). The crop still fits the flattest picture that IsSliver lets
    // through, which is about 33 pixels high.
    const int width = RoundUp(picture.width / 2, kSideStep);
    const int height = RoundUp(picture.height / 2, kSideStep);
    const ZVRectInt middle{(picture.width - width) / 2, (picture.height - height) / 2, width, height};
    ZVImage angles;
    ZVImage magnitudes;
    ZVImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages(ZVGetCroppedImage(picture, middle), angles, magnitudes);
    return TenengradTrimmedTopFastC(magnitudes, angles) * kQualityPerSharpness;
}

std::optional<ZVQuad> FindCard(ZVImage picture, float referenceDegrees, Deadline deadline) {
    constexpr float kBlurSigma = 3;
    constexpr float kBlurCutoff = 0.01f;
    constexpr int kWeakEdge = 20;
    constexpr int kStrongEdge = 60;
    constexpr HoughSteps kSteps{.rho = 1, .theta = 0.017453292f};
    constexpr int kMinimumVotes = 60;
    // The line search and the choice of sides share these directions, so the lines found are those
    // that can be sorted into sides.
    const SideDirections directions{.reference = referenceDegrees, .tolerance = 15};
    // Scaled with the picture: a width of 528 asks for segments of at least 88 pixels and bridges
    // up to 52 missing steps.
    const SegmentLimits limits{.minLineLength = picture.width / 6, .maxLineGap = picture.width / 10};

    ZVImageProcessing_SW::ApplyGausToImage(picture, picture, kBlurSigma, kBlurCutoff);
    // The deadline is looked at between stages, so a stage that has begun runs to its end.
    if (deadline.Passed()) return std::nullopt;
    const ZVImage edges = ZVCanny::process(picture, kWeakEdge, kStrongEdge);
    if (deadline.Passed()) return std::nullopt;
    const auto segments = ZVHoughLinesP(edges, kSteps, kMinimumVotes, limits, directions);
    if (deadline.Passed()) return std::nullopt;
    return constructDocumentQuadAngled(segments, edges, directions);
}

}  // namespace

DocumentOutline ZVDetectDocumentQuad(const ZVImage& grey, const ZVQuad& roughBox, float minimumQuality,
                                     Deadline deadline) {
    // Starting from the minimum makes a negative one pass the comparison below without any
    // measurement.
    DocumentOutline outline{.quality = minimumQuality};
    const ZVRectInt area = SurroundingsOf(roughBox, grey);
    if (IsSliver(area)) return outline;

    ZVImage picture = WorkingPicture(grey, area);
    if (minimumQuality >= 0) outline.quality = QualityOfMiddle(picture);
    if (outline.quality < minimumQuality || deadline.Passed()) return outline;

    // Taken before the picture is moved into FindCard. For an area 1056 wide and a picture 528
    // wide the scale is 2, so a corner at (100, 50) in an area that starts at (30, 40) maps to
    // (230, 140).
    const float scale = static_cast<float>(area.width) / picture.width;
    const auto card = FindCard(std::move(picture), AngleOf(roughBox[1] - roughBox[0]) / kRadiansPerDegree, deadline);
    if (!card) return outline;
    outline.corners = *card * scale + ToPoint({area.x, area.y});
    for (ZVPoint& corner : *outline.corners) corner.valid = true;  // found, not guessed
    return outline;
}

std::optional<float> DocumentSharpness(const ZVImage& grey, const ZVQuad& roughBox) {
    const ZVRectInt area = SurroundingsOf(roughBox, grey);
    if (IsSliver(area)) return std::nullopt;
    return QualityOfMiddle(WorkingPicture(grey, area));
}

}  // namespace NSZentrova::DocumentDetection
