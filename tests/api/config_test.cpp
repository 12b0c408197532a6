/*
 * Checks that the accessors of Config reach the decoders they are named for, that a copy is
 * independent of its original, and that a refused length range leaves the old one in place. Each
 * test starts from a new configuration.
 */
#include "zentrova/config.h"

#include <gmock/gmock.h>

namespace ZentrovaCore {
namespace {

using testing::ElementsAre;

TEST(Config, EachPropertyLeadsToItsOwnDecoder) {
    Config c = *Config::createConfig().config();
    const std::pair<SpecificConfig, const char*> decoders[] = {
        {c.aztec(), "Aztec"},
        {c.aztecCompact(), "Aztec Compact"},
        {c.maxiCode(), "MaxiCode"},
        {c.qr(), "QR"},
        {c.qrMicro(), "QR Micro"},
        {c.code128(), "Code 128"},
        {c.code93(), "Code 93"},
        {c.code39(), "Code 39"},
        {c.telepen(), "Telepen"},
        {c.dotcode(), "Dotcode"},
        {c.code32(), "Code 32"},
        {c.codabar(), "Codabar"},
        {c.code11(), "Code 11"},
        {c.msi(), "MSI"},
        {c.code25(), "Code 25"},
        {c.iata25(), "IATA 25"},
        {c.matrix25(), "Matrix 25"},
        {c.datalogic25(), "Datalogic 25"},
        {c.coop25(), "COOP 25"},
        {c.interleaved25(), "Interleaved 2 of 5"},
        {c.itf14(), "ITF 14"},
        {c.upcA(), "Upc-A"},
        {c.upcE(), "Upc-E"},
        {c.upcE1(), "Upc-E1"},
        {c.ean13(), "Ean-13"},
        {c.ean8(), "Ean-8"},
        {c.PDF417(), "PDF 417"},
        {c.PDF417Micro(), "PDF 417 Micro"},
        {c.datamatrix(), "Data Matrix"},
        {c.databar14(), "Databar 14"},
        {c.databarLimited(), "Databar Limited"},
        {c.databarExpanded(), "Databar Expanded"},
        {c.postalIMB(), "Intelligent Mail"},
        {c.postnet(), "Postnet"},
        {c.planet(), "Planet"},
        {c.australianPost(), "Australian Post"},
        {c.royalMail(), "Royal Mail"},
        {c.japanesePost(), "Japanese Post"},
        {c.kix(), "PostNL KIX"},
        {c.idDocument(), "ID Document"},
        {c.ocrText(), "OCR Text"},
    };
    for (const auto& [decoder, name] : decoders) EXPECT_EQ(decoder.typeName(), name);
    // Decoder numbers do not follow the table above: 28 is the ID Document, while row 28, counted
    // from zero, is Data Matrix. Numbers out of range give an empty optional and do not throw.
    EXPECT_EQ(c.getConfigForDecoder(28).value().typeName(), "ID Document");
    EXPECT_FALSE(c.getConfigForDecoder(41));
    EXPECT_FALSE(c.getConfigForDecoder(-1));
}

TEST(Config, ACopySharesNothing) {
    Config original = *Config::createConfig().config();
    // No decoder has the number 99; it is dropped without an error, and the list reads back as 2
    // alone.
    original.setEnabledDecoders({2, 99});
    original.qr().setDpmMode(1);

    Config copy = original;
    EXPECT_EQ(copy.qr().dpmMode(), 1);
    copy.setEnabledDecoders({4});
    copy.setDecodingSpeed(3);
    EXPECT_THAT(original.getEnabledDecoders(), ElementsAre(2));
    EXPECT_EQ(original.decodingSpeed(), 1);

    // The handle is taken while the copy has just decoder 4 enabled. It must see QR, number 2,
    // come on with the assignment, so assigning has to write into the settings that handles
    // already refer to.
    const QRConfig handle = copy.qr();
    copy = original;
    EXPECT_TRUE(handle.enabled());
}

TEST(Config, ARefusedLengthRangeChangesNothing) {
    // The Config is a temporary, so the decoder has to keep its settings alive by itself.
    SpecificConfig decoder = Config::createConfig().config()->code128();
    // A maximum of 0 passes with a minimum of 5, so it is not taken for a reversed range as 6 to 3
    // is.
    EXPECT_EQ(decoder.setLengthRangeWithMinimum(5, 0), 0);
    EXPECT_THROW(decoder.setLengthRangeWithMinimum(6, 3), std::invalid_argument);
    EXPECT_EQ(decoder.minimumLength(), 5);
}

}  // namespace
}  // namespace ZentrovaCore
