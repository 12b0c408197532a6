#include <cmath>
#include <random>

#include "foundation/geometry.h"
#include "pdf417/detector/micro_tables.h"
#include "support/scan.h"

namespace NSZentrova {
namespace {

using testing::IsEmpty;

constexpr std::string_view kText = "The quick brown fox, 1234567890123456; jumps {over} the LAZY dog.";
constexpr int kColumn = 17;  // modules

std::vector<BaseResult> ScanStacked(const ZVImage& image) {
    return Scan(image, {DecoderType::kPDF417, DecoderType::kPDF417Micro});
}

// Rows three modules high, so that they can be damaged one by one.
Modules Symbol(int level, int columns, int symbology = BARCODE_PDF417) {
    const Modules rows = Encode(symbology, kText, {.option1 = level, .option2 = columns});
    Modules symbol{rows.width, 3 * rows.height};
    for (int y = 0; y < symbol.height; ++y)
        for (int x = 0; x < symbol.width; ++x) symbol.dark.push_back(rows.At(x, y / 3));
    return symbol;
}

void Erase(Modules& symbol, ZVRectInt area) {
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) symbol.Set(x, y, false);
}

TEST(Pdf417, ReadsEveryByteAndEveryTextCharacter) {
    std::string bytes, text;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    for (int value = ' '; value <= '~'; ++value) (text += static_cast<char>(value)) += "aB";
    for (const std::string& data : {bytes, text + "\r\n\t", std::string(100, '0') + "7", std::string("\351ABCDEFG")}) {
        const auto results = ScanStacked(Render(BARCODE_PDF417, data, {.pitch = 3}));
        ASSERT_EQ(results.size(), 1) << data;
        EXPECT_EQ(AsText(results[0].binaryData), data);
    }
}

TEST(Pdf417, ReadsEveryShapeAndLevel) {
    for (const auto& [level, columns] : {std::pair{0, 1}, {1, 2}, {2, 12}, {5, 5}, {8, 7}, {8, 30}})
        EXPECT_THAT(ScanStacked(Render(BARCODE_PDF417, kText, {.option1 = level, .option2 = columns, .pitch = 2.5f})),
                    ReadsOnly(BarcodeType::kPDF417, kText))
            << "level " << level << ", " << columns << " columns";
}

TEST(Pdf417, ReadsCompactSymbolsWhichHaveOnlyOneIndicatorColumn) {
    for (const int columns : {2, 3, 4, 8})
        EXPECT_THAT(Scan(Render(BARCODE_PDF417COMP, kText, {.option2 = columns}), {DecoderType::kPDF417}),
                    ReadsOnly(kText))
            << columns;
}

TEST(Pdf417, ReadsAndLocatesBothKindsInEveryPose) {
    constexpr float kTolerance = 5;  // modules: the outermost rows may be extrapolated
    const RenderOptions poses[] = {
        {.degrees = 45},
        {.degrees = 90},
        {.degrees = 135},
        {.degrees = 180, .tilt = 0.15f},
        {.degrees = 270, .inverted = true},
        {.degrees = 10, .mirrored = true},
        {.pitch = 1.5f, .degrees = 5},
        {.degrees = 200, .blur = 2.4f, .noise = 3},
    };
    for (const int symbology : {BARCODE_PDF417, BARCODE_MICROPDF417}) {
        for (RenderOptions pose : poses) {
            SCOPED_TRACE(testing::Message() << "symbology " << symbology << " at " << pose.degrees);
            pose.option2 = 3;
            Scene scene(900, 900);
            const ZVQuad outline = scene.Place(symbology, kText, pose);
            const auto results = ScanStacked(scene.Photograph(pose));
            ASSERT_THAT(results, ReadsOnly(kText));
            for (int corner = 0; corner < 4; ++corner)
                EXPECT_LT(Length(results[0].location[corner] - outline[corner]), kTolerance * pose.pitch) << corner;
        }
    }
}

TEST(Pdf417, ReadsAPictureWithOnePixelForEachModule) {
    const Modules rows = Encode(BARCODE_PDF417, kText, {.option1 = 5, .option2 = 4});
    constexpr int kMargin = 10;
    ZVImage image = ZVImage::Filled(rows.width + 2 * kMargin, rows.height + 2 * kMargin, 255);
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x) image.At(x + kMargin, y + kMargin) = rows.At(x, y) ? 0 : 255;
    EXPECT_THAT(ScanStacked(image), ReadsOnly(kText));
}

