/*
 * Draws composite symbols, a linear half with a two-dimensional component, and checks what Scan
 * returns for them. With joining on, both halves must come back as one result, which has the
 * linear half's type and the linear element string followed by the component's. Most tests build
 * RenderOptions with Composite, draw with Render or a Scene, and scan under a Config from
 * CompositeConfig or ConfigFor. Later tests run the kHosts table through the components each host
 * takes and through speeds 0 to 3.
 */
#include "foundation/geometry.h"
#include "support/scan.h"

namespace NSZentrova {
namespace {

using enum DecoderType;
using testing::UnorderedElementsAre;

// The values are consecutive from 1 because failure messages compute the letter as 'A' + component
// - 1, so kCcB prints as B.
constexpr int kCcA = 1, kCcB = 2, kCcC = 3;

// The list may leave out the component's own decoder: the first test passes only the linear one
// and still expects the component's text. Naming the PDF417 decoders as well makes a test
// stricter, since a component that was not joined could then show up as an extra result.
Config CompositeConfig(std::initializer_list<DecoderType> decoders) {
    Config config = ConfigFor(decoders);
    config.enableComposite = 1;
    return config;
}

// The linear half's data travels in primary, while the text given to Render or Place beside these
// options becomes the component. Callers that need another height, centre or pitch change the
// returned struct.
RenderOptions Composite(std::string primary, int component, float degrees = 0) {
    return {.option1 = component, .primary = std::move(primary), .pitch = 3, .degrees = degrees};
}

// Each row is drawn with one fixed component text, so only the linear half, its component type and
// the rotation vary.
TEST(Composites, JoinsEveryKindOfLinearSymbolWithItsComponent) {
    const struct {
        int symbology;
        DecoderType decoder;
        RenderOptions options;
        // What the linear half contributes to the joined text. Retail numbers gain their check
        // digit and are padded to 14 digits behind 01: 331234567890 becomes 3312345678903 and then
        // 0103312345678903. The UPC-E number 0121230 is first expanded to 012000001239. The add-on
        // +12 leaves no trace. An element of variable length, such as 10, ends in the separator
        // \035 when another follows, even if that one comes from the component.
        std::string_view linear;
    } cases[] = {
        {BARCODE_EANX_CC, kEan13, Composite("331234567890", kCcA), "0103312345678903"},
        {BARCODE_EANX_CC, kEan13, Composite("331234567890+12", kCcB, 180), "0103312345678903"},
        {BARCODE_EANX_CC, kEan8, Composite("1234567", kCcA, 30), "0100000012345670"},
        {BARCODE_UPCA_CC, kUpcA, Composite("61414101234", kCcB, 90), "0100614141012343"},
        {BARCODE_UPCE_CC, kUpcE, Composite("0121230", kCcA, 250), "0100012000001239"},
        {BARCODE_GS1_128_CC, kCode128, Composite("[01]03212345678906", kCcA, 10), "0103212345678906"},
        {BARCODE_GS1_128_CC, kCode128, Composite("[01]03212345678906[10]A1", kCcB), "010321234567890610A1\035"},
        {BARCODE_GS1_128_CC, kCode128, Composite("[10]A1[11]250101", kCcC, 170), "10A1\03511250101"},
        {BARCODE_DBAR_OMN_CC, kDatabar14, Composite("0361234567890", kCcA, 20), "0103612345678904"},
        {BARCODE_DBAR_OMNSTK_CC, kDatabar14, Composite("0361234567890", kCcB, 185), "0103612345678904"},
        {BARCODE_DBAR_STK_CC, kDatabar14, Composite("0361234567890", kCcA), "0103612345678904"},
        {BARCODE_DBAR_LTD_CC, kDatabarLimited, Composite("0351234567890", kCcA, 200), "0103512345678907"},
        {BARCODE_DBAR_EXP_CC, kDatabarExpanded, Composite("[01]03212345678906[10]A1", kCcB, 80),
         "010321234567890610A1\035"},
        {BARCODE_DBAR_EXPSTK_CC, kDatabarExpanded, Composite("[01]03212345678906[11]250101", kCcA, 170),
         "010321234567890611250101"},
    };
    for (const auto& [symbology, decoder, options, linear] : cases) {
        SCOPED_TRACE(options.primary);
        // The component adds 17261231 and 21Ab-12 with no separator between them, because element
        // 17 has a fixed length, and none at the end, because nothing follows.
        const auto results = Scan(Render(symbology, "[17]261231[21]Ab-12", options), CompositeConfig({decoder}));
        EXPECT_THAT(results, ReadsOnly(BarcodeTypeOf(decoder), std::string(linear) + "1726123121Ab-12"));
    }
}

TEST(Composites, FindsComponentsOfEveryHeight) {
    // A longer text needs more rows, so the length stands in for the component's height.
    for (const size_t length : {1, 12, 20, 30, 40}) {
        const std::string data = std::string(length, 'A');
        const ZVImage image = Render(BARCODE_UPCE_CC, "[91]" + data, Composite("0121230", kCcA, 5));
        // The literal is the UPC-E half's 0100012000001239 followed by the component's identifier
        // 91.
        EXPECT_THAT(Scan(image, CompositeConfig({kUpcE})), ReadsOnly("010001200000123991" + data));
    }
}

// Whichever half is read first fills the only place among the results.
TEST(Composites, GivesOneGs1ResultOverBothHalvesWhenOneIsAskedFor) {
    // CC-A is read by the kPDF417Micro decoder and CC-C by kPDF417, so both kinds of component
    // compete with the linear half for the one place.
    for (const int component : {kCcA, kCcC}) {
        for (const float height : {20.f, 70.f}) {
            RenderOptions options = Composite("[01]03212345678906", component, 15);
            options.height = height;
            Scene scene(900, 700);
            const ZVQuad outline = scene.Place(BARCODE_GS1_128_CC, "[21]SERIAL-0123456789", options);
            Config config = CompositeConfig({kCode128, kPDF417, kPDF417Micro});
            config.maximumResultsCount = 1;
            config.formatting = Formatting::kGS1;

            const auto results = Scan(scene.Photograph(), config);
            // Stops the test on failure, because the lines below index results[0].
            ASSERT_THAT(results, ReadsOnly(BarcodeType::kCode128, "010321234567890621SERIAL-0123456789"));
            EXPECT_TRUE(results[0].gs1);
            EXPECT_THAT(results[0].extra.at("formattedText"), testing::HasSubstr("SERIAL-0123456789"));
            // The outline is the one Place returned for the whole symbol, so the joined location
            // has to share more than four fifths of its area.
            EXPECT_GT(IntersectionArea(results[0].location, outline), 0.8f * ZVPolygonArea(outline));
        }
    }
}

// The decoder list converts to a Config in which enableComposite is not set. The linear half then
// keeps its plain 13 digits, without the 01 and the padding to 14 that joining gives it.
TEST(Composites, DeliversTheHalvesSeparatelyWhenSwitchedOff) {
    const auto results =
        Scan(Render(BARCODE_EANX_CC, "[21]1234", Composite("331234567890", kCcB)), {kEan13, kPDF417Micro});
    ASSERT_THAT(results, UnorderedElementsAre(HasText("3312345678903"), HasText("211234")));
    const auto component = std::ranges::find(results, BarcodeType::kPDF417Micro, &BaseResult::barcodeType);
    // The match is exact: these two entries and no others. The link entry is what still tells a
    // caller that the component belongs to a linear symbol.
    EXPECT_THAT(component->extra, UnorderedElementsAre(testing::Pair("gs1", "1"), testing::Pair("link", "1")));
}

// Cuts one encoded composite into its two halves and scans each alone. Either half is dropped when
// joining is on, since it says that a partner exists and none is in the image.
TEST(Composites, DeliversNoHalfThatAnnouncesAMissingPartner) {
    const Modules whole = Encode(BARCODE_GS1_128_CC, "[21]1234", Composite("[01]03212345678906", kCcC));
    const int linearRow = whole.height - 1;
    // The linear half is the last row of modules. The component takes the rows from 0 up to, but
    // not including, the one just above it: with 30 rows, linearRow is 29, the component is rows 0
    // to 27 and row 28 is left out. Each component row is drawn 3 modules tall and the single
    // linear row 40.
    for (const auto& [firstRow, rows, rowHeight] : {std::tuple{0, linearRow - 1, 3}, {linearRow, 1, 40}}) {
        Modules half{whole.width, rows * rowHeight};
        // Integer division repeats a source row: at a rowHeight of 3, y of 0, 1 and 2 all copy
        // firstRow. The modules are appended row by row, so y has to be the outer loop.
        for (int y = 0; y < half.height; ++y)
            for (int x = 0; x < half.width; ++x) half.dark.push_back(whole.At(x, firstRow + y / rowHeight));
        // Shows that the half is readable in itself, so the empty result below comes from the
        // missing partner and not from a poor drawing.
        EXPECT_THAT(Scan(Render(half), {kCode128, kPDF417}), testing::SizeIs(1));
        EXPECT_THAT(Scan(Render(half), CompositeConfig({kCode128, kPDF417})), testing::IsEmpty());
    }
}

// A plain EAN-13 stands above the composite, on the side where the composite's component lies. It
// must keep its plain 13 digits, while the component joins the linear half below it. With
// kPDF417Micro enabled, a component left over would appear as a third result.
TEST(Composites, LeavesANeighboursComponentAlone) {
    Scene scene(600, 600);
    scene.Place(BARCODE_EANX, "400638133393", {.height = 40, .pitch = 3, .centre = ZVPoint{300, 160}});
    RenderOptions options = Composite("331234567890", kCcA);
    options.height = 50;
    options.centre = ZVPoint{300, 330};
    scene.Place(BARCODE_EANX_CC, "[21]12", options);
    EXPECT_THAT(Scan(scene.Photograph(), CompositeConfig({kEan13, kPDF417Micro})),
                UnorderedElementsAre(HasText("4006381333931"), HasText("01033123456789032112")));
}

// Every linear symbol that can carry a component, with the element string that it contributes.
struct Host {
    int symbology;
    DecoderType decoder;
    std::string primary;
    // Ends in \035 where the last element has a variable length, so that a component's elements
    // can be appended directly.
    std::string elements;
};
const Host kHosts[] = {
    {BARCODE_EANX_CC, kEan13, "331234567890", "0103312345678903"},
    {BARCODE_EANX_CC, kEan8, "1234567", "0100000012345670"},
    {BARCODE_UPCA_CC, kUpcA, "61414101234", "0100614141012343"},
    {BARCODE_UPCE_CC, kUpcE, "0121230", "0100012000001239"},
    {BARCODE_GS1_128_CC, kCode128, "[01]03212345678906", "0103212345678906"},
    {BARCODE_DBAR_OMN_CC, kDatabar14, "0361234567890", "0103612345678904"},
    {BARCODE_DBAR_OMNSTK_CC, kDatabar14, "0361234567890", "0103612345678904"},
    {BARCODE_DBAR_STK_CC, kDatabar14, "0361234567890", "0103612345678904"},
    {BARCODE_DBAR_LTD_CC, kDatabarLimited, "0351234567890", "0103512345678907"},
    {BARCODE_DBAR_EXP_CC, kDatabarExpanded, "[01]03212345678906[10]A1", "010321234567890610A1\035"},
    {BARCODE_DBAR_EXPSTK_CC, kDatabarExpanded, "[01]03212345678906[11]250101", "010321234567890611250101"},
};

// Only GS1-128 takes CC-C.
std::vector<int> ComponentsOf(const Host& host) {
    if (host.symbology == BARCODE_GS1_128_CC) return {kCcA, kCcB, kCcC};
    return {kCcA, kCcB};
}

// A clean composite reads whole at every speed, down to modules of two pixels.
TEST(Composites, ReadsEveryCleanCompositeWholeAtEverySpeed) {
    for (const Host& host : kHosts)
        for (const int component : ComponentsOf(host))
            for (int speed = 0; speed <= 3; ++speed) {
                // Both PDF417 decoders are enabled, so a component delivered beside the joined
                // result would break ReadsOnly.
                Config config = CompositeConfig({host.decoder, kPDF417, kPDF417Micro});
                config.decodingSpeed = speed;
                RenderOptions options = Composite(host.primary, component);
                options.pitch = 2;
                EXPECT_THAT(Scan(Render(host.symbology, "[17]261231[21]Ab-12", options), config),
                            ReadsOnly(BarcodeTypeOf(host.decoder), host.elements + "1726123121Ab-12"))
                    << host.primary << " CC-" << static_cast<char>('A' + component - 1) << " at speed " << speed;
            }
}

// Wanted alone, a component is found where its linear symbol is, though that is not read for itself.
TEST(Composites, ReadsAComponentThatIsWantedAloneAtEverySpeed) {
    for (const Host& host : kHosts)
        for (const int component : ComponentsOf(host))
            for (int speed = 0; speed <= 3; ++speed) {
                // CC-C is an ordinary PDF417 symbol, while CC-A and CC-B are read as MicroPDF417.
                const DecoderType wanted = component == kCcC ? kPDF417 : kPDF417Micro;
                Config config = ConfigFor({wanted});
                config.decodingSpeed = speed;
                const ZVImage image = Render(host.symbology, "[17]261231[21]Ab-12", Composite(host.primary, component));
                EXPECT_THAT(Scan(image, config), ReadsOnly(BarcodeTypeOf(wanted), "1726123121Ab-12"))
                    << host.primary << " CC-" << static_cast<char>('A' + component - 1) << " at speed " << speed;
            }
}

// The rows of a component are found again closely once it is read, by lines that may also cross the linear half below
// it and find patterns there. Its corners stay within a row or two of the symbol, and the linear half that they point
// to is still found, at every speed.
TEST(Composites, LocatesASmallComponentOnItsSymbolAtEverySpeed) {
    constexpr float kSlackModules = 4;
    const RenderOptions options{.option1 = kCcB, .primary = "0361234567890", .pitch = 1.5f, .degrees = 5};
    Scene scene(480, 360);
    const ZVQuad outline = scene.Place(BARCODE_DBAR_STK_CC, "[17]261231[21]Ab-12", options);
    const ZVImage image = scene.Photograph();
    // Turns the slack into a scale factor. The slack is 4 modules of 1.5 pixels, or 6 pixels, at
    // both ends of the side from corner 0 to corner 3. For a side of 60 pixels the factor is 1 +
    // 12 / 60 = 1.2.
    const ZVQuad around = Inflated(outline, 1 + 2 * kSlackModules * options.pitch / Length(outline[3] - outline[0]));
    for (int speed = 0; speed <= 3; ++speed) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        Config alone = ConfigFor({kPDF417Micro});
        alone.decodingSpeed = speed;
        const auto components = Scan(image, alone);
        ASSERT_THAT(components, ReadsOnly(BarcodeType::kPDF417Micro, "1726123121Ab-12"));
        for (const ZVPoint corner : components[0].location) EXPECT_TRUE(ZVPointInQuad(corner, around));
        // Scans the same image again for the whole symbol, so a component located too loosely at
        // this speed would show up as a failed join.
        Config whole = CompositeConfig({kDatabar14, kPDF417, kPDF417Micro});
        whole.decodingSpeed = speed;
        EXPECT_THAT(Scan(image, whole), ReadsOnly(BarcodeType::kDatabar14, "01036123456789041726123121Ab-12"));
    }
}

}  // namespace
}  // namespace NSZentrova
