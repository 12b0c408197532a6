/*
 * Runs the scanner view with its overlay on simulated frames and a clock moved by hand, then tests
 * the header text and its placement directly. The view tests set options through the shared AR
 * configuration, call StartIn, show symbols with Track, and advance the clock to let outlines
 * slide, fade or time out. What is selected is read from the colours of the rendered view, and
 * what was reported from the recorder. The header tests need no view: they build layers from a
 * made-up result and inspect their elements.
 */
#include <numbers>

#include "scanner/ar/ar_layers.h"
#include "scanner/ar/header_text.h"
#include "scanner/fixture.h"

namespace NSZentrova::scanner {
namespace {

// A place clear of both symbols, for taps that should hit none.
constexpr Point kBackground{320, 20};

class ArView : public ScannerTest {
protected:
    // Keeps the session open after a result, so that a test can go on showing symbols. Options
    // that have to hold from the start are set before this call.
    void StartIn(ZentrovaARMode mode) {
        settings->setCloseSessionOnResultEnabled(false);
        ar->setArMode(mode);
        ar->setHeaderShowMode(ZentrovaARHeaderShowMode::never);
        Start();
    }

    /// Shows the symbols for one tick of the overlay.
    void Track(const std::vector<Symbol>& symbols) {
        Show(symbols);
        MainLoop::advance(17ms);
    }

    // The clock stands still between the two taps, so they count as a double tap.
    void DoubleTap(Point point) {
        view->tap(point);
        view->tap(point);
        MainLoop::runUntilIdle();
    }

    // An empty Rect means that the view has no pixel of that colour.
    Rect Selected() const { return BoundsOf(kGreen, view->render()); }
    Rect Unselected() const { return BoundsOf(kRed, view->render()); }