// Some printers leave a line of paper between the rows, which cuts every edge at each row's end. Where a probe across
// the bars runs beside such a line, the edges it meets are corners, whose gradient leans far from the bars' way; the
// trace from there must still follow the edge along the bars. Upright and turned a quarter either way, with margins
// that put the probes at every offset from the lines.
TEST(Pdf417, ReadsRowsWithLinesOfPaperBetweenThem) {
    const std::string text(80, 'A');
    const Modules rows = Encode(BARCODE_PDF417, text, {.option2 = 4});
    constexpr int kModule = 2;             // pixels
    constexpr float kRow = 14.f / 3;       // pixels
    constexpr float kPaperLine = 4.f / 3;  // pixels at the end of each row
    for (const int turn : {0, 1, 3}) {
        for (int margin = 0; margin < 6; ++margin) {
            const int width = rows.width * kModule + 2 * margin;
            const int height = Round(rows.height * kRow) + 2 * margin;
            const bool across = turn % 2 == 1;
            ZVImage image = ZVImage::Filled(across ? height : width, across ? width : height, 255);
            for (int y = 0; y < height - 2 * margin; ++y) {
                const float inRow = std::fmod(y + 0.5f, kRow);
                const int row = Truncate((y + 0.5f) / kRow);
                if (inRow >= kRow - kPaperLine || row >= rows.height) continue;
                for (int x = 0; x < width - 2 * margin; ++x) {
                    if (!rows.At(x / kModule, row)) continue;
                    const int u = x + margin, v = y + margin;
                    if (turn == 0) image.At(u, v) = 0;
                    if (turn == 1) image.At(height - 1 - v, u) = 0;
                    if (turn == 3) image.At(v, width - 1 - u) = 0;
                }
            }
            for (int speed = 0; speed <= 3; ++speed) {
                Config config = ConfigFor({DecoderType::kPDF417});
                config.decodingSpeed = speed;
                EXPECT_THAT(Scan(image, config), ReadsOnly(text))
                    << "turned " << 90 * turn << ", margin " << margin << ", speed " << speed;
            }
        }
    }
}

TEST(Pdf417, ReadsWithEitherSideTornOffOrAHoleInTheMiddle) {
    const Modules whole = Symbol(4, 5);
    for (const ZVRectInt damage : {ZVRectInt{0, 0, 2 * kColumn, whole.height},
                                   {7 * kColumn, 0, 2 * kColumn + 1, whole.height},
                                   {3 * kColumn + 5, 15, 2 * kColumn, 15}}) {
        Modules symbol = whole;
        Erase(symbol, damage);
        EXPECT_THAT(ScanStacked(Render(symbol, {.degrees = 8})), ReadsOnly(kText)) << damage.x;
    }
}

// Rows many modules high give every bar of a codeword an edge as long as a row, and such a region looks linear.
TEST(Pdf417, ReadsRowsManyModulesHigh) {
    constexpr std::string_view kShortText = "This is just a test.";
    struct Case {
        int rows;
        float rowHeight;  // modules
        float degrees;
        float tilt;
    };
    for (const auto& [rows, rowHeight, degrees, tilt] :
         {Case{3, 40, 0, 0}, Case{4, 30, 0, 0}, Case{4, 20, 7, 0.15f}, Case{6, 40, 7, 0}}) {
        const RenderOptions options{
            .option2 = 6, .option3 = rows, .height = rowHeight * rows, .pitch = 2, .degrees = degrees, .tilt = tilt};
        EXPECT_THAT(ScanStacked(Render(BARCODE_PDF417, kShortText, options)), ReadsOnly(kShortText))
            << rows << " rows of " << rowHeight << " modules";
    }
}

// A scan line between the indicator columns of a bent symbol runs through the row above or the row below.
TEST(Pdf417, PutsCodewordsOfANeighbouringRowInTheirPlace) {
    constexpr int kSag = 3;
    const Modules flat = Symbol(2, 6);
    for (const int sag : {-kSag, kSag}) {
        Modules bent{flat.width, flat.height + 2 * kSag};
        bent.dark.resize(bent.width * bent.height);
        for (int x = 0; x < flat.width; ++x) {
            const bool inMiddle = x >= 4 * kColumn && x < 6 * kColumn;
            for (int y = 0; y < flat.height; ++y) bent.Set(x, y + kSag + (inMiddle ? sag : 0), flat.At(x, y));
        }
        EXPECT_THAT(ScanStacked(Render(bent, {.pitch = 3})), ReadsOnly(kText)) << sag;
    }
}

