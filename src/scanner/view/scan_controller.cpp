/*
 * Moves the controller between idle, scanning, paused and frozen, keeping camera, decoder, AR
 * manager and overlays in step. Both a start and an unfreeze go through beginScanning, and
 * SetDecoderActive is the one switch for decoding, which frame handling consults before it uses a
 * frame or its results. Changes of settings, view, orientation or frame size lead to
 * applyRegionOfInterest, which writes the region into the decoder configuration.
 */
#include "scanner/view/scan_controller.h"

#include <utility>

namespace NSZentrova::scanner {
namespace {

constexpr int kWarmupFrames = 5;       // exposure and focus are still settling
constexpr auto kUnfreezeTime = 450ms;  // the frozen picture covers the restarting camera for this long

}  // namespace

// Several callbacks call shared_from_this, so the controller must be owned by a shared_ptr before
// any of them runs. `observation_` is the last member and thus destroyed first, while the members
// that its handler uses still exist.
ScanController::ScanController(Size size)
    : size_(size),
      camera_([this](const SampleBuffer& frame) { shared_from_this()->cameraFrameReceivedWithSampleBuffer(frame); },
              [this] { applyRegionOfInterest(); }),
      controls_(camera_, [this] { stopScanning(); }),
      taps_([this](Point point) { shared_from_this()->barcodeSingleTapGesture(point); },
            [this] { doubleTapGesture(); }),
      resultHandler_([this](FrameReport report) { shared_from_this()->handleFrameResults(std::move(report)); }),
      observation_(Application::observe([this](Application::Event event) { OnApplicationEvent(event); })) {}

void ScanController::SetSettings(std::shared_ptr<ZentrovaConfig> settings) {
    const auto previous = std::exchange(settings_, std::move(settings));
    // The old settings are released only if this controller is still their delegate; another one
    // may have taken them over. Setting the same object again skips this.
    if (previous && previous != settings_ && previous->configChangeDelegate().lock().get() == this) {
        previous->setConfigChangeDelegate({});
        previous->arConfig()->setConfigChangeDelegate({});
    }
    if (!settings_) return;
    settings_->setConfigChangeDelegate(weak_from_this());
    settings_->arConfig()->setConfigChangeDelegate(weak_from_this());
    didChangeCameraResolutionWithResolution(settings_->zentrovaResolution());
    // Setting the same object again must not reset the AR manager.
    if (previous != settings_) didChangeARSetting();
}

void ScanController::SetPerformanceDelegate(const std::weak_ptr<ZentrovaPerformanceDelegate>& delegate) {
    if (stats_)
        stats_->setDelegate(delegate);
    else
        stats_.emplace(delegate);
}

bool ScanController::ArIsOn() const {
    // Closing on the first result overrides AR, just as handleFrameResults tests it first.
    return settings_ && settings_->arConfig()->arMode() != ZentrovaARMode::off &&
           !settings_->closeSessionOnResultEnabled();
}

void ScanController::StartAR() {
    // Once made, the manager stays even when AR is turned off, so other methods test both ArIsOn()
    // and `arManager_`.
    if (!arManager_) arManager_.emplace(locationsView_, *this);
    arManager_->UseSettings(settings_);
    arManager_->unpauseScanning();
    arManager_->startOverlayTimer();
}

std::optional<Error> ScanController::startScanning(std::weak_ptr<ZentrovaResultDelegate> delegate) {
    if (!settings_) return nsError(ZentrovaError::configNotSet);
    resultDelegate_ = std::move(delegate);
    beginScanning(kWarmupFrames);
    return std::nullopt;
}

void ScanController::beginScanning(int warmupFrames) {
    resultHandler_.resetOCRBalance();
    // The exchange lets only the first start post the removal; another start during the wait does
    // not put it off.
    if (frozenImage_ && !std::exchange(isUnfreezing_, true))
        pendingUnfreeze_.PostAfter(kUnfreezeTime, [this] { RemoveFrozenImage(); });
    if (arManager_) arManager_->Unfreeze();
    if (ArIsOn()) StartAR();

    camera_.startCamera();
    // The camera may not know its frame size yet, in which case this does nothing and the first
    // frame applies the region.
    applyRegionOfInterest();
    // With 5, the first five frames are only counted down and the sixth is decoded; an unfreeze
    // passes 0 and decodes from the first.
    remainingWarmupFrames_ = warmupFrames;
    SetDecoderActive(true);
}

void ScanController::SetDecoderActive(bool active) {
    decoderActive_ = active;
    roiView_.setDecoderActive(active);
    // Made here if no performance delegate was set, since frame handling uses `stats_` unchecked.
    if (!stats_) stats_.emplace();
    if (active)
        stats_->startTracking();
    else
        stats_->stopTracking();
}

void ScanController::stopScanning() {
    const auto self = shared_from_this();
    // Deferred results must go out before the manager is stopped below. The delegate may drop the
    // view meanwhile, hence `self`.
    if (ArIsOn() && arManager_) arManager_->emitDeferredResults();
    stopWithoutEmit();
    resultHandler_.resetOCRBalance();
}

void ScanController::stopWithoutEmit() {
    camera_.stopCamera();
    camera_.ResetForNextStart();
    SetDecoderActive(false);
    // Lets the next session report the same symbols at once. A pause leaves this memory alone.
    duplicates_.Clear();
    if (arManager_) arManager_->Stop();
    noActiveDecodersOverlay_.Hide();
    locationsView_.Clear();
    lastImageBuffer_.reset();
    // Comes after decoding is switched off, so that removing the picture does not refresh the AR
    // overlay.
    RemoveFrozenImage();
}

void ScanController::pauseScanning() {
    // Going on would remove the frozen picture.
    if (arManager_ && arManager_->isScanningFrozen()) return;
    SetDecoderActive(false);
    if (arManager_) arManager_->Pause();
    locationsView_.Clear();
    RemoveFrozenImage();
}

void ScanController::freezeScanning() {
    if (!ArIsOn() || settings_->arConfig()->arMode() == ZentrovaARMode::passive || frozenImage_ || !lastImageBuffer_)
        return;
    frozenImage_ = UprightFrame(*lastImageBuffer_, Application::interfaceOrientation());
    // With no previous buffer, the first frame after the restart applies the region again,
    // whatever its size.
    lastImageBuffer_.reset();
    camera_.stopCamera();
    camera_.KeepZoomForNextStart();
    SetDecoderActive(false);
    noActiveDecodersOverlay_.Hide();
    locationsView_.Clear();
    if (arManager_) arManager_->Freeze();
}

void ScanController::unfreezeScanning() {
    if (ArIsOn() && frozenImage_ && !isUnfreezing_) beginScanning(0);
}

void ScanController::RemoveFrozenImage() {
    // A stop or pause can get here before the posted removal, which must not take away the picture
    // of a later freeze.
    pendingUnfreeze_.Renew();
    frozenImage_.reset();
    // The exchange stands first so that the flag is cleared in every case. The rest is only for an
    // unfreeze that ended with decoding on.
    if (!std::exchange(isUnfreezing_, false) || !decoderActive_ || !arManager_) return;
    // The outlines of the frozen picture go with it.
    locationsView_.Clear();
    arManager_->refreshOverlay();
}

void ScanController::selectVisibleBarcodes() {
    const auto self = shared_from_this();
    if (arManager_) arManager_->selectVisibleBarcodes();
}

void ScanController::applyRegionOfInterest() {
    const auto config = settings_ ? settings_->decoderConfig() : nullptr;
    const auto frameSize = camera_.FrameSize();
    if (!config || !frameSize || size_.isEmpty()) return;
    const FrameGeometry geometry{*frameSize, size_, Application::interfaceOrientation()};
    // The settings give the region relative to the view, while the decoder needs it relative to
    // the unrotated frame.
    const Rect region = geometry.RegionInImage(settings_->getRegionOfInterest().standardized());
    config->setRegionOfInterestWithLeft(region.x, region.y, region.width, region.height);
}

void ScanController::didChangeCameraResolutionWithResolution(ZentrovaResolution resolution) {
    camera_.applyCameraResolution(resolution);
    applyRegionOfInterest();
}

void ScanController::didChangeARSetting() {
    if (arManager_) arManager_->Reset();
    if (!decoderActive_) return;
    if (ArIsOn())
        StartAR();
    else if (arManager_)
        arManager_->StopOverlayTimer();
}

void ScanController::OnApplicationEvent(Application::Event event) {
    if (event == Application::Event::kDidChangeOrientation) {
        applyRegionOfInterest();
    } else if (event == Application::Event::kDidEnterBackground) {
        // `decoderActive_` stays as it is in the background, which is how the return to the
        // foreground knows whether to resume.
        if (stats_) stats_->stopTracking();
        if (arManager_) arManager_->StopOverlayTimer();
    } else if (event == Application::Event::kWillEnterForeground && decoderActive_) {
        if (ArIsOn() && arManager_) arManager_->startOverlayTimer();
        if (stats_ && stats_->HasDelegate()) stats_->startTracking();
    }
}

}  // namespace NSZentrova::scanner
