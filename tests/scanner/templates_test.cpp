/*
 * Applies each settings template and checks that nothing of the one before it survives, that an
 * unknown value leaves the settings as they were, and that a drawn symbol of a suitable kind can
 * then be read. The fixture's settings and recorder are shared by all the rounds of a test, so its
 * loops replace or clear them where a leftover would matter.
 */
#include "scanner/fixture.h"

namespace NSZentrova::scanner {
namespace {

using Template = ZentrovaHelper::ZentrovaConfigTemplate;

class Templates : public ScannerTest {
protected:
    std::string Apply(Template configTemplate) {
        return OutputOf([&] { ZentrovaHelper::applyConfigSettingsFromTemplate(settings, configTemplate); });
    }
    std::string Export() const { return ZentrovaHelper::configToJSON(*settings).value(); }
};

TEST_F(Templates, EachAppliesWithoutAWarningAndLeavesNothingOfAnother) {
    // Counts from 0 up to ar, so an enumerator declared after ar would not be tried.
    for (int i = 0; i <= static_cast<int>(Template::ar); ++i) {
        SCOPED_TRACE(i);
        const auto configTemplate = static_cast<Template>(i);
        EXPECT_EQ(Apply(configTemplate), "");
        EXPECT_FALSE(settings->decoderConfig()->ocrText().enabled());
        EXPECT_EQ(settings->closeSessionOnResultEnabled(), configTemplate != Template::ar);

        // These settings have also been through the templates of the earlier rounds, while the
        // next ones start from the defaults. Equal exports mean that the template itself sets
        // whatever an earlier one had changed.
        const std::string afterThePrevious = Export();
        settings = ZentrovaConfig::initWithDefaultDecoderConfig();
        Apply(configTemplate);
        EXPECT_TRUE(Export() == afterThePrevious);
    }
}

TEST_F(Templates, AnUnknownOneChangesNothing) {
    const std::string before = Export();
    int calls = 0;
    ZentrovaHelper::applyConfigSettingsFromTemplate(settings, static_cast<Template>(15),
                                                    [&](const auto& /*same*/) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Export(), before);
}

TEST_F(Templates, EachReadsASymbolOfItsKind) {
    struct Case {
        const char* name;
        int symbology;
        const char* text;
        RenderOptions options = {};
        // Falls back to the encoded text; the composite case differs because the brackets around
        // its 10 are not part of what is read.
        const char* expected = text;
    };
    const Case cases[] = {
        {"all", BARCODE_AZTEC, "Anything at all"},
        {"pdf_optimized", BARCODE_PDF417, "Stacked rows"},
        {"qr", BARCODE_QRCODE, "https://example.com"},
        {"retail_1d", BARCODE_EANX_CHK, "4006381333931", {.blur = 1}},
        {"industrial_1d", BARCODE_C25INTER, "12345670"},
        {"all_2d", BARCODE_DATAMATRIX, "Matrix"},
        {"dpm",
         BARCODE_DATAMATRIX,
         "PART-7",
         {.option3 = DM_SQUARE, .dotSize = 0.7F, .pitch = 10, .degrees = 10, .blur = 0.8F}},
        {"vin", BARCODE_CODE39, "1M8GDM9AXKP042788"},
        {"all_1d", BARCODE_CODE93, "LINEAR"},
        {"gallery_scan", BARCODE_QRCODE, "Photo", {.degrees = 30}},
        {"composite", BARCODE_GS1_128_CC, "[10]LOT7", {.gs1 = true, .primary = "[01]09501101530003"}, "10LOT7"},
        {"ar", BARCODE_CODE128, "Shelf 3"},
    };
    for (Case c : cases) {
        c.options.frameWidth = 1280;
        c.options.frameHeight = 720;
        Apply(ZentrovaHelper::templateNamed(c.name).value());
        // The match below expects exactly one report, so those of the previous case have to go.
        recorder->texts.clear();
        Start();
        Show(ToBitmap(Render(c.symbology, c.text, c.options)));
        EXPECT_THAT(recorder->texts, ElementsAre(ElementsAre(HasSubstr(c.expected)))) << c.name;
    }
}

}  // namespace
}  // namespace NSZentrova::scanner