// With two check codewords, one scrambled symbol in about twenty lies within a single correction of a valid one.
TEST(Pdf417, InventsNothingFromScrambledCodewords) {
    const Modules whole = Symbol(0, 4);
    std::mt19937 random(1);
    for (int trial = 0; trial < 60; ++trial) {
        Modules symbol = whole;
        for (int row = 3; row < 6; ++row) {  // swaps with codewords of the same cluster
            const int from = (2 + static_cast<int>(random() % 4)) * kColumn;
            const int to = (2 + static_cast<int>(random() % 4)) * kColumn;
            for (int y = 3 * row; y < 3 * row + 3; ++y)
                for (int x = 0; x < kColumn; ++x) symbol.Set(to + x, y, whole.At(from + x, y + 9));
        }
        EXPECT_THAT(ScanStacked(Render(symbol, {.pitch = 2})), IsEmpty()) << trial;
    }
}

TEST(Pdf417, ReadsOnlyTheKindThatIsEnabled) {
    EXPECT_THAT(Scan(Render(BARCODE_PDF417, kText), {DecoderType::kPDF417Micro}), IsEmpty());
    EXPECT_THAT(Scan(Render(BARCODE_MICROPDF417, kText), {DecoderType::kPDF417}), IsEmpty());
}

TEST(MicroPdf417, ReadsEveryVersion) {
    for (const pdf417::MicroVersion& version : pdf417::ZVPDFMICRO_VERSION_TABLE) {
        if (version.isCompositeA) continue;
        const int dataCount = version.columns * version.rows - version.checkCount;
        std::string text;
        for (int i = 0; i < 2 * (dataCount - 1); ++i) text += static_cast<char>('A' + i * i % 26);
        const RenderOptions options{.option2 = version.columns, .pitch = 3, .degrees = 12};
        ASSERT_EQ(Encode(BARCODE_MICROPDF417, text, options).height, version.rows);
        EXPECT_THAT(ScanStacked(Render(BARCODE_MICROPDF417, text, options)), ReadsOnly(BarcodeType::kPDF417Micro, text))
            << version.columns << " x " << version.rows;
    }
}

TEST(MicroPdf417, ReadsByTheCentrePatternsWhenTheLeftOnesAreGone) {
    for (const int columns : {3, 4}) {
        Modules symbol = Symbol(-1, columns, BARCODE_MICROPDF417);
        Erase(symbol, {0, 0, pdf417::kRapModules, symbol.height});
        EXPECT_THAT(ScanStacked(Render(symbol)), ReadsOnly(kText)) << columns;
    }
}

// MicroPDF417 needs a quiet zone of one module, PDF417 of two. Close up, that is many pixels, yet few modules; at
// every speed both read with no more, and with none where the picture ends at the symbol's edge. The corners enclose
// the whole symbol, its outermost patterns included.
TEST(Pdf417, ReadsAndLocatesWithTheNarrowestQuietZoneOrNoneAtAnyScaleAndSpeed) {
    const struct {
        int symbology;
        int columns;
        int quietZone;  // modules
    } cases[] = {{BARCODE_MICROPDF417, 1, 1}, {BARCODE_MICROPDF417, 2, 1}, {BARCODE_MICROPDF417, 4, 1},
                 {BARCODE_PDF417, 2, 2},      {BARCODE_MICROPDF417, 1, 0}, {BARCODE_MICROPDF417, 3, 0},
                 {BARCODE_PDF417, 2, 0}};
    for (const auto& [symbology, columns, quietZone] : cases) {
        // Rows twice as high as a module is wide, as encoders print them.
        const Modules rows = Encode(symbology, "Zentrova 0123", {.option2 = columns});
        Modules symbol{rows.width, 2 * rows.height};
        for (int y = 0; y < symbol.height; ++y)
            for (int x = 0; x < symbol.width; ++x) symbol.dark.push_back(rows.At(x, y / 2));
        for (const float pitch : {2.f, 3.f, 8.f, 20.f})
            for (int speed = 0; speed <= 3; ++speed) {
                SCOPED_TRACE(testing::Message() << symbology << ", " << columns << " columns, quiet zone " << quietZone
                                                << ", " << pitch << " pixels a module, speed " << speed);
                Config config = ConfigFor({DecoderType::kPDF417, DecoderType::kPDF417Micro});
                config.decodingSpeed = speed;
                const RenderOptions options{.pitch = pitch,
                                            .frameWidth = Round((symbol.width + 2 * quietZone) * pitch),
                                            .frameHeight = Round((symbol.height + 2 * quietZone) * pitch)};
                const auto results = Scan(Render(symbol, options), config);
                ASSERT_THAT(results, ReadsOnly("Zentrova 0123"));
                const ZVQuad symbolCorners =
                    ZVRect{quietZone * pitch, quietZone * pitch, symbol.width * pitch, symbol.height * pitch}.Corners();
                // The outermost rows are extrapolated from a few, which can tilt the outline a little.
                for (int corner = 0; corner < 4; ++corner)
                    EXPECT_LT(Length(results[0].location[corner] - symbolCorners[corner]), 3 * pitch + 1) << corner;
            }
    }
}

