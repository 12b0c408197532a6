/*
 * Scans pictures of specimen documents and checks what is read and where it is said to lie,
 * against the specimen's own text and the places that Photo works out for its pose. Frames usually
 * go through ScanDocument, which asks for the ID document decoder alone. Two tests hand a box
 * straight to OCR::DecodeBoxes, to try the reading without the finding, and one queues its frames
 * asynchronously. Options set through ScopedOption hold until its scope ends, so a scan meant to
 * run without one comes before it.
 */
#include "documents/id_document.h"

#include <future>

#include "documents/pictures.h"
#include "model/options.h"
#include "support/scan.h"

namespace NSZentrova {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

std::vector<BaseResult> ScanDocument(const ZVImage& frame, DecodingSpeed speed = 2) {
    Config config = ConfigFor({DecoderType::kIDDocument});
    config.decodingSpeed = speed;
    return Scan(frame, config);
}

// Demands exactly one result, so a zone reported twice fails like one misread. The texts go to the
// listener before the verdict, so that a failure shows what was read.
MATCHER_P(ReadsZoneOf, specimen, "reads " + specimen.zoneText) {
    for (const BaseResult& result : arg) *result_listener << AsText(result.binaryData);
    return arg.size() == 1 && arg[0].barcodeType == BarcodeType::kMRZ && AsText(arg[0].binaryData) == specimen.zoneText;
}

// The two quarter turns get an upright frame, 720 wide and 1280 high, to suit a page lying on its
// side.
TEST(IdDocument, ReadsZonesInAnyPose) {
    const Pose poses[]{{.degrees = 4},
                       {.degrees = 180},
                       {.degrees = 215},
                       {.degrees = -8, .tilt = 0.1f},
                       {.degrees = 90, .frameSize = {720, 1280}},
                       {.degrees = 270, .frameSize = {720, 1280}}};
    for (const Specimen* specimen : {&kPassport, &kCard}) {
        for (const Pose& pose : poses) {
            SCOPED_TRACE(specimen->picture + " at " + std::to_string(pose.degrees));
            const Photo photo(*specimen, pose);
            const auto results = ScanDocument(photo.frame);
            // An ASSERT, since the next line takes results[0], which an empty list does not have.
            // It ends the whole test at the first pose that fails, and the trace above names that
            // pose.
            ASSERT_THAT(results, ReadsZoneOf(*specimen));
            EXPECT_THAT(results[0].location, IsNear(photo.Locate(specimen->zone), 25));
        }
    }
}

// Every character right at every speed: the shape classifier alone reads the last 0 as an O, which the parser would
// mend in the fields but not in the raw text.
TEST(IdDocument, ReadsAnUpsideDownPassportAtEverySpeed) {
    const Photo photo(kPassport, {.degrees = 177});
    std::string zone = kPassport.zoneText;
    // The specimen's text has a line break between its lines, which binaryData keeps; the raw
    // field runs the lines together, so the break must go before the two are compared.
    std::erase(zone, '\n');
    for (const DecodingSpeed speed : {0, 1, 2, 3}) {
        auto results = ScanDocument(photo.frame, speed);
        ASSERT_EQ(results.size(), 1) << speed;
        EXPECT_THAT(results[0].textualData, HasSubstr("last_name: Vyjxivjtcgb"));
        EXPECT_EQ(results[0].extra["raw"], zone) << speed;
        EXPECT_THAT(results[0].extra["non-formatted"], HasSubstr("170108"));
        EXPECT_THAT(results[0].extra["JSON"], HasSubstr("PRAEPCZFYI"));
    }
}

// A small visa photographed page only, as people photograph documents: the line network reads none of its strips so
// that the reading is believed, but the shape classifier, which alone reads at the lowest speed, does. What the lowest
// speed reads, every higher one reads too.
TEST(IdDocument, ReadsAtEveryHigherSpeedAZoneThatTheLowestReads) {
    const ZVImage frame = LoadColourPicture("small_visa.jpg");
    // Both lines of the zone in one string, as the raw field gives them. It is compared whole, so
    // one filler too many fails like a wrong letter.
    const std::string zone = "V<ESPMWJUOWCZTFH<VRYROOF<<OUBLI<<<<<<<<<<<<<42883045M2ESP6712134F3511163<<<<<<<<<<<<<<<<";
    for (const DecodingSpeed speed : {0, 1, 2, 3}) {
        auto results = ScanDocument(frame, speed);
        ASSERT_EQ(results.size(), 1) << speed;
        EXPECT_EQ(results[0].extra["raw"], zone) << speed;
    }
}

// The zone lies at the card's bottom edge, and a rule printed across its first line joins that line's characters.
TEST(IdDocument, ReadsACardWhoseZoneARuleCrosses) {
    const ZVImage frame = LoadPicture("card_with_rule.png");
    for (const DecodingSpeed speed : {0, 1, 2, 3}) {
        auto results = ScanDocument(frame, speed);
        ASSERT_EQ(results.size(), 1) << speed;
        // Three lines of 30 characters, one straight after the other: the second starts at 7408122
        // and the third at ERIKSSON.
        EXPECT_EQ(results[0].extra["raw"],
                  "I<UTOD231458907<<<<<<<<<<<<<<<7408122F1204159UTO<<<<<<<<<<<6ERIKSSON<<ANNA<MARIA<<<<<<<<<<")
            << speed;
    }
}

// Once a zone is read it tells which way up the document is, so the corner lists begin at the
// document's own top left. At 190 degrees that corner lies towards the lower right of the frame,
// and the lists must still begin there.
TEST(IdDocument, LocatesDocumentPictureAndSignatureFromTheirOwnTopLeft) {
    for (const float degrees : {-6.f, 190.f}) {
        SCOPED_TRACE(degrees);
        const Photo photo(kCard, {.degrees = degrees});
        auto results = ScanDocument(photo.frame);
        ASSERT_THAT(results, ReadsZoneOf(kCard));
        auto& extra = results[0].extra;
        // The page's outline is held to 6, far closer than the picture and the signature inside
        // it, which are allowed 25 and 30.
        EXPECT_THAT(ParseCorners(extra["location_document"]), IsNear(photo.page, 6));
        EXPECT_THAT(ParseCorners(extra["location_picture"]), IsNear(photo.Locate(kCard.face), 25));
        EXPECT_THAT(ParseCorners(extra["location_signature"]), IsNear(photo.Locate(kCard.signature), 30));
        EXPECT_GT(std::stof(extra["document_location_quality"]), 70);
        EXPECT_GT(std::stof(extra["document_sharpness_quality"]), 70);
    }
}

TEST(IdDocument, ReportsOnlyTheOutlineWhenAskedTo) {
    const Photo photo(kCard, {.degrees = 185});
    const ScopedOption imageOnly(options::decodeDocumentImageOnly, 1);
    const auto results = ScanDocument(photo.frame);
    ASSERT_THAT(results, ReadsOnly(BarcodeType::kDocument, ""));
    // With no zone read, nothing tells which way up the card is, so the outline starts from the
    // corner at the frame's top left. After a turn of 185 degrees that is the card's bottom right,
    // page[2], and the others follow in the same direction.
    EXPECT_THAT(results[0].location, IsNear({photo.page[2], photo.page[3], photo.page[0], photo.page[1]}, 6));

    // The same option again, now as a threshold: a value of 1 let this outline through, and 100
    // asks for more than a found outline reaches.
    const ScopedOption exactOverlap(options::decodeDocumentImageOnly, 100);
    EXPECT_THAT(ScanDocument(photo.frame), IsEmpty());
}

TEST(IdDocument, WithholdsAZoneWhoseDocumentIsLessSharpThanDemanded) {
    const Photo photo(kCard, {});
    auto results = ScanDocument(photo.frame);
    ASSERT_THAT(results, ReadsZoneOf(kCard));
    // The demand is set just above what this very photo scored. A sharpness of 83.6 is cut to 83
    // and raised to 84, so the demand exceeds the score by no more than 1, whatever the score is.
    const ScopedOption demand(options::decodeDocumentMinimumQuality,
                              std::stoi(results[0].extra["document_sharpness_quality"]) + 1);
    EXPECT_THAT(ScanDocument(photo.frame), IsEmpty());
}

// The strip's margin holds the start of a zone whose box stops a little short of it, but not of this one.
TEST(IdDocument, ReadsAZoneWhoseBoxStopsFarShortOfIt) {
    const Photo photo(kPassport, {.degrees = 5});
    const ZVQuad zone = photo.Locate(kPassport.zone);
    constexpr float kStart = 0.4f;  // of the zone's length
    // Both left corners move along their own edges by the same share, so the box keeps the zone's
    // slant, height and right end. Of a zone 600 long, the box leaves out the first 240.
    const ZVAngledBox box{.classId = DetectorClass::kZoneOfTwoLines,
                          .imageCorners = {zone[0] + kStart * (zone[1] - zone[0]), zone[1], zone[2],
                                           zone[3] + kStart * (zone[2] - zone[3])},
                          .aspectRatio = 9};
    const auto result = OCR::DecodeBoxes(ConfigFor({DecoderType::kIDDocument}), photo.frame, {&box, 1});
    ASSERT_TRUE(result);
    EXPECT_EQ(AsText(result->binaryData), kPassport.zoneText);
}

// An even grey holds nothing to read, so the box handed in is all there is to report. Without the
// option the answer is empty; with it, a result comes back that has the box's corners and no text.
TEST(IdDocument, ReportsAnUnreadZoneOnlyAsAPreview) {
    const ZVImage blank = ZVImage::Filled(640, 480, 200);
    const ZVAngledBox zone{.classId = DetectorClass::kZoneOfTwoLines,
                           .imageCorners = ZVRect{100, 300, 400, 40}.Corners(),
                           .aspectRatio = 10};
    EXPECT_FALSE(OCR::DecodeBoxes(Config(), blank, {&zone, 1}));

    const ScopedOption preview(options::restultLocationPreview, 1);
    const auto result = OCR::DecodeBoxes(Config(), blank, {&zone, 1});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->textualData, "");
    EXPECT_THAT(result->location, IsNear(zone.imageCorners, 1));
}

