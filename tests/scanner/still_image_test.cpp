/*
 * Scans single pictures, given directly or through the photo picker, and checks what the delegate
 * is told, then tests thumbnails and licence photos on their own. Answers come on the main loop,
 * which Scan runs before it reads the recorder. An image without a readable code still gets an
 * empty answer, but a cancelled picker gets none.
 */
#include "scanner/fixture.h"
#include "scanner/images/result_images.h"

namespace NSZentrova::scanner {
namespace {

class StillImage : public ScannerTest {
protected:
    // Insists on exactly one answer. The reference points into the recorder, whose list the next
    // Scan clears, so use it before then.
    const Emission& Scan(const Bitmap& image) {
        recorder->calls.clear();
        ZentrovaHelper::scanImage(image, settings, recorder);
        MainLoop::runUntilIdle();
        EXPECT_THAT(recorder->calls, SizeIs(1));
        return recorder->calls.at(0);
    }
};

TEST_F(StillImage, AnswersWithThumbnailsAndTheUprightImage) {
    // This limit of 1 does not hold for still images: both results arrive.
    settings->decoderConfig()->setMaximumResultsCount(1);
    const Emission& answer = Scan(FrameWith({kLeft, kRight}).withOrientation(Bitmap::Orientation::kRight));
    ASSERT_THAT(TextsOf(answer.results), UnorderedElementsAre("L1", "R2"));
    EXPECT_EQ(answer.image.value().size(), (Size{360, 640}));
    for (const int i : {0, 1})
        EXPECT_THAT(ReadCode128(answer.thumbnails.value().at(i)), ElementsAre(answer.results[i].textualData()));
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(StillImage, KeepsToTheRegionAndOutlinesWhatItRead) {
    settings->setLocationInImageResultEnabled(true);
    // Runs leftwards from 100 to 50, the right half: R2 at 480 of 640 lies inside, L1 at 160
    // outside.
    ASSERT_FALSE(settings->setRegionOfInterest({100, 0, -50, 100}));
    const Emission& answer = Scan(FrameWith({kLeft, kRight}));
    EXPECT_THAT(TextsOf(answer.results), ElementsAre("R2"));
    EXPECT_THAT(BoundsOf(kRed, answer.image.value()), IsCenteredNear(kRight.center));
}

TEST_F(StillImage, AnswersOnceWithNothingWheneverNothingCanBeRead) {
    const auto expectNothing = [&](const Bitmap& image) {
        const Emission& answer = Scan(image);
        EXPECT_TRUE(answer.results.empty() && answer.thumbnails.value().empty() && !answer.image);
    };
    expectNothing(FrameWith({}));
    expectNothing({});
    settings->decoderConfig()->setEnabledDecoders({40});  // free text, which has not been switched on
    expectNothing(FrameWith({}));
    settings->setDecoderConfig(nullptr);
    expectNothing(FrameWith({kLeft}));
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(StillImage, WaitsItsTurnWithTheSettingsItWasGiven) {
    ASSERT_FALSE(settings->setThreadsLimit(1));
    const Bitmap image = FrameWith({kLeft});
    for (int i = 0; i < 16; ++i) ZentrovaHelper::scanImage(image, settings, recorder);
    // Comes before any answer is delivered. Each scan has to keep the settings as they were at its
    // call, or the ones still waiting for the single thread would read nothing.
    settings->decoderConfig()->setEnabledDecoders({});
    MainLoop::runUntilIdle();
    EXPECT_THAT(recorder->texts, testing::AllOf(SizeIs(16), testing::Each(ElementsAre("L1"))));
}

TEST_F(StillImage, ScansWhatThePickerPicksAndIgnoresACancel) {
    // No picker is set yet, so this call must simply come to nothing.
    ZentrovaHelper::scanFromGalleryWithZvrConfig(settings, recorder);
    for (const auto& photo : {std::optional<Bitmap>(), std::optional(FrameWith({kLeft}))}) {
        Application::setPhotoPicker([&](const auto& answer) { answer(photo); });
        ZentrovaHelper::scanFromGalleryWithZvrConfig(settings, recorder);
    }
    MainLoop::runUntilIdle();
    EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre("L1")));
}

TEST(ResultImages, AZoneGetsItsPartsAndThePictureForAThumbnail) {
    Results results(2);
    results[0].setBarcodeTypeName("MRZ");
    results[0].setExtraLocations(
        {{Rect{10, 10, 300, 200}.corners(), "document"}, {Rect{20, 20, 60, 80}.corners(), "picture"}});
    const Thumbnails thumbnails = attachResultImages(results, {FrameWith({}), FrameWith({}), {kFrameSize, kFrameSize}});

    std::vector<std::string> names;
    for (const auto& image : results[0].images().value()) names.push_back(image.name());
    EXPECT_THAT(names, ElementsAre("document", "picture", "main"));
    // The picture's 60 x 80 is taken for the thumbnail, not the document's 300 x 200. The second
    // result keeps an empty place, so thumbnails and results share their indices.
    EXPECT_EQ(thumbnails.at(0).size(), (Size{60, 80}));
    EXPECT_TRUE(thumbnails.at(1).isEmpty()) << "a location without area";
}

TEST(LicencePhoto, NeedsPixelsThatMatchTheSize) {
    const auto photo = [](const std::string& width, const std::string& pixels) {
        return ZentrovaHelper::sadlImageFromExtra(
            {{"formattedJSON", R"({"Fields": [{"Field": 7}, {"Field": "Image Height", "Value": "2"},
            {"Field": "Image Width", "Value": ")" +
                                   width + R"("}, {"Field": "ImageRawBase64", "Value": ")" + pixels + "\"}]}"}});
    };
    // Four bytes match 2 x 2. A plus sign and a line break inside the base64 are accepted.
    const Bitmap good = photo("+2", "AQL\\n/BA==").value();
    EXPECT_THAT(iZentrova::CGImageToPixels(good), ElementsAre(1, 2, 255, 4));
    // A width of 3 would need 6 bytes. The last is too big for an integer and must not wrap round
    // to something that fits.
    for (const char* width : {"3", "2 ", "", "-2", "99999999999999999999"})
        EXPECT_FALSE(photo(width, "AQL/BA==")) << width;
    EXPECT_FALSE(ZentrovaHelper::sadlImageFromExtra({{"formattedJSON", "[]"}}));
    EXPECT_FALSE(ZentrovaHelper::sadlImageFromExtra({}));
}

}  // namespace
}  // namespace NSZentrova::scanner