    // Shared with the settings, which the base class has made by then, so changes through it also
    // take effect during a scan.
    const std::shared_ptr<ZentrovaARConfig> ar = settings->arConfig();
};

TEST_F(ArView, AnOutlineSlidesAfterItsSymbolFadesAndComesBackInPlace) {
    StartIn(ZentrovaARMode::autoSelect);
    Track({kLeft});
    EXPECT_THAT(Selected(), IsCenteredNear(kLeft.center));

    // The same text at another place counts as the same symbol having moved, not as a new one.
    Track({{"L1", {360, 100}}});
    // One tick covers 15 percent of the 200 pixels, so the outline stands at x = 190.
    EXPECT_THAT(Selected(), IsCenteredNear(Point{160 + 0.15 * 200, 100}));
    MainLoop::advance(750ms);
    EXPECT_THAT(Selected(), IsCenteredNear(Point{360, 100}));
    MainLoop::advance(450ms);
    EXPECT_EQ(Selected(), Rect{});

    Track({{"L1", kRight.center}});
    // After the fade there is no slide: the outline is in place within one tick. The return brings
    // neither a second report nor a beep.
    EXPECT_THAT(Selected(), IsCenteredNear(kRight.center));
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1")));
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(ArView, EachReportHasTheWholeSelectionAndOnlyTheNewThumbnails) {
    ar->setBarcodeThumbnailOnResult(true);
    ar->setImageResultEnabled(true);
    settings->setLocationInImageResultEnabled(true);
    view->setSize({1280, 720});
    StartIn(ZentrovaARMode::passive);
    Track({kLeft});
    MainLoop::advance(300ms);
    Track({kRight});
    // The view is twice the size of the camera picture, hence the doubling. In passive mode the
    // tap changes nothing, so two reports remain.
    view->tap(kRight.center * 2);

    ASSERT_THAT(recorder->texts, ElementsAre(ElementsAre("L1"), ElementsAre("L1", "R2")));
    const Emission& last = recorder->calls[1];
    ASSERT_THAT(last.thumbnails.value(), SizeIs(1));
    EXPECT_THAT(ReadCode128(last.thumbnails->at(0)), ElementsAre("R2"));
    EXPECT_THAT(BoundsOf(kGreen, last.image.value()), IsCenteredNear(kRight.center)) << "L1 is not in this picture";
}

TEST_F(ArView, TapsToggleTheSelection) {
    StartIn(ZentrovaARMode::manualSelect);
    Track({kLeft, kRight});
    EXPECT_EQ(Selected(), Rect{});

    // A miss followed at once by a tap elsewhere is not a double tap: the symbol is selected and
    // scanning goes on.
    view->tap(kBackground);
    view->tap(kRight.center);
    EXPECT_THAT(Selected(), IsCenteredNear(kRight.center));
    EXPECT_THAT(Unselected(), IsCenteredNear(kLeft.center));
    // Moves the clock so that L1 is selected later than R2; the report lists them in that order,
    // not from left to right.
    MainLoop::advance(10ms);
    DoubleTap(kLeft.center);

    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("R2"), ElementsAre("R2", "L1"), ElementsAre("R2")));
    // Three reports but two beeps, as taking L1 out again makes no sound.
    EXPECT_EQ(Beeps(), 2);
    EXPECT_TRUE(camera->isRunning());
}

TEST_F(ArView, ATapBesideATiltedSymbolHitsItsBoxButNotItsPolygon) {
    StartIn(ZentrovaARMode::manualSelect);
    Show(ToBitmap(Render(BARCODE_CODE128, "L1",
                         {.height = 20, .pitch = 3, .degrees = 45, .frameWidth = 640, .frameHeight = 360})));
    for (const auto type : {ZentrovaARLocationType::polygon, ZentrovaARLocationType::boundingBox}) {
        // On the second turn this shows that the tap made with the polygon setting missed.
        EXPECT_THAT(recorder->calls, IsEmpty());
        ar->setLocationType(type);
        // The symbol runs down to the right at 45 degrees. This point lies 55 right and 55 up from
        // its centre, so it is off the bars but inside the upright box around them. The tap after
        // the loop lies along the bars and deselects the symbol.
        view->tap({320 + 55, 180 - 55});
        MainLoop::advance(310ms);
    }
    ar->setLocationType(ZentrovaARLocationType::polygon);
    view->tap({320 + 40, 180 + 40});
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1"), IsEmpty()));
}

TEST_F(ArView, TheLimitEndsTheScan) {
    ar->setResultLimit(1);
    StartIn(ZentrovaARMode::autoSelect);
    Track({kLeft, kRight});
    // Two symbols are in sight, but which of them is taken is left open.
    EXPECT_THAT(recorder->texts, ElementsAre(SizeIs(1)));
    EXPECT_FALSE(camera->isRunning());
}

TEST_F(ArView, TheLimitCanStartANewRoundAfterOneDeferredReport) {
    ar->setResultLimit(2);
    ar->setContinueScanningOnLimit(true);
    ar->setEmitResultsAtSessionEndOnly(true);
    StartIn(ZentrovaARMode::manualSelect);
    Track({kLeft, kRight});
    view->freezeScanning();
    view->tap(kRight.center);
    MainLoop::advance(10ms);
    EXPECT_THAT(recorder->calls, IsEmpty());
    // Adds L1 to the R2 already tapped, which reaches the limit of 2 and releases the deferred
    // report.
    view->selectVisibleBarcodes();
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("R2", "L1")));

    MainLoop::advance(500ms);
    // The new round starts with nothing selected, so L1 appears again as an unselected symbol.
    EXPECT_EQ(Selected(), Rect{});
    Track({kLeft});
    EXPECT_THAT(Unselected(), IsCenteredNear(kLeft.center));
}

TEST_F(ArView, DeferredResultsComeOnceAtTheStopEvenIfTheDelegateStopsToo) {
    ar->setEmitResultsAtSessionEndOnly(true);
    // Stops again from inside the report, which must not cause a second one.
    recorder->onCall = [&] { view->stopScanning(); };
    StartIn(ZentrovaARMode::autoSelect);
    Track({kLeft});
    Track({kRight});
    EXPECT_THAT(recorder->calls, IsEmpty());
    view->stopScanning();
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1", "R2")));
}

