#include "foundation/geometry.h"
#include "model/options.h"
#include "support/scan.h"
#include "support/scoped_option.h"

namespace NSZentrova {
namespace {

using enum DecoderType;

// Blurred by a whole module, so that narrow bars leave no run of their own.
const RenderOptions kDefocused{
    .pitch = 3.5f, .degrees = 5, .frameWidth = 640, .frameHeight = 480, .blur = 3.4f, .noise = 1};

Config Deblurring(std::initializer_list<DecoderType> decoders) {
    Config config = ConfigFor(decoders);
    config.upcEanDeblur = true;
    return config;
}

TEST(Deblur, ReadsEveryRetailTypeInBothDirectionsAndPolarities) {
    const std::tuple<int, std::string_view, BarcodeType> symbols[] = {
        {BARCODE_EANX_CHK, "4006381333931", BarcodeType::kEan13},
        {BARCODE_UPCA_CHK, "036000291452", BarcodeType::kUpcA},
        {BARCODE_EANX_CHK, "96385074", BarcodeType::kEan8},
        {BARCODE_UPCE_CHK, "04252614", BarcodeType::kUpcE},
    };
    for (const auto& [symbology, digits, type] : symbols)
        for (const float degrees : {5.f, 185.f}) {
            SCOPED_TRACE(std::string(digits) + " at " + std::to_string(degrees));
            RenderOptions options = kDefocused;
            options.degrees = degrees;
            options.inverted = type == BarcodeType::kUpcA;
            Scene scene(options.frameWidth, options.frameHeight);
            const ZVQuad truth = scene.Place(symbology, digits, options);
            const auto results = Scan(scene.Photograph(options), Deblurring({kEan13, kUpcA, kEan8, kUpcE}));
            EXPECT_THAT(results, ReadsOnly(type, digits));
            if (results.empty()) continue;
            EXPECT_TRUE(results[0].templateMatching);
            EXPECT_LT(ZVPointDistanceFromLine(results[0].location[0], truth[0], truth[3]), 8);
            EXPECT_GT(IntersectionArea(results[0].location, truth), 0.5f * ZVPolygonArea(truth));
        }
}

TEST(Deblur, ResultsFollowTheSettings) {
    const ZVImage upcE = Render(BARCODE_UPCE_CHK, "04252614", kDefocused);
    EXPECT_THAT(Scan(upcE, {kUpcE}), testing::IsEmpty());

    Config expanding = Deblurring({kUpcE});
    expanding[kUpcE].expandToUPCA = true;
    EXPECT_THAT(Scan(upcE, expanding), ReadsOnly("042100005264"));
    const ScopedOption noLeadingZero(options::upceLeadingZero, 0);
    EXPECT_THAT(Scan(upcE, Deblurring({kUpcE})), ReadsOnly("4252614"));

    EXPECT_THAT(Scan(Render(BARCODE_UPCA_CHK, "036000291452", kDefocused), Deblurring({kEan13})), testing::IsEmpty());
}

TEST(Deblur, InventsNothingFromOtherBlurredBars) {
    for (const auto& [symbology, text] :
         {std::pair{BARCODE_CODE128, "40063813339"}, {BARCODE_CODE93, "400638"}, {BARCODE_C25INTER, "4006381333"}})
        EXPECT_THAT(Scan(Render(symbology, text, kDefocused), Deblurring({kEan13, kUpcA, kEan8, kUpcE, kUpcE1})),
                    testing::IsEmpty());
}

}  // namespace
}  // namespace NSZentrova
