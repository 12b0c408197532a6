/*
 * Drives a scanner view while the test plays camera, access prompt and clock, and reads the
 * outcome from the device's controls, the rendered picture or standard output. Starts, answers and
 * frames are finished on the main loop, so a test runs it before it checks whether a camera runs
 * or what was read. The last tests leave the view out and call the frame handler, the OCR balance
 * and the geometry directly.
 */
#include <fstream>
#include <thread>

#include "scanner/camera/result_handler.h"
#include "scanner/fixture.h"

namespace NSZentrova::scanner {
namespace {

class Camera : public ScannerTest {
protected:
    void Use(CaptureDevice::Capabilities capabilities) {
        camera = std::make_shared<CaptureDevice>(std::move(capabilities));
        Cameras::setAvailable({camera});
    }

    void AskForAccess() {
        Cameras::setAccessPrompt([this](auto answer) { answer_ = std::move(answer); });
    }

    // Answers from another thread, then runs the main loop so that what the answer set off is done
    // on return. The prompt must have come up first: calling an empty std::function throws, and an
    // exception that leaves a thread ends the process.
    void Answer(bool granted) {
        std::thread(answer_, granted).join();
        MainLoop::runUntilIdle();
    }

private:
    std::function<void(bool)> answer_;
};

TEST_F(Camera, StartsOnlyOnceAccessIsGranted) {
    AskForAccess();
    float maxZoom = 0;
    view->getMaxZoomFactor([&](float zoom) { maxZoom = zoom; });
    view->startCamera();
    MainLoop::runUntilIdle();
    EXPECT_FALSE(camera->isRunning());
    Answer(true);
    EXPECT_TRUE(camera->isRunning());
    EXPECT_EQ(maxZoom, 12);
}

TEST_F(Camera, SaysSoWhenAccessIsRefusedOrThereIsNoDevice) {
    AskForAccess();
    view->startCamera();
    EXPECT_EQ(OutputOf([&] { Answer(false); }),
              "ZentrovaCameraManager: Failed to start camera, permission was rejected\n");
    EXPECT_FALSE(camera->isRunning());

    Cameras::setAccessPrompt({});
    EXPECT_EQ(OutputOf([&] { view->setCamera(ZentrovaCameraPosition::front); }),
              "ZentrovaCameraManager: Failed to initialize device\n");
}

TEST_F(Camera, StaysOffWhenStoppedDuringThePromptOrTheStart) {
    AskForAccess();
    view->startCamera();
    view->stopScanning();
    Answer(true);
    EXPECT_FALSE(camera->isRunning());

    view->startCamera();
    view->stopScanning();
    MainLoop::runUntilIdle();
    EXPECT_FALSE(camera->isRunning());
}

TEST_F(Camera, ZoomIsRelativeToTheWideAngleLensAndClampedAtTheStart) {
    // Stays first in the list, so the checks below hold only if the view prefers the triple camera
    // to the first one.
    const auto plain = camera;
    Use({.type = CaptureDevice::Type::kTriple, .switchOverZoomFactors = {2, 6}, .maxZoomFactor = 100});
    Cameras::setAvailable({plain, camera});
    view->setZoomFactor(50);
    EXPECT_EQ(view->getCurrentZoomFactor(), 50);
    view->startCamera();
    EXPECT_EQ(view->getCurrentZoomFactor(), 18);
    view->setZoomFactor(0.5);
    // The view's 1 is the device's first switch-over factor, 2. Unclamped, 0.5 would give 0.5 x 2
    // = 1; it is raised to 1 first, which gives 2.
    EXPECT_EQ(camera->controls().zoomFactor, 2);
}

TEST_F(Camera, PinchingZoomsOnFromWhereItWasAndCropsTheFrame) {
    const auto pinch = [&](double scale) {
        view->pinch(View::PinchPhase::kBegan, 1);
        view->pinch(View::PinchPhase::kChanged, scale);
    };
    Start();
    pinch(4);
    settings->setPinchToZoomEnabled(true);
    pinch(1.25);
    pinch(1.2);
    // The pinch by 4 came too early to count, and 1.25 x 1.2 = 1.5. The symbol lies (40, 20) from
    // the centre (320, 180), which becomes (60, 30), hence (380, 210). Were each pinch to start
    // from 1, it would be at (368, 204), beyond the matcher's 8 pixels.
    Show({{"L1", {360, 200}}});
    EXPECT_THAT(BoundsOf(kRed, view->render()), IsCenteredNear(Point{380, 210}));
}

TEST_F(Camera, SwitchingToTheFrontKeepsTheZoomAndLosesTheFlash) {
    const auto front =
        std::make_shared<CaptureDevice>(CaptureDevice::Capabilities{.position = ZentrovaCameraPosition::front});
    Cameras::setAvailable({front, camera});
    view->setFlash(true);
    Start();
    view->setZoomFactor(2);
    EXPECT_TRUE(camera->controls().torch);

    view->setCamera(ZentrovaCameraPosition::front);
    MainLoop::runUntilIdle();
    EXPECT_TRUE(front->isRunning());
    EXPECT_EQ(front->controls().zoomFactor, 2);
    EXPECT_FALSE(camera->isRunning() || camera->controls().torch);
    view->isFlashAvailable([](bool available) { EXPECT_FALSE(available); });
}

TEST_F(Camera, FlashesOnlyWithATorch) {
    Use({.torch = false});
    EXPECT_EQ(OutputOf([&] { Start(); }), "");
    EXPECT_EQ(OutputOf([&] { view->setFlash(true); }),
              "ZentrovaCameraManager: Torch not available on current camera.\n");
    EXPECT_FALSE(camera->controls().torch);
    view->isFlashAvailable([](bool available) { EXPECT_FALSE(available); });

    const std::string path = testing::TempDir() + "grey.y4m";
    // One grey frame of 16 x 8 = 128 bytes. The stream is a temporary, so the file is complete and
    // closed after this statement, before it is opened below.
    std::ofstream(path, std::ios::binary) << "YUV4MPEG2 W16 H8 F25:1 Cmono\nFRAME\n" << std::string(16 * 8, '\x80');
    const auto video = CaptureDevice::open(path);
    ASSERT_TRUE(video);
    EXPECT_FALSE(video->capabilities().torch);
}

TEST_F(Camera, ExposureSetBeforeTheStartCyclesWithinTheDevicesRange) {
    Use({.exposureBiasRange = 4});
    view->setDynamicExposure(10);
    view->setCentricFocusAndExposure(true);
    view->startCamera();
    std::vector<double> biases;
    // The manual clock makes six seconds pass at once. A round takes four of them, and intensity
    // 10 gets no further than the device's range of 4.
    for (int second = 0; second < 6; ++second) {
        MainLoop::advance(1s);
        biases.push_back(camera->controls().exposureBias);
    }
    EXPECT_THAT(biases, ElementsAre(0, -4, 0, 4, 0, -4));
    EXPECT_EQ(camera->controls().pointOfInterest, (Point{0.5, 0.5}));
    EXPECT_THAT(OutputOf([&] { view->setDynamicExposure(11); }), HasSubstr("Invalid dynamic exposure intensity: 11."));
    view->stopScanning();
    EXPECT_EQ(camera->controls().exposureBias, 0);
}

TEST_F(Camera, FallsBackToAResolutionThatTheDeviceOffers) {
    struct Device : CaptureDevice {
        Device() : CaptureDevice({.presets = {ZentrovaResolution::FHD, ZentrovaResolution::HD}}) {}
        bool startStreaming(Size size) override {
            widths.push_back(size.width);
            return true;
        }
        std::vector<double> widths;
    };
    const auto device = std::make_shared<Device>();
    Cameras::setAvailable({device});
    view->startCamera();
    MainLoop::runUntilIdle();
    settings->setZentrovaResolution(ZentrovaResolution::UHD);
    // The new resolution reaches the camera on the main loop, so the message falls within this
    // call.
    EXPECT_EQ(OutputOf(MainLoop::runUntilIdle), "Ultra HD (4K) is not supported, falling back to Full HD\n");
    EXPECT_THAT(device->widths, ElementsAre(1280, 1920));
}

TEST_F(Camera, ASlowMainThreadGetsOnlyTheNewestFrame) {
    // Otherwise a result from the first frame could end the session and hide that both were read.
    settings->setCloseSessionOnResultEnabled(false);
    Start();
    camera->deliverFrame(FrameWith({kLeft}));
    camera->deliverFrame(FrameWith({kRight}));
    MainLoop::runUntilIdle();
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("R2")));
}