// The three kinds of row indicator take turns from row to row, so a scan of the column every three rows would only
// ever meet one kind: 30 scans over 90 rows, or 20 over 60.
TEST(Pdf417, LearnsTheSizeWhateverTheNumberOfRows) {
    for (const int rows : {60, 90}) {
        const std::string text(rows * 8, 'A');
        const RenderOptions options{.option2 = 8, .option3 = rows, .pitch = 2};
        ASSERT_EQ(Encode(BARCODE_PDF417, text, options).height, rows);
        for (int speed = 0; speed <= 3; ++speed) {
            Config config = ConfigFor({DecoderType::kPDF417});
            config.decodingSpeed = speed;
            EXPECT_THAT(Scan(Render(BARCODE_PDF417, text, options), config), ReadsOnly(text))
                << rows << " rows, speed " << speed;
        }
    }
}

// Two symbols side by side make one bar region, whose lines group to either of them; the other is read in the rest.
// The picture's edge cuts through the data columns, at the end of the rows or, mirrored, at their start. Every
// codeword counts in the error correction: a cut may read as the whole symbol, where it corrects what is lost, and
// never as a shorter one.
TEST(Pdf417, NeverReadsASymbolCutByThePicturesEdgeAsAnotherText) {
    for (const int symbology : {BARCODE_PDF417, BARCODE_MICROPDF417}) {
        for (const bool mirrored : {false, true}) {
            const ZVImage whole = Render(symbology, kText, {.option2 = 4, .pitch = 2, .mirrored = mirrored});
            for (const int speed : {1, 3}) {
                Config config = ConfigFor({DecoderType::kPDF417, DecoderType::kPDF417Micro});
                config.decodingSpeed = speed;
                SCOPED_TRACE(testing::Message()
                             << "symbology " << symbology << (mirrored ? " mirrored" : "") << " at speed " << speed);
                ASSERT_THAT(Scan(whole, config), ReadsOnly(kText));
                for (int width = whole.width * 2 / 5; width < whole.width * 4 / 5; width += 6) {
                    const ZVImage cut =
                        ZVGetCroppedImage(whole, {mirrored ? whole.width - width : 0, 0, width, whole.height});
                    for (const BaseResult& result : Scan(cut, config))
                        EXPECT_EQ(result.textualData, kText) << "cut at " << width;
                }
            }
        }
    }
}

TEST(Pdf417, ReadsBothOfTwoSymbolsSideBySide) {
    constexpr float kPitch = 2;
    constexpr float kGap = 5 * kPitch;
    const ZVPoint left = PrintedSize(BARCODE_PDF417, "A", {.pitch = kPitch});
    const ZVPoint right = PrintedSize(BARCODE_PDF417, "B2", {.pitch = kPitch});
    const float both = left.x + kGap + right.x;
    constexpr int kMargins = 100;  // pixels, beyond the quiet zones
    const int width = static_cast<int>(std::ceil(both)) + kMargins;
    constexpr int kHeight = 360;
    constexpr float kMiddle = kHeight / 2.f;
    Scene scene(width, kHeight);
    const float start = (static_cast<float>(width) - both) / 2;
    scene.Place(BARCODE_PDF417, "A", {.pitch = kPitch, .centre = ZVPoint{start + left.x / 2, kMiddle}});
    scene.Place(BARCODE_PDF417, "B2",
                {.pitch = kPitch, .centre = ZVPoint{start + left.x + kGap + right.x / 2, kMiddle}});
    const ZVImage frame = scene.Photograph({.pitch = kPitch});
    for (int speed = 0; speed <= 3; ++speed) {
        Config config = ConfigFor({DecoderType::kPDF417});
        config.decodingSpeed = speed;
        std::vector<std::string> texts;
        for (const BaseResult& result : Scan(frame, config)) texts.push_back(result.textualData);
        EXPECT_THAT(texts, testing::UnorderedElementsAre("A", "B2")) << "speed " << speed;
    }
}

}  // namespace
}  // namespace NSZentrova
