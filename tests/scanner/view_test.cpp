/*
 * Feeds drawn camera frames to a scanner view and checks what its delegate is told, what it draws
 * and when it stays silent. Frames go in through Show, or through the camera directly when a test
 * needs one still under way; MainLoop::advance moves time on. Reports gather in the fixture's
 * recorder, and the overlay is judged by the bounds of its red and green pixels in a rendered
 * picture. Duplicate handling, pausing, rotation, lifetime, threads and memory are each tested
 * through this same path.
 */
#include <malloc.h>

#include <thread>

#include "scanner/fixture.h"
#include "scanner/view/duplicate_filter.h"

namespace NSZentrova::scanner {
namespace {

using ScannerView = ScannerTest;

struct FrameCounter : ZentrovaPreviewFramesDelegate, ZentrovaPerformanceDelegate {
    void cameraFrameReceivedWithSampleBuffer(const SampleBuffer& /*sampleBuffer*/) override { ++frames; }
    void performanceReceivedWithFps(float fps, float dps) override { rates.emplace_back(fps, dps); }

    int frames = 0;
    std::vector<std::pair<float, float>> rates;
};

TEST_F(ScannerView, CannotStartWithoutSettings) {
    view->setConfig(nullptr);
    EXPECT_EQ(view->startScanning(recorder), (Error{"Zentrova", 7, "Config not set"}));
    MainLoop::runUntilIdle();
    EXPECT_FALSE(camera->isRunning());
}

TEST_F(ScannerView, ASingleScanWarmsUpReportsOnceAndLeavesTheCameraOn) {
    int vibrations = 0;
    Application::setVibrator([&] { ++vibrations; });
    settings->setVibrateOnSuccessEnabled(true);
    const auto counter = std::make_shared<FrameCounter>();
    view->setPreviewFramesDelegate(counter);

    ASSERT_FALSE(view->startScanning(recorder));
    // The first five frames are not reported even though they hold a readable symbol. The sixth
    // gives the result and closes the session, so the seventh, with another symbol, is counted by
    // the frames delegate but not reported.
    Show(FrameWith({kLeft}), 5);
    EXPECT_THAT(recorder->calls, IsEmpty());
    Show({kLeft});
    Show({kRight});

    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1")));
    EXPECT_EQ(counter->frames, 7);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(vibrations, 1);
    EXPECT_TRUE(camera->isRunning());

    EXPECT_THAT(BoundsOf(kRed, view->render()), IsCenteredNear(kLeft.center));
    // The outline of the result is still drawn right after the scan and has gone 350 ms later.
    MainLoop::advance(350ms);
    EXPECT_EQ(BoundsOf(kRed, view->render()), Rect{});
}

TEST_F(ScannerView, ResultImagesAreUprightInEveryOrientation) {
    using enum InterfaceOrientation;
    settings->setImageResultEnabled(true);
    settings->setLocationInImageResultEnabled(true);
    // The frame is 640 by 360 with L1 at (160, 100), and each expected centre is that point turned
    // with the frame. A half turn gives (640 - 160, 360 - 100) = (480, 260), and a clockwise
    // quarter turn for portrait gives (360 - 100, 160) = (260, 160).
    const std::tuple<InterfaceOrientation, Size, Point> cases[] = {
        {kLandscapeRight, {640, 360}, {160, 100}},     {kUnknown, {640, 360}, {160, 100}},
        {kLandscapeLeft, {640, 360}, {480, 260}},      {kPortrait, {360, 640}, {260, 160}},
        {kPortraitUpsideDown, {360, 640}, {100, 480}},
    };
    for (const auto& [orientation, size, center] : cases) {
        SCOPED_TRACE(static_cast<int>(orientation));
        Application::setInterfaceOrientation(orientation);
        view->setSize(size);
        recorder->calls.clear();
        Start();
        Show({kLeft});

        // An assertion rather than an expectation, because the next line indexes the first call.
        ASSERT_THAT(recorder->calls, SizeIs(1));
        const Emission& call = recorder->calls[0];
        EXPECT_EQ(call.image.value().size(), size);
        EXPECT_THAT(BoundsOf(kRed, *call.image), IsCenteredNear(center));
        EXPECT_THAT(BoundsOf(kRed, view->render()), IsCenteredNear(center));

        EXPECT_THAT(ReadCode128(call.thumbnails.value().at(0)), ElementsAre("L1"));
        EXPECT_EQ(call.results[0].images().value().at(0).name(), "thumbnail");
    }
}

TEST_F(ScannerView, AContinuousScanRepeatsAMovingSymbolOnlyAfterTheThreshold) {
    settings->setCloseSessionOnResultEnabled(false);
    Start();
    std::vector<int> reportedAt;
    for (int second = 0; second <= 12; ++second) {
        recorder->onCall = [&] { reportedAt.push_back(second); };
        // The symbol moves by 20 and 10 pixels a second, to (400, 220) at the end, so a new
        // position alone must not make it count as new.
        Show({{"L1", {160.0 + 20 * second, 100.0 + 10 * second}}});
        MainLoop::advance(1s);
    }
    EXPECT_THAT(reportedAt, ElementsAre(0, 6, 12));
    EXPECT_EQ(Beeps(), 3);
}

TEST_F(ScannerView, AContinuousScanBeepsAndReportsBeforeItDrawsTheLocations) {
    settings->setCloseSessionOnResultEnabled(false);
    Start();
    std::optional<Rect> drawnAtTheCall;
    unsigned beepsAtTheCall = 0;
    // Looks at the view from inside the delegate call, the one moment at which the beep has
    // sounded but the outline is not yet drawn.
    recorder->onCall = [&] {
        drawnAtTheCall = BoundsOf(kRed, view->render());
        beepsAtTheCall = Beeps();
    };
    Show({kLeft});
    EXPECT_EQ(drawnAtTheCall, Rect{});
    EXPECT_EQ(beepsAtTheCall, 1);
    EXPECT_NE(BoundsOf(kRed, view->render()), Rect{});
}

TEST(DuplicateFilter, TellsAResultWithoutTextFromOneWithAnEmptyText) {
    const auto result = [](std::optional<std::string> text) {
        ZVDecoderResult made;
        made.setBarcodeTypeName("Code 128");
        made.setTextualData(std::move(text));
        return Results{made};
    };
    // One filter serves all four calls: a missing text and an empty one are each new once, and
    // each is then remembered separately.
    DuplicateFilter filter;
    EXPECT_TRUE(filter.AnyNew(result(std::nullopt), 5));
    EXPECT_TRUE(filter.AnyNew(result(""), 5));
    EXPECT_FALSE(filter.AnyNew(result(""), 5));
    EXPECT_FALSE(filter.AnyNew(result(std::nullopt), 5));
}

TEST_F(ScannerView, DuplicatesComeAlongWithWhatIsNewAndAreForgottenAtAStop) {
    settings->setCloseSessionOnResultEnabled(false);
    // With -1 a duplicate never becomes new again through time alone, so even an hour later L1 is
    // neither reported nor outlined.
    settings->setThresholdBetweenDuplicatesScans(-1);
    settings->setShowDuplicatesLocations(false);
    Start();
    Show({kLeft});
    MainLoop::advance(1h);
    Show({kLeft});
    EXPECT_EQ(BoundsOf(kRed, view->render()), Rect{});
    // R2 is new and makes the report happen, and L1 comes along in it although it is a duplicate.
    Show({kLeft, kRight});
    view->stopScanning();
    Start();
    Show({kLeft});
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1"), UnorderedElementsAre("L1", "R2"), ElementsAre("L1")));
}

TEST_F(ScannerView, APauseDropsFramesUnderWayAndKeepsTheDuplicates) {
    settings->setCloseSessionOnResultEnabled(false);
    Start();
    Show({kLeft});
    // The frame is handed over without running the loop, so the pause posted next takes effect
    // while it is still being worked on.
    camera->deliverFrame(FrameWith({kRight}));
    MainLoop::post([&] { view->pauseScanning(); });
    Show({kRight});
    EXPECT_TRUE(camera->isRunning());
    EXPECT_THAT(recorder->texts, SizeIs(1));

    Start();
    // L1 is still remembered from before the pause and stays unreported; R2 was dropped then, so
    // it is new now.
    Show({kLeft});
    Show({kRight});
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1"), ElementsAre("R2")));
}

TEST_F(ScannerView, ReadsOnlyWithinTheRegionOfInterestAsTheUserSeesIt) {
    using enum InterfaceOrientation;
    view->setSize({360, 640});
    // The values are percentages, and the negative height reaches up from 50 to 0. In portrait L1
    // is centred at height 160 of 640 and falls inside; upside down it moves to 480, and R2 is
    // read instead.
    ASSERT_FALSE(settings->setRegionOfInterest({0, 50, 100, -50}));  // the upper half
    for (const auto orientation : {kPortrait, kPortraitUpsideDown}) {
        Start();
        Application::setInterfaceOrientation(orientation);
        Show({kLeft, kRight});
    }
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1"), ElementsAre("R2")));
}

TEST_F(ScannerView, ShadesAroundTheRegionAndDrawsOneScanLineWhileDecoding) {
    settings->setRegionOfInterestVisible(true);
    settings->setScanningIndicatorColor(Color{0, 1, 0, 0.5});
    settings->decoderConfig()->setcustomOption("single_line_scan", 1);
    ASSERT_FALSE(settings->setRegionOfInterest({25, 25, 50, 50}));
    Start();
    const Bitmap first = view->render();
    // The region is the middle half of 640 by 360, which is 320 by 180 at (160, 90). Its outline
    // lies one pixel outside that on each side, and the scan line is two pixels high about the
    // middle row, 180.
    EXPECT_EQ(BoundsOf(kRed, first), (Rect{159, 89, 322, 182}));
    EXPECT_EQ(BoundsOf(kGreen, first), (Rect{160, 179, 320, 2}));
    // Compares a shaded pixel with one inside the region that lies clear of the scan line.
    EXPECT_NEAR(*first.pixelAt(10, 10), *first.pixelAt(320, 120) * 0.605, 2);

    // Starting again while scanning must not add a second line or shade twice, so the two pictures
    // have to match pixel for pixel.
    Start();
    EXPECT_TRUE(std::ranges::equal(view->render().pixels(), first.pixels()));

    settings->setScanningIndicatorAnimation(1);
    // The animated line is not visible at the moment the animation is set; it has to have time to
    // appear.
    EXPECT_EQ(BoundsOf(kGreen, view->render()), Rect{});
    MainLoop::advance(500ms);
    EXPECT_NE(BoundsOf(kGreen, view->render()), Rect{});
    view->pauseScanning();
    EXPECT_EQ(BoundsOf(kGreen, view->render()), Rect{});
}

TEST_F(ScannerView, DimsThePreviewWhileNoDecoderIsEnabled) {
    Start();
    const int clear = *view->render().pixelAt(5, 5);
    settings->decoderConfig()->setEnabledDecoders({});
    Show({kLeft});
    EXPECT_NEAR(*view->render().pixelAt(5, 5), clear * 0.7, 2);
    EXPECT_THAT(recorder->calls, IsEmpty());
}

TEST_F(ScannerView, CapturesWhatThePreviewShows) {
    Start();
    Application::setInterfaceOrientation(InterfaceOrientation::kPortrait);
    view->setSize({100, 200});
    view->captureImage();
    view->stopScanning();
    view->captureImage();
    ASSERT_THAT(recorder->texts, ElementsAre(IsEmpty()));
    // The upright frame is 360 by 640 and the view is half as wide as it is high, so the full
    // height is kept and the width is cut to 640 * 100 / 200 = 320. The capture after the stop
    // adds no report.
    EXPECT_EQ(recorder->calls[0].image.value().size(), (Size{320, 640}));
}

TEST_F(ScannerView, ReportsFramesAndDecodesEachSecond) {
    const auto counter = std::make_shared<FrameCounter>();
    view->setZentrovaPerformanceDelegate(counter);
    Start();
    Show(FrameWith({}), 3);
    MainLoop::advance(2s);
    Application::notify(Application::Event::kDidEnterBackground);
    MainLoop::advance(5s);
    // Two seconds give two reports, the second of them for a second without frames. The five
    // seconds in the background add none.
    EXPECT_THAT(counter->rates, ElementsAre(std::pair{8, 3}, std::pair{0, 0}));
}

TEST_F(ScannerView, MayBeDestroyedByItsDelegateOrWithFramesUnderWay) {
    // Destroys the view from within its own call to the delegate, so the view must not touch its
    // members once that call returns.
    recorder->onCall = [&] { view.reset(); };
    Start();
    Show({kLeft});
    EXPECT_FALSE(camera->isRunning());

    // The fixture's view is gone, so the new one needs its settings again before it can start.
    view = std::make_unique<ZentrovaView>(kFrameSize);
    view->setConfig(settings);
    Start();
    camera->deliverFrame(FrameWith({kRight}));
    // A loaded machine may decode the frame and report it within this turn of the loop, while the view still lives.
    MainLoop::poll();
    // The count is taken just before the view goes, so that a report made in time is allowed and a
    // later one is not.
    const std::size_t callsWhileTheViewLived = recorder->calls.size();
    view.reset();
    MainLoop::advance(2s);
    EXPECT_THAT(recorder->calls, SizeIs(callsWhileTheViewLived));
    EXPECT_THAT(recorder->texts.front(), ElementsAre("L1"));
}

TEST_F(ScannerView, ToleratesSettingsImportedOnAnotherThread) {
    settings->setCloseSessionOnResultEnabled(false);
    const std::string json = ZentrovaHelper::configToJSON(*settings).value();
    Start();
    // Imports the settings' own export over and over, so their values stay the same and just the
    // concurrent access is tested. The ten frames must still give a single report.
    std::thread importer([&] {
        for (int i = 0; i < 100; ++i) ZentrovaHelper::applyConfigSettingsFromJson(settings, json, {});
    });
    Show(FrameWith({kLeft}), 10);
    importer.join();
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1")));
}

TEST_F(ScannerView, MemoryStaysFlatOverTenThousandFrames) {
    const Bitmap frame =
        ToBitmap(Render(BARCODE_CODE128, "L1", {.height = 20, .pitch = 2, .frameWidth = 192, .frameHeight = 108}));
    // Adds the blocks that malloc maps separately, such as large pictures, to those in its arenas.
    const auto heapInUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            const bool ar = i / 250 % 2 == 1;
            // The mode switches every 250 frames, so the first run of 1000 goes through both modes
            // twice before the baseline is taken.
            if (i % 250 == 0) settings->arConfig()->setArMode(ar ? ZentrovaARMode::autoSelect : ZentrovaARMode::off);
            Show(frame);
            MainLoop::advance(33ms);
            // The recorded calls may hold whole images, which would count as growth.
            recorder->calls.clear();
        }
    };
    settings->setCloseSessionOnResultEnabled(false);
    Start();
    run(1000);
    const std::size_t settled = heapInUse();
    run(10'000);
    // Shows that symbols were still being reported throughout, since a view that had stopped
    // reading would also keep its memory flat.
    EXPECT_GT(recorder->texts.size(), 40);
    EXPECT_LT(heapInUse(), settled + 1'000'000);  // a hundred bytes a frame
}

}  // namespace
}  // namespace NSZentrova::scanner