TEST_F(Camera, ButtonsStandInAColumnAndWork) {
    Use({.maxZoomFactor = 2});
    bool closed = false;
    view->setSafeAreaInsets({.top = 10, .left = 100});  // side insets do not count in landscape
    // x is pulled back to 640 - 37 = 603 and y down to the top inset of 10.
    view->configureCloseButtonWithVisible(true, {.position = Point{5000, 0}, .backgroundColor = {1, 0, 0}}, {},
                                          [&] { closed = true; });
    view->configureFlashButtonWithVisible(true, {.backgroundColor = {0, 1, 0}});
    view->configureZoomButtonWithVisible(true);
    EXPECT_EQ(BoundsOf(kRed, view->render()), Rect{});
    Start();
    EXPECT_EQ(BoundsOf(kRed, view->render()), (Rect{603, 10, 37, 37}));
    EXPECT_EQ(BoundsOf(kGreen, view->render()), (Rect{12, 55, 37, 37}));

    view->tap({30, 70});
    EXPECT_TRUE(camera->controls().torch);
    for (const float expected : {2, 1}) {
        view->tap({30, 115});
        EXPECT_EQ(view->getCurrentZoomFactor(), expected);
    }
    view->tap({620, 30});
    MainLoop::runUntilIdle();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(camera->isRunning());
}