TEST(IdDocument, LooksOnlyInTheRegionOfInterest) {
    const Photo photo(kPassport, {.frameSize = {2400, 1200}});
    Config config = ConfigFor({DecoderType::kIDDocument});
    // Left, top, width and height in percent: on this frame of 2400 by 1200 the region runs from
    // 600 to 1800 across and from 180 to 1020 down. The location is still expected in the
    // coordinates of the whole frame, not of the region.
    config.SetRegionOfInterest(25, 15, 50, 70);
    const auto results = Scan(photo.frame, config);
    ASSERT_THAT(results, ReadsZoneOf(kPassport));
    EXPECT_THAT(results[0].location, IsNear(photo.Locate(kPassport.zone), 25));

    // Now just the left 720 columns, at full height, which do not hold the whole zone.
    config.SetRegionOfInterest(0, 0, 30, 100);
    EXPECT_THAT(Scan(photo.frame, config), IsEmpty());
}

TEST(IdDocument, ReadsColourCameraFramesSideBySideWithoutAGpu) {
    const Photo photo(kCard, {.degrees = 3});
    // The grey photo spread over the colour channels, so the text to expect stays that of the
    // card.
    ZVImage colour(photo.frame.width, photo.frame.height, ZVColorFormat::kBGRA);
    ZVExpandImage(photo.frame, colour);
    std::array<std::promise<std::vector<BaseResult>>, 2> answers;
    // Both frames are queued before either answer is awaited, so that the work on them can
    // overlap. Each callback fills its own promise, by reference.
    for (auto& answer : answers)
        ASSERT_EQ(Zentrova::DecodeImageInGPUAsync(ConfigFor({DecoderType::kIDDocument}), colour.pixels, colour.width,
                                                  colour.height, colour.colorFormat,
                                                  [&](auto results) { answer.set_value(std::move(results)); }),
                  Zentrova::kQueued);
    // Waiting here also keeps the promises and the colour image alive until both callbacks have
    // delivered.
    for (auto& answer : answers) EXPECT_THAT(answer.get_future().get(), ReadsZoneOf(kCard));
}

}  // namespace
}  // namespace NSZentrova
