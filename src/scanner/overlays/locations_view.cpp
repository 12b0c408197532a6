/*
 * Keeps the outlines drawn over the preview in two forms: one flash for a whole set of results,
 * and separate layers found again by the identity of their result. The flash is painted first, so
 * tracked layers lie over it. Faded layers are removed by delayed tasks bound to `fades_`, which
 * has to be renewed whenever the layers are dropped at once.
 */
#include "scanner/overlays/locations_view.h"

#include <algorithm>

#include "scanner/images/result_images.h"

namespace NSZentrova::scanner {
namespace {

constexpr double kFillAlpha = 0.05;
constexpr auto kFadeDuration = 350ms;
constexpr double kLastOpacityOfFlash = 0.18;

}  // namespace

Shape LocationShape(const Quad& corners, const Color& color, double lineWidth) {
    return {
        .contours = {ToContour(corners)}, .fill = color.withAlpha(kFillAlpha), .stroke = color, .lineWidth = lineWidth};
}

void ZentrovaLocationsView::drawLocations(const Results& results, const ZentrovaConfig& settings,
                                          const FrameGeometry& geometry) {
    // Clearing comes before the check, so switching locations off also removes what was shown
    // before. Tracked layers go too.
    Clear();
    if (!settings.locationInPreviewEnabled()) return;
    flash_ = {.opacity = 0, .animation = OpacityAnimation{.to = kLastOpacityOfFlash, .duration = kFadeDuration}};
    for (const ZVDecoderResult& result : results)
        for (const Quad& outline : OutlinesOf(result))
            flash_.elements.emplace_back(LocationShape(geometry.ToContainer(outline), settings.locationLineColor(),
                                                       settings.locationLineWidth()));
}

void ZentrovaLocationsView::Track(const std::string& id, Layer layer) {
    const auto known = std::ranges::find(tracked_, id, &TrackedLayer::id);
    if (known == tracked_.end())
        tracked_.push_back({id, std::move(layer)});
    else
        known->layer.elements = std::move(layer.elements);
}

void ZentrovaLocationsView::FadeOutAllBut(const std::set<std::string>& ids) {
    for (TrackedLayer& tracked : tracked_) {
        // An animation marks a fade that is already running. Starting it again on each call would
        // keep restarting it and post further removals.
        if (ids.contains(tracked.id) || tracked.layer.animation) continue;
        tracked.layer.opacity = 0;
        tracked.layer.animation = OpacityAnimation{.to = 0, .duration = kFadeDuration};
        // The task looks the layer up by id because the vector may have changed by the time it
        // runs, which would leave an index or a reference stale.
        fades_.PostAfter(kFadeDuration, [this, id = tracked.id] {
            std::erase_if(tracked_, [&](const TrackedLayer& faded) { return faded.id == id; });
        });
    }
}

void ZentrovaLocationsView::Clear() {
    flash_ = {};
    tracked_.clear();
    // A removal still pending from before could otherwise erase a new layer with the same id.
    fades_.Renew();
}

void ZentrovaLocationsView::Draw(Canvas& canvas) const {
    canvas.Draw(flash_);
    for (const TrackedLayer& tracked : tracked_) canvas.Draw(tracked.layer);
}

}  // namespace NSZentrova::scanner