TEST(ResultHandler, AnswersAFrameThatItCannotUseWithAnEmptyReport) {
    std::vector<FrameReport> reports;
    ZentrovaResultHandler handler([&](FrameReport report) { reports.push_back(std::move(report)); });
    const auto settings = ZentrovaConfig::initWithDefaultDecoderConfig();
    const PixelBuffer grey = PixelBuffer::fromBitmap(FrameWith({}));
    ASSERT_EQ(grey.format, ZentrovaCore::PixelFormat::kGrey);
    // Only the format changes; the data stays one byte per pixel, less than either format needs.
    PixelBuffer fullRange = grey;
    fullRange.format = ZentrovaCore::PixelFormat::kBiPlanarFullRange;
    PixelBuffer bgra = grey;
    bgra.format = ZentrovaCore::PixelFormat::kBgra;

    handler.processFrame({grey}, settings, {640, 360});
    handler.processFrame({fullRange}, settings, {640, 360});
    handler.processFrame({}, settings, {640, 360});
    handler.processFrame({bgra}, std::make_shared<ZentrovaConfig>(), {640, 360});
    MainLoop::runUntilIdle();
    ASSERT_THAT(reports, SizeIs(4));
    for (const FrameReport& report : reports) {
        EXPECT_FALSE(report.decoded);
        EXPECT_THAT(report.results, IsEmpty());
        EXPECT_TRUE(report.geometry.imageSize.isEmpty() && report.geometry.containerSize.isEmpty());
        EXPECT_FALSE(report.originalImage || report.scaledImage || report.imageWithLocations);
    }
}

TEST(OcrBalance, OneThreadSharesItsTimeEvenly) {
    OcrBalance balance;
    std::string turns;
    for (int frame = 0; frame < 6; ++frame) {
        const auto turn = balance.NextTurn(1);
        turns += turn.ocrOn ? 'T' : 'b';
        // One text turn of 300 ms is made up by three barcode turns of 100 ms. Ties, at 0:0 and
        // 300:300, go to text; at 600:300 barcodes are next.
        balance.Finish(turn, turn.ocrOn ? 300ms : 100ms);
    }
    EXPECT_EQ(turns, "TbbbTb");
}

TEST(OcrBalance, SeveralThreadsReadTextOneAtATime) {
    OcrBalance balance;
    const auto text = balance.NextTurn(2);
    EXPECT_TRUE(text.ocrOn);
    // Finishing a barcode turn changes nothing while the text turn is open.
    balance.Finish(balance.NextTurn(2), 1ms);
    EXPECT_FALSE(balance.NextTurn(2).ocrOn);
    balance.Finish(text, {});
    EXPECT_TRUE(balance.NextTurn(2).ocrOn);
}

TEST(FrameGeometry, MapsBetweenACroppingViewAndTheImage) {
    using enum InterfaceOrientation;
    // Upright, the image is 1080 x 1920 and fills the view at 844 / 1920. That makes it 474.75
    // wide, with 42.375 cut off each side. Its origin lands top right, at 474.75 - 42.375 =
    // 432.375, outside the view.
    const Quad mapped = FrameGeometry{{1920, 1080}, {390, 844}, kPortrait}.ToContainer({{{960, 540}, {0, 0}}});
    EXPECT_LT((mapped[0] - Point{195, 422}).length() + (mapped[1] - Point{432.375, 0}).length(), 1e-9);

    const std::tuple<InterfaceOrientation, Size, Rect> cases[] = {
        {kLandscapeRight, {300, 100}, {20, 20, 22.5, 40}},
        {kLandscapeLeft, {300, 100}, {57.5, 40, 22.5, 40}},
        {kPortrait, {100, 400}, {20, 60, 40, 30}},
        {kPortraitUpsideDown, {100, 400}, {40, 10, 40, 30}},
    };
    for (const auto& [orientation, viewSize, expected] : cases) {
        // At scale 0.5 the image is 400 x 100 in the first view, with 50 cut off each side. The
        // region's 30 to 120 across the view is 80 to 170 of 400, so it starts at 20 % and is 22.5
        // % wide. Turned by 180 degrees it starts at 100 - 42.5 = 57.5. The upright views cut
        // nothing and swap x and y.
        const Rect region = FrameGeometry{{800, 200}, viewSize, orientation}.RegionInImage({10, 20, 30, 40});
        for (const int i : {0, 2})
            EXPECT_LT((region.corners()[i] - expected.corners()[i]).length(), 1e-9) << static_cast<int>(orientation);
    }
}

}  // namespace
}  // namespace NSZentrova::scanner