TEST_F(ArView, ADoubleTapFreezesThePictureAndAnotherResumesWithoutWarmUp) {
    StartIn(ZentrovaARMode::manualSelect);
    Track({kLeft});
    const int live = *view->render().pixelAt(5, 5);
    view->setZoomFactor(1.1F);
    DoubleTap(kBackground);
    // Pausing a frozen view changes nothing: after 10 s the picture is still there at half
    // brightness, and taps still select.
    view->pauseScanning();
    MainLoop::advance(10s);
    EXPECT_FALSE(camera->isRunning());
    EXPECT_NEAR(*view->render().pixelAt(5, 5), live / 2, 2);

    view->setSize({1280, 720});
    view->tap(kLeft.center * 2);
    EXPECT_THAT(Selected(), IsCenteredNear(kLeft.center * 2));

    DoubleTap(kBackground);
    // A single tick after resuming is enough for R2 to be found.
    Track({kRight});
    view->selectVisibleBarcodes();
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1"), ElementsAre("L1", "R2")));
    EXPECT_FLOAT_EQ(view->getCurrentZoomFactor(), 1.1F);
}

TEST_F(ArView, PassiveModeDoesNotFreeze) {
    StartIn(ZentrovaARMode::passive);
    view->freezeScanning();
    DoubleTap(kBackground);
    EXPECT_TRUE(camera->isRunning());
}

TEST_F(ArView, ALongPauseKeepsWhatWasInSight) {
    StartIn(ZentrovaARMode::manualSelect);
    Track({kLeft});
    view->pauseScanning();
    // A tap during the pause must not select: L1 comes back unselected, without being shown again
    // by the test.
    view->tap(kLeft.center);
    MainLoop::advance(10s);
    EXPECT_EQ(Unselected(), Rect{});
    Start();
    MainLoop::advance(500ms);
    EXPECT_THAT(Unselected(), IsCenteredNear(kLeft.center));
}

TEST_F(ArView, SwitchingOffClearsTheOverlayAndNothingOutlivesTheView) {
    StartIn(ZentrovaARMode::autoSelect);
    Track({kLeft});
    ar->setArMode(ZentrovaARMode::off);
    MainLoop::advance(17ms);
    EXPECT_EQ(Selected(), Rect{});

    ar->setArMode(ZentrovaARMode::autoSelect);
    Track({kLeft});
    EXPECT_NE(Selected(), Rect{});
    view.reset();
    // Gives tasks left over from the destroyed view time to run. A count of 1 then means that the
    // fixture alone still holds the settings.
    MainLoop::advance(2s);
    EXPECT_EQ(settings.use_count(), 1);
}

ZVDecoderResult QrResult(std::string text) {
    ZVDecoderResult result;
    result.setBarcodeTypeName("QR");
    result.setTextualData(std::move(text));
    result.setExtra({{"Serial", "A7"}, {"Gr\u00F6\u00DFe", "XL"}});
    return result;
}

TEST(ArHeader, FillsInTokens) {
    // Empty tokens vanish together with a label such as "Text:" before them, but the comma after
    // XL stays. A name with a space is left as it stands. Inserted text is not searched for tokens
    // again, loses its line breaks, and has its four spaces cut to two.
    const std::array<const char*, 3> cases[] = {
        {"[barcode_type]: [barcode_text]", "A1", "QR: A1"},
        {"Type: [barcode_type] Text: [barcode_text]", "", "Type: QR"},
        {"[Serial] [Gr\u00F6\u00DFe], Pr\u00E9nom: [missing]", "", "A7 XL,"},
        {"[Document Number] [missing]", "", "[Document Number]"},
        {" [barcode_text]\u00A0", "a\r\nb    [Serial]", "ab  [Serial]"},
        {" Name: [missing] ", "", ""},
    };
    for (const auto& [format, text, expected] : cases) EXPECT_EQ(formatHeaderText(QrResult(text), format), expected);
}

