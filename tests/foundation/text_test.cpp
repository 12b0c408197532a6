/*
 * Checks the conversion of barcode bytes to text, the reading of bit fields and the validation of
 * vehicle numbers. The text cases go through named character sets, sets found by number, and a
 * guess from the bytes alone. They also fix what happens on bad input: bytes that do not fit the
 * named set still come out as characters, and a bit read that fails consumes nothing.
 */
#include "foundation/text.h"

#include <gtest/gtest.h>

#include "foundation/bits.h"
#include "foundation/eci.h"
#include "foundation/vin.h"

namespace NSZentrova {
namespace {

using namespace std::string_view_literals;

TEST(Text, ConvertsByNameAndOtherwiseLosesNoByte) {
    const struct {
        // The sv suffix keeps the zero bytes, at which a view of a plain literal would end.
        std::string_view bytes, characterSet, text;
    } cases[] = {
        {"caf\xE9", "ISO8859-1", "café"},
        {"\x93\xFA\\~", "Shift_JIS", "日\\~"},
        {"\0A\x20\xAC"sv, "UTF-16BE", "A€"},
        {"café", "", "café"},
        {"\0\x01\t\xFF"sv, "UTF-8", "\0\x01\tÿ"sv},
        {"\xED\xA0\x80", "no such set", "í\u00A0\u0080"},  // a surrogate is not UTF-8
        {"a\xE9", "ASCII//IGNORE", "aé"},
    };
    for (const auto& c : cases) EXPECT_EQ(byteArrayToStingUsingEncoding(AsBytes(c.bytes), c.characterSet), c.text);
}

TEST(Text, EveryEciNamesASetThatConverts) {
    int sets = 0;
    for (int value = -1; value <= 900; ++value)
        if (const auto set = ECICharacterSet::ByValue(value)) {
            ++sets;
            EXPECT_TRUE(ConvertToUtf8(AsBytes("AB"), set->Name())) << value;
            // Sets whose names start with ISO must also convert a byte above ASCII.
            EXPECT_TRUE(!set->Name().starts_with("ISO") || ConvertToUtf8(AsBytes("\xE0"), set->Name())) << value;
        }
    EXPECT_EQ(sets, 30);
}

TEST(Text, GuessesTheEncoding) {
    using namespace StringUtils;
    // The German literal is split because a hex escape would take the following e as another
    // digit.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain", ISO88591},
        {"naïve", UTF8},
        {"Gr\xF6\xDF"
         "e der Stra\xDF"
         "e",
         ISO88591},
        {"d\xE9j\xE0 vu", ISO88591},
        {"\x93\xFA\x96\x7B", SHIFT_JIS},
        {"\xC3\xDE\xBB\xDE\xB2\xDD QR", SHIFT_JIS},
    };
    for (const auto& [bytes, name] : cases) EXPECT_EQ(GuessEncoding(AsBytes(bytes)), name);
}

TEST(Bits, ReadsAcrossBytesAndStaysPutOnUnderrun) {
    const uint8_t bytes[] = {0b1011'0011, 0b1000'0001};
    Bits bits(bytes);
    EXPECT_EQ(bits.ReadBits(3), 0b101);
    // Only 13 of the 16 bits remain, so 14 fail; the next read starts at the fourth bit as if
    // nothing had happened.
    EXPECT_EQ(bits.ReadBits(14), Bits::kUnderrun);
    EXPECT_EQ(bits.ReadBits(7), 0b10011'10);
    EXPECT_EQ(bits.AvailableBits(), 6);
}

TEST(Vin, ChecksAndCorrects) {
    for (const char* text : {"1M8GDM9AXKP042788", "I1M8GDM9AXKP042788", "11111111111111111"})
        EXPECT_TRUE(VIN(text, VIN::Mode::kExact).isValid()) << text;
    // A wrong check digit, a misread zero, a short text, and a right check digit with no model year.
    for (const char* text : {"1M8GDM9A1KP042788", "1M8GDM9AXKPO42788", "1M8GDM9AXKP04278", "11111111301111111"})
        EXPECT_FALSE(VIN(text, VIN::Mode::kExact).isValid()) << text;

    const VIN misread("I1M8GDM9AXKPO427BB", VIN::Mode::kCorrectOcr);
    EXPECT_TRUE(misread.isValid());
    EXPECT_EQ(misread.getVin(), "I1M8GDM9AXKP042788");
}

}  // namespace
}  // namespace NSZentrova
