// The part of ScanController that takes frames in and hands results to the application.
#include <utility>

#include "scanner/beep_player.h"
#include "scanner/images/result_images.h"
#include "scanner/view/scan_controller.h"

namespace NSZentrova::scanner {

void ScanController::cameraFrameReceivedWithSampleBuffer(const SampleBuffer& sampleBuffer) {
    if (const auto delegate = framesDelegate_.lock()) delegate->cameraFrameReceivedWithSampleBuffer(sampleBuffer);
    if (!camera_.cameraActive() || !sampleBuffer.imageBuffer) return;  // the delegate may have stopped the view

    // A device need not deliver the size that it was asked for.
    const auto previous = std::exchange(lastImageBuffer_, sampleBuffer.imageBuffer);
    if (!previous || previous->size() != lastImageBuffer_->size()) applyRegionOfInterest();

    if (!decoderActive_ || !settings_) return;
    noActiveDecodersOverlay_.updateVisibility(*settings_);
    stats_->recordFrame();
    if (remainingWarmupFrames_ > 0)
        --remainingWarmupFrames_;
    else
        resultHandler_.processFrame(sampleBuffer, settings_, size_);
}

void ScanController::handleFrameResults(FrameReport frame) {
    if (frame.decoded) stats_->recordDecode();
    // Frames that were under way when decoding ended come to nothing.
    if (!settings_ || !decoderActive_ || frame.results.empty()) return;

    if (settings_->closeSessionOnResultEnabled()) {
        SignalSuccess(*settings_);
        locationsView_.drawLocations(frame.results, *settings_, frame.geometry);
        SetDecoderActive(false);
        deliverResults(std::move(frame));
    } else if (ArIsOn() && arManager_) {
        arManager_->processNewResults(frame);
    } else {
        // The locations are drawn after the application has had the results, whatever it did with the view then.
        const bool anyNew = duplicates_.AnyNew(frame.results, settings_->thresholdBetweenDuplicatesScans());
        const Results results = frame.results;
        const FrameGeometry geometry = frame.geometry;
        if (anyNew) {
            SignalSuccess(*settings_);
            deliverResults(std::move(frame));
        }
        if (settings_ && (anyNew || settings_->showDuplicatesLocations()))
            locationsView_.drawLocations(results, *settings_, geometry);
    }
}

void ScanController::deliverResults(FrameReport frame) {
    Emission emission{.results = std::move(frame.results)};
    if (settings_->imageResultEnabled()) emission.image = frame.imageWithLocations;
    if (settings_->barcodeThumbnailOnResult() && frame.originalImage) {
        emission.thumbnails =
            attachResultImages(emission.results, {*frame.originalImage, frame.scaledImage, frame.geometry});
        for (ZVDecoderResult& result : emission.results)
            if (IsDocument(result)) result.setImages(std::vector<ZentrovaCore::ZVImageDescriptor>{});
    }
    Emit(emission);
}

void ScanController::captureImage() {
    if (!camera_.cameraActive() || !lastImageBuffer_) return;
    const auto self = shared_from_this();
    const FrameGeometry geometry{lastImageBuffer_->size(), size_, Application::interfaceOrientation()};
    if (auto image = geometry.ViewCrop(UprightFrame(*lastImageBuffer_, geometry.orientation)))
        Emit({.image = std::move(image)});
}

void ScanController::Emit(const Emission& emission) const {
    if (const auto delegate = resultDelegate_.lock())
        delegate->scanningFinished(emission.results, emission.thumbnails, emission.image);
}

}  // namespace NSZentrova::scanner