TEST(ArHeader, ShrinksAndThenShortensItsText) {
    const ZentrovaARConfig settings;
    const auto labelFor = [&](const std::string& text) {
        const ResultCacheItem item{.zvResult = QrResult(text), .selectedAt = MainLoop::now()};
        // Element 1 of the layer is the band and element 2 the label on it. The box is 108 wide
        // and the text has to fit into 100.
        return std::get<Label>(makeARLocationLayer(item, Rect{0, 50, 108, 40}.corners(), settings, 1).elements.at(2));
    };
    EXPECT_EQ(labelFor("short").fontSize, 13);

    const Label shrunk = labelFor("01234567890123456");
    EXPECT_LE(TextWidth("01234567890123456", shrunk.fontSize), 100);
    // Sizes go down in steps of 0.5, so the next larger one must be too wide.
    EXPECT_GT(TextWidth(shrunk.text, shrunk.fontSize + 0.5), 100);

    std::string accents;
    for (int i = 0; i < 500; ++i) accents += "\u00E9";
    const Label shortened = labelFor(accents);
    EXPECT_EQ(shortened.fontSize, 7);
    // At the smallest size, 7, the text is cut instead. The accent takes two bytes, so this ending
    // also shows that no character was split; one more accent would exceed 100.
    EXPECT_THAT(shortened.text, testing::EndsWith("\u00E9..."));
    EXPECT_LE(TextWidth(shortened.text, 7), 100);
    EXPECT_GT(TextWidth("\u00E9" + shortened.text, 7), 100);
}

// The text is set a little below the band's middle, down the screen whatever the band's angle.
TEST(ArHeader, SetsItsTextDownTheScreenFromTheBandsMiddle) {
    ZentrovaARConfig settings;
    settings.setLocationType(ZentrovaARLocationType::polygon);
    const ResultCacheItem item{.zvResult = QrResult("short"), .selectedAt = MainLoop::now()};
    for (const double degrees : {0.0, 30.0, 60.0}) {
        const double angle = degrees * std::numbers::pi / 180;
        const Point along{std::cos(angle) * 200, std::sin(angle) * 200};
        const Point across{-std::sin(angle) * 50, std::cos(angle) * 50};
        const Point start{300, 300};
        const Quad turned{start, start + along, start + along + across, start + across};
        const Layer layer = makeARLocationLayer(item, turned, settings, 1);
        const auto& band = std::get<Shape>(layer.elements.at(1)).contours.at(0);
        const Label& label = std::get<Label>(layer.elements.at(2));
        // Offsets are taken along the screen's axes. A shift square to the band would move x by
        // about 1.8 at 60 degrees.
        const Point middle = (band.at(0) + band.at(1)) * 0.5;
        // With a band 19 high and text 13 high: (19 - 13) / 2 - 0.05 * 19.
        EXPECT_NEAR(label.frame.center().x - middle.x, 0, 1e-9) << degrees;
        EXPECT_NEAR(label.frame.center().y - middle.y, 2.05, 1e-9) << degrees;
        EXPECT_NEAR(label.rotation, angle, 1e-9) << degrees;
    }
}

TEST(ArHeader, StandsOnTheUpperLongEdge) {
    using enum InterfaceOrientation;
    const Quad square = Rect{0, 0, 50, 50}.corners();
    const Quad wide = Rect{0, 0, 200, 50}.corners();
    // All sides of a square are equally long, so the interface orientation decides; the wide box
    // keeps its upper long edge whichever corner comes first.
    EXPECT_EQ(arTopEdge(square, kPortrait), (Edge{square[0], square[1]}));
    EXPECT_EQ(arTopEdge(square, kLandscapeLeft), (Edge{square[1], square[2]}));
    for (const Quad& turned :
         {wide, Quad{wide[2], wide[3], wide[0], wide[1]}, Quad{wide[1], wide[2], wide[3], wide[0]}})
        EXPECT_EQ(arTopEdge(turned, kLandscapeLeft), (Edge{wide[0], wide[1]}));
}

}  // namespace
}  // namespace NSZentrova::scanner
