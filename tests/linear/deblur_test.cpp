/*
 * Checks that retail barcodes blurred until their narrow bars vanish can still be read by
 * comparison with templates, and that nothing is read where nothing should be. Most tests draw a
 * symbol, photograph it with blur and noise, and pass the picture to the whole scanner with
 * deblurring switched on. The last two go beneath the scanner: one calls the band reader with a
 * chosen budget, the other compares the bounded search for a smooth pair with a plain search over
 * the same templates.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "foundation/geometry.h"
#include "linear/deblur/bands.h"
#include "linear/deblur/comparison.h"
#include "model/options.h"
#include "support/scan.h"
#include "support/scoped_option.h"

namespace NSZentrova {
namespace {

using enum DecoderType;

// Blurred by a whole module, so that narrow bars leave no run of their own.
const RenderOptions kDefocused{
    .pitch = 3.5f, .degrees = 5, .frameWidth = 640, .frameHeight = 480, .blur = 3.4f, .noise = 1};

// Scans made with a bare ConfigFor leave this switch untouched, so comparing the two shows what
// deblurring adds.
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
    // All four types stay enabled for each symbol, so the scan must also choose the right type.
    for (const auto& [symbology, digits, type] : symbols)
        for (const float degrees : {5.f, 185.f}) {
            SCOPED_TRACE(std::string(digits) + " at " + std::to_string(degrees));
            RenderOptions options = kDefocused;
            options.degrees = degrees;
            // One type is enough to cover light bars on dark, so UPC-A is drawn that way at both
            // angles.
            options.inverted = type == BarcodeType::kUpcA;
            Scene scene(options.frameWidth, options.frameHeight);
            const ZVQuad truth = scene.Place(symbology, digits, options);
            const auto results = Scan(scene.Photograph(options), Deblurring({kEan13, kUpcA, kEan8, kUpcE}));
            EXPECT_THAT(results, ReadsOnly(type, digits));
            // A failed EXPECT does not stop the test, so an empty result must skip the checks that
            // index results[0].
            if (results.empty()) continue;
            EXPECT_TRUE(results[0].templateMatching);
            // Corners 0 and 3 bound the edge where the symbol begins. At 185 degrees that edge
            // lies on the right of the picture, so a location that started from the wrong end
            // would fail here.
            EXPECT_LT(ZVPointDistanceFromLine(results[0].location[0], truth[0], truth[3]), 8);
            EXPECT_GT(IntersectionArea(results[0].location, truth), 0.5f * ZVPolygonArea(truth));
        }
}

// The bars blur as light does, and the camera's gamma curve comes after.
ZVImage ThroughGamma(ZVImage image) {
    constexpr float kGamma = 2.2f;
    // Black and white stay as they are while the greys between them grow lighter: 128 becomes 186.
    // The result stays within 0 to 255, so the cast loses nothing.
    for (uint8_t& pixel : image.Bytes())
        pixel = static_cast<uint8_t>(std::lround(255 * std::pow(pixel / 255.f, 1 / kGamma)));
    return image;
}

TEST(Deblur, ReadsASymbolWhoseAddOnBlurHasJoinedToIt) {
    // The digits after the plus sign are the add-on, which the expected text leaves out.
    const std::tuple<int, std::string_view, BarcodeType, std::string_view> symbols[] = {
        {BARCODE_EANX_CHK, "9780345460950+51595", BarcodeType::kEan13, "9780345460950"},
        {BARCODE_EANX_CHK, "4006381333931+12", BarcodeType::kEan13, "4006381333931"},
        {BARCODE_UPCA_CHK, "036000291452+12345", BarcodeType::kUpcA, "036000291452"},
    };
    for (const auto& [symbology, text, type, digits] : symbols)
        for (const float blur : {3.f, 3.6f})
            for (const float degrees : {5.f, 185.f}) {
                SCOPED_TRACE(std::string(text) + " blurred by " + std::to_string(blur) + " at " +
                             std::to_string(degrees));
                RenderOptions options = kDefocused;
                // At 3.5 pixels per module the two blurs fall on either side of one module, about
                // 0.86 and 1.03 of it.
                options.blur = blur;
                options.degrees = degrees;
                EXPECT_THAT(Scan(ThroughGamma(Render(symbology, text, options)), Deblurring({kEan13, kUpcA})),
                            ReadsOnly(type, digits));
            }
}

TEST(Deblur, ReadsASymbolSeenAslant) {
    const std::tuple<int, std::string_view, BarcodeType> symbols[] = {
        {BARCODE_EANX_CHK, "4006381333931", BarcodeType::kEan13},
        {BARCODE_UPCA_CHK, "036000291452", BarcodeType::kUpcA},
    };
    for (const auto& [symbology, digits, type] : symbols)
        for (const float tilt : {0.07f, -0.07f}) {  // one end is 15 % larger than the other
            SCOPED_TRACE(std::string(digits) + " tilted by " + std::to_string(tilt));
            RenderOptions options = kDefocused;
            // This gives 3.15 pixels, a little under the 3.4 of the shared options.
            options.blur = 0.9f * options.pitch;
            options.tilt = tilt;
            EXPECT_THAT(Scan(ThroughGamma(Render(symbology, digits, options)), Deblurring({kEan13, kUpcA})),
                        ReadsOnly(type, digits));
        }
}

TEST(Deblur, ResultsFollowTheSettings) {
    const ZVImage upcE = Render(BARCODE_UPCE_CHK, "04252614", kDefocused);
    // The same picture gives nothing without deblurring, so the readings below can be credited to
    // it.
    EXPECT_THAT(Scan(upcE, {kUpcE}), testing::IsEmpty());

    Config expanding = Deblurring({kUpcE});
    expanding[kUpcE].expandToUPCA = true;
    // The last data digit, 1, says where the zeros go: 425261 becomes 42100 and 00526, between the
    // number system 0 and the check digit 4.
    EXPECT_THAT(Scan(upcE, expanding), ReadsOnly("042100005264"));
    // Declared after the expansion check, so that check runs under the default. The option then
    // holds to the end of the test, for the UPC-A scan too.
    const ScopedOption noLeadingZero(options::upceLeadingZero, 0);
    EXPECT_THAT(Scan(upcE, Deblurring({kUpcE})), ReadsOnly("4252614"));

    // UPC-A has the same bars as an EAN-13 that begins with 0, yet it must not be reported when
    // only EAN-13 is enabled.
    EXPECT_THAT(Scan(Render(BARCODE_UPCA_CHK, "036000291452", kDefocused), Deblurring({kEan13})), testing::IsEmpty());
}

TEST(Deblur, InventsNothingFromOtherBlurredBars) {
    for (const auto& [symbology, text] :
         {std::pair{BARCODE_CODE128, "40063813339"}, {BARCODE_CODE93, "400638"}, {BARCODE_C25INTER, "4006381333"}})
        EXPECT_THAT(Scan(Render(symbology, text, kDefocused), Deblurring({kEan13, kUpcA, kEan8, kUpcE, kUpcE1})),
                    testing::IsEmpty());
}

// A picture of bar-like print that holds no symbol would take the templates a long time to rule out.
TEST(Deblur, StopsWhenTheBudgetOrTheDeadlineIsSpent) {
    Scene scene(kDefocused.frameWidth, kDefocused.frameHeight);
    const ZVQuad truth = scene.Place(BARCODE_EANX_CHK, "4006381333931", kDefocused);
    const ZVImage picture = scene.Photograph(kDefocused);
    const Config config = Deblurring({kEan13});
    // Only the budget differs between the calls, so a failed read can have no other cause.
    const auto read = [&](linear::Templates::MatchBudget budget) {
        return linear::ReadBandsByTemplates(picture, truth, 1000, config, false, budget);
    };
    // This read must succeed first, or the two refusals below would prove nothing. Each of them
    // then changes one limit and keeps the other.
    const auto found = read({1'000'000, Deadline()});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->textualData, "4006381333931");
    EXPECT_FALSE(read({0, Deadline()}));
    EXPECT_FALSE(read({1'000'000, Deadline(std::chrono::milliseconds(0))}));
}

// The search for a pair smooth enough to outdo the agreeing ones gives templates up part way through their roughness,
// and screens them only at the end: neither may lose the smoothest, with the bound just at or just below its
// roughness. The windows are templates of the same blur, which one of them matches exactly, and of others. The rows
// searched end inside a vector.
TEST(Deblur, SearchForASmoothPairKeepsTheSmoothest) {
    using namespace linear::Templates;
    const std::span<const TemplateSet> sets = InitTemplatesSets();
    const TemplateColumns& pairs = sets[0].pairs;
    // The search leaves out kCodes templates at each end, so its range differs from the full one
    // measured below.
    const int first = kCodes;
    const int end = pairs.count - kCodes;
    // The fixed seed gives the same windows and masks on each run, so a failing trial can be
    // repeated.
    std::mt19937 random(5);
    for (int trial = 0; trial < 40; ++trial) {
        // Every third trial takes its window from the set being searched, which gives the exact
        // match; the others take it from another set.
        const TemplateColumns& source = sets[trial % 3].pairs;
        const int model = static_cast<int>(random() % source.count);
        std::array<float, kWindowLength> samples{};
        // Sample k of all templates is stored together, so one template's samples lie source.count
        // apart.
        for (int k = 0; k < kWindowLength; ++k) samples[k] = source.samples[k * source.count + model];
        const Window window(samples);
        std::array<uint8_t, kCodes * kCodes> admitted{};
        for (uint8_t& one : admitted) one = random() % 4 != 0;
        for (const bool inverted : {false, true}) {
            const Comparison how{.inverted = inverted, .trim = 1};
            std::array<uint16_t, kCodes * kCodes> roughness{};
            std::array<uint8_t, kCodes * kCodes> alike{};
            MeasureRoughness(window, pairs, how, 0, pairs.count, roughness);
            ScreenTemplates(window.descriptor, pairs, inverted, 0, pairs.count, alike);
            int smoothest = std::numeric_limits<uint16_t>::max();
            // The plain search sets the rule: a pair counts only if it is both admitted and alike.
            for (int i = first; i < end; ++i)
                if (admitted[i] && alike[i]) smoothest = std::min<int>(smoothest, roughness[i]);
            SCOPED_TRACE(testing::Message()
                         << "trial " << trial << (inverted ? " inverted" : "") << ", smoothest " << smoothest);
            const auto find = [&](int least, int most) {
                return IsAnyAsSmooth(window, pairs, how, true, first, end, admitted, least, most);
            };
            EXPECT_TRUE(find(0, smoothest));
            EXPECT_FALSE(find(0, smoothest - 1));
            bool rougherAdmitted = false;
            for (int i = first; i < end; ++i) rougherAdmitted |= admitted[i] && alike[i] && roughness[i] > smoothest;
            // Both bounds are inclusive. If the qualifying roughnesses were 40, 40 and 55, a
            // search up to 40 would succeed, one up to 39 would fail, and one from 41 would find
            // the 55. With only the two 40s, the last would have to fail.
            EXPECT_EQ(find(smoothest + 1, kWhite * kWindowLength), rougherAdmitted);
        }
    }
}

}  // namespace
}  // namespace NSZentrova
