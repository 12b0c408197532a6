/*
 * Builds South African licences from scratch and checks that the parser reads them back. A Record
 * turns texts, hexadecimal digits and a coded photo into plaintext blocks, and an Issuer raises
 * each block to its private exponent and puts a version header in front. The parser can undo this
 * only after the matching public keys have been published, and those are shared by the whole
 * process. The remaining tests hand plaintext straight to the record parser, or check the base64
 * alphabet on its own.
 */
#include <gmock/gmock.h>

#include <random>

#include "ecc/montgomery.h"
#include "model/options.h"
#include "parsers/payloads.h"
#include "parsers/sadl/base64.h"
#include "parsers/sadl/decryption.h"
#include "parsers/sadl/licence.h"
#include "parsers/sadl/parser_sadl.h"
#include "parsers/wi/picture_writer.h"
#include "support/scan.h"
#include "support/scoped_option.h"

namespace NSZentrova {
namespace {

using namespace std::literals;
using namespace ZVSADLCore;
using Bytes = std::vector<uint8_t>;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// Montgomery reduction needs an odd modulus. Each caller supplies one: a prime candidate with its
// lowest bit set, a prime exponent, or a product of two odd primes.
BigUnsigned Power(const BigUnsigned& base, const BigUnsigned& exponent, const BigUnsigned& modulus) {
    return montgomeryModexpCached(base, exponent, initMontgomeryContext(modulus));
}

// The two highest bits are set, so that a product of two has exactly twice the length.
BigUnsigned RandomPrime(std::size_t size, std::mt19937& random) {
    Bytes bytes(size);
    // std::ref is needed so that the caller's generator advances. A copy would leave it where it
    // was, and the next prime would come out of the same bytes.
    std::ranges::generate(bytes, std::ref(random));
    bytes.front() |= 0xC0;
    BigUnsigned n;
    // Setting the lowest bit makes the candidate odd, and steps of two keep it so.
    for (n.bitOr(bytes_to_bigint(bytes), 1);; n.add(n, 2)) {
        bool composite = false;
        // Sorts out most candidates cheaply before the costly power. It would also reject a prime
        // below 300 as divisible by itself, so sizes have to stay well above one byte.
        for (int divisor = 3; divisor < 300 && !composite; divisor += 2) composite = (n % divisor).isZero();
        BigUnsigned less;
        less.subtract(n, 1);
        // Fermat's test with base 2: for a prime n, 2 to the power n - 1 leaves 1.
        if (!composite && Power(2, less, n) == 1) return n;
    }
}

std::string Der(char tag, const std::string& content) {
    // Content of 128 bytes or more needs the marker 0x81 before its length byte. One length byte
    // reaches only to 255, which is enough for the keys made here.
    return tag + (content.size() < 128 ? ""s : "\x81") + static_cast<char>(content.size()) + content;
}

std::string DerInteger(const BigUnsigned& value) {
    // The extra byte leaves room for a leading zero when the top bit is set, since DER would
    // otherwise read a negative number. A modulus of 1024 bits takes 1024 / 8 + 1 = 129 bytes.
    return Der('\x02', std::string(AsText(bigint_to_bytes(value, value.bitLength() / 8 + 1))));
}

struct RsaKey {
    BigUnsigned modulus;
    BigUnsigned publicExponent;
    BigUnsigned privateExponent;

    RsaKey(std::size_t size, std::size_t exponentSize, std::mt19937& random) {
        const BigUnsigned p = RandomPrime(size / 2, random);
        const BigUnsigned q = RandomPrime(size / 2, random);
        // The public exponent has to be prime, because the inverse below is found with Fermat's
        // theorem.
        const BigUnsigned e = publicExponent = RandomPrime(exponentSize, random);
        // The numbers are unsigned, so a must not be smaller than b.
        const auto minus = [](const BigUnsigned& a, const BigUnsigned& b) {
            BigUnsigned difference;
            difference.subtract(a, b);
            return difference;
        };
        const BigUnsigned totient = multiplyOptimized(minus(p, 1), minus(q, 1));
        modulus = multiplyOptimized(p, q);
        // d = (e - totient^(e-2) mod e) x totient + 1, over e: the inverse of e modulo the totient, by Fermat.
        privateExponent.add(multiplyOptimized(minus(e, Power(totient, minus(e, 2), e)), totient), 1);
        // Leaves no remainder. With totient 40 and e = 3, 40 mod 3 is 1, so the sum is (3 - 1) x
        // 40 + 1 = 81 and d is 27; 3 x 27 = 81 is again 1 modulo 40.
        privateExponent /= e;
    }

    std::string PublicText() const {
        return base64_encode(AsBytes(Der('\x30', DerInteger(modulus) + DerInteger(publicExponent))));
    }
};

// Stands in for the licensing authority.
struct Issuer {
    // The order of the members matters: the version seeds the generator, and both keys then draw
    // from it in turn. The same version therefore gives the same keys in every run, and the two
    // versions differ.
    int version;
    std::mt19937 random{static_cast<unsigned>(version)};
    RsaKey longKey{kLongBlock, 17u - version, random};
    RsaKey shortKey{kShortBlock, 17u - version, random};

    // The slot may differ from the issuer's own version, which lets a test publish the right keys
    // in the wrong place.
    bool Publish(int asVersion) const { return SetPublicKeys(asVersion, longKey.PublicText(), shortKey.PublicText()); }

    std::string Encrypt(std::string_view plaintext) const {
        // The suffix s keeps the two zero bytes, at which a plain literal would end.
        std::string payload = version == 1 ? "\x01\xE1\x02\x45\0\0"s : "\x01\x9B\x09\x45\0\0"s;
        for (const std::size_t size : kBlockSizes) {
            const RsaKey& key = size == kLongBlock ? longKey : shortKey;
            // A block must be a smaller number than the modulus to survive the round trip.
            // Plaintext ensures this by starting each block with a zero byte.
            const BigUnsigned block = bytes_to_bigint(AsBytes(plaintext.substr(0, size)));
            payload += AsText(bigint_to_bytes(Power(block, key.privateExponent, key.modulus), size));
            plaintext.remove_prefix(size);
        }
        return payload;
    }
};

struct Photo {
    std::string stream;
    std::string base64;  // of the upright picture

    Photo() {
        // Rows come first: the picture is 36 high and 30 wide, as the expected text says.
        const wi::Size size{36, 30};
        const wi::CodingParameters coding{.depth = 8, .stepValue = 10, .scheme = 1, .modelSelect = 1};
        wi::BitWriter out = wi::WriteHeader(4, size, coding).Put("1 00000000 0 0").Align();
        const Bytes stored = wi::Synthesise(wi::WritePicture(out, size, coding), true);
        // Reversing all the bytes and then each row leaves the rows in opposite order. The rows 1
        // 2 and 3 4 become 4 3 and 2 1, then 3 4 and 1 2. The stream thus holds the picture upside
        // down, and the parser has to turn it.
        Bytes upright(stored.rbegin(), stored.rend());
        for (auto row = upright.begin(); row != upright.end(); row += size.columns)
            std::reverse(row, row + size.columns);
        stream = AsText(out.bytes());
        base64 = customBase64ReverseReplace(base64_encode(upright));
    }
};

// In the texts "|" and "^" stand for the two delimiters. The numbers are hexadecimal digits.
struct Record {
    std::string texts = "A1|EB|||VAN DER MERWE|JP|G|ZA|NA|1||||40010000ABCD|5703125009087";
    // An absent date is the single digit A instead of eight digits, so whatever follows it moves
    // forward.
    std::string numbers = "02 19760801 20050312 A A 10 20270630 03 19570312 20230115 20280114 01";
    std::string photo = Photo().stream;

    std::string Plaintext() const {
        std::string textBytes = texts;
        std::ranges::replace(textBytes, '|', '\xE0');
        std::ranges::replace(textBytes, '^', '\xE1');
        wi::BitWriter nibbles;
        for (const char digit : numbers)
            if (digit != ' ') nibbles.Put(std::stoi(std::string(1, digit), nullptr, 16), 4);

        // The letters t and n only hold the places of the two lengths, which are written into
        // bytes 5 and 7 below. Each length has to fit in one byte.
        std::string content = "\0\0\0\0\0t\0n\x82Z"s + textBytes + std::string(AsText(nibbles.bytes())) + photo;
        content[5] = static_cast<char>(textBytes.size());
        content[7] = static_cast<char>(nibbles.bytes().size());
        content.resize(684);
        // The blocks are filled from front to back, so each insertion lands at the start of its
        // block after the earlier ones have shifted the rest. 684 + 6 x 5 = 714 bytes, and with
        // the six of the header the payload has 720.
        for (std::size_t block = 0; block < 6; ++block) content.insert(block * kLongBlock, "\0\x02\x03\x04\x05"s);
        return content;
    }

    std::optional<ZVSADrivingLicense> Parse() const {
        return ZVSADrivingLicenseParser::parse_data(AsBytes(Plaintext()), true);
    }
};

// Each entry of a list is followed by a blank, hence the blanks before some line ends. The photo
// is absent here and gets appended where it is expected.
constexpr std::string_view kText =
    "Vehicle codes: A1 EB \nSurname: VAN DER MERWE\nInitials: JP\nPrDP Code: G\nID Country of Issue: ZA\n"
    "License Country of Issue: NA\nVehicle Restriction: 1 \nLicense Number: 40010000ABCD\nID Number: 5703125009087\n"
    "ID number type: 2\nLicense code issue date: 1976/08/01 2005/03/12 \nDriver restriction codes: 10\n"
    "PrDP permit expiry date: 2027/06/30\nLicense issue number: 03\nBirthdate: 1957/03/12\n"
    "License Valid From: 2023/01/15\nLicense Valid To: 2028/01/14\nGender: male\nImage width: 30\nImage height: 36";

std::string ExpectedJson(const std::string& photo) {
    return R"({"Standard":"SADL","Success":"YES","Fields":[{"Field":"Surname","Value":"VAN DER MERWE"},)"
           R"({"Field":"Initials","Value":"JP"},{"Field":"PrDPCode","Value":"G"},)"
           R"({"Field":"ID Country of Issue","Value":"ZA"},{"Field":"License Country of Issue","Value":"NA"},)"
           R"({"Field":"License Number","Value":"40010000ABCD"},{"Field":"ID Number","Value":"5703125009087"},)"
           R"({"Field":"ID Number Type","Value":"2"},{"Field":"Driver Restriction Codes","Value":"10"},)"
           R"({"Field":"PrDP Permit Expiry Date","Value":"2027/06/30"},{"Field":"License Issue Number","Value":"03"},)"
           R"({"Field":"Birthdate","Value":"1957/03/12"},{"Field":"License Issue Date","Value":"2023/01/15"},)"
           R"({"Field":"License Expiry Date","Value":"2028/01/14"},{"Field":"Gender","Value":"male"},)"
           R"({"Field":"Image Width","Value":"30"},{"Field":"Image Height","Value":"36"},)"
           R"({"Field":"ImageRawBase64","Value":")" +
           photo +
           R"("},{"Field":"Vehicle Codes","Values":["A1","EB"]},{"Field":"Vehicle Restriction","Values":["1"]},)"
           R"({"Field":"License Code Issue Date","Values":["1976/08/01","2005/03/12"]}]})";
}

// Keys are process-wide.
class SouthAfricanLicence : public testing::Test {
    // Runs even after a test that an ASSERT cut short. The next test expects a refusal before it
    // publishes, which keys left behind would spoil.
    void TearDown() override {
        for (const int version : {1, 2}) SetPublicKeys(version, "", "");
    }
};

TEST_F(SouthAfricanLicence, IsScannedWithItsPhotoForBothKeyVersions) {
    const Issuer issuers[] = {{1}, {2}};
    // Both versions are published before the first scan, so the parser has to pick the keys by the
    // header of the payload.
    for (const Issuer& issuer : issuers) ASSERT_TRUE(issuer.Publish(issuer.version));
    for (const Issuer& issuer : issuers) {
        Config config = ConfigFor({DecoderType::kPDF417});
        // One version is asked for by name and the other has to be recognised automatically.
        config.formatting = issuer.version == 1 ? Formatting::kSADL : Formatting::kAutomatic;
        const std::string payload = issuer.Encrypt(Record().Plaintext());
        const auto results = Scan(Render(BARCODE_PDF417, payload, {.pitch = 3, .degrees = 8, .noise = 3}), config);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].extra.at(kFormattedTextKey), std::string(kText) + "\nImageRawBase64: " + Photo().base64);
        EXPECT_EQ(results[0].extra.at(kFormattedJsonKey), ExpectedJson(Photo().base64));
    }
}

TEST_F(SouthAfricanLicence, NeedsItsOwnHeaderAndKeys) {
    const Issuer issuer{2};
    const std::string payload = issuer.Encrypt(Record().Plaintext());
    const auto isRefused = [](BaseResult result) {
        return ParserSADL::Parse(result) == ParseStatus::kRefused && result.extra.empty();
    };
    EXPECT_TRUE(isRefused(ResultOf(payload)));
    // Right keys in the wrong slot: the payload names version 2, so it must still be refused.
    ASSERT_TRUE(issuer.Publish(1));
    EXPECT_TRUE(isRefused(ResultOf(payload)));
    ASSERT_TRUE(issuer.Publish(2));

    const std::string key128 = issuer.longKey.PublicText();
    const std::string key74 = issuer.shortKey.PublicText();
    const std::tuple<int, std::string, std::string> badKeys[] = {
        {3, key128, key74}, {2, key74, key128}, {2, key128, ""}, {2, key128.substr(0, 190), key74}, {2, "?", key74}};
    // Covers an unknown version, swapped lengths, a truncated key and text that is not base64. The
    // refused calls must also leave the published keys alone, since the payload is parsed further
    // down without publishing again.
    for (const auto& [version, first, second] : badKeys) EXPECT_FALSE(SetPublicKeys(version, first, second));

    EXPECT_TRUE(isRefused(ResultOf(payload.substr(0, 719))));
    EXPECT_TRUE(isRefused(ResultOf(payload + "x")));
    // The first six positions damage the header, and 50 lies in the first encrypted block, where a
    // single flipped bit spoils the decrypted text.
    for (const int damagedByte : {0, 1, 2, 3, 4, 5, 50}) {
        BaseResult damaged = ResultOf(payload);
        damaged.binaryData[damagedByte] ^= 0x10;
        EXPECT_TRUE(isRefused(damaged)) << damagedByte;
    }
    BaseResult result = ResultOf(payload);
    result.SetType(BarcodeType::kQR);
    EXPECT_TRUE(isRefused(result));

    const ScopedOption noPhoto(options::SADLDecodeImage, 2);
    result = ResultOf(payload);
    // Old text must be replaced, not kept or extended.
    result.extra[kFormattedTextKey] = "stale";
    ASSERT_EQ(ParserSADL::Parse(result), ParseStatus::kParsed);
    EXPECT_EQ(result.extra[kFormattedTextKey], kText);
    EXPECT_THAT(result.extra[kFormattedJsonKey], Not(HasSubstr("ImageRawBase64")));
}

TEST(SadlRecord, ReadsShortenedListsAbsentFieldsAndAccentedNames) {
    // "B^EB^" fills the same four code places as "A1|EB|||" in the default record, so the surname
    // still comes next. The type 0C is hexadecimal and shown as 12.
    const auto licence = Record{.texts = "B^EB^M\xDCLLER|A^ZA|ZA|^^^^40010000ABCD|9001010000000",
                                .numbers = "0C A A A A 00 A 01 19900101 20230115 20280114 02"}
                             .Parse();
    ASSERT_TRUE(licence);
    EXPECT_THAT(licence->vehicleCodes, ElementsAre("B", "EB"));
    EXPECT_THAT(licence->toString(), HasSubstr("Surname: MÜLLER\nInitials: A\nPrDP Code: \nID Country of Issue: ZA\n"));
    EXPECT_THAT(licence->toString(), HasSubstr("type: 12\nLicense code issue date: \nDriver restriction codes: 00\n"
                                               "PrDP permit expiry date: \nLicense issue number: 01\n"));
    EXPECT_EQ(licence->gender, "female");
    EXPECT_THAT(licence->toJSON(), EndsWith(R"({"Field":"Vehicle Codes","Values":["B","EB"]}]})"));
}

TEST(SadlRecord, KeepsItsFieldsWhenThePhotoFails) {
    // An unknown version, and 258 rows where the record can say only 2.
    for (const std::string& photo : {"WI\x09\0\x24\0\x1E"s, "WI\x02\x01\x02\0\x1E\x42"s}) {
        const auto licence = Record{.photo = photo}.Parse();
        ASSERT_TRUE(licence);
        EXPECT_EQ(licence->surname, "VAN DER MERWE");
        EXPECT_EQ(licence->imageRawBase64, "");
    }
}

TEST(SadlRecord, RefusesWhatIsNotAWholeRecord) {
    // In turn: a text without its closing delimiter, numbers that stop after the first, no
    // picture, and a control character as surname.
    for (const Record& record : {Record{.texts = "A1|EB|||NO END", .photo = ""}, Record{.numbers = "02"},
                                 Record{.photo = ""}, Record{.texts = "||||\x07|J^ZA|ZA|||||1|5703125009087"}})
        EXPECT_FALSE(record.Parse()) << record.texts;

    const std::string whole = Record().Plaintext();
    // The picture starts with two letters, a version byte and two dimensions of two bytes, seven
    // in all. Each cut that ends before the last of them must be refused without reading past the
    // end.
    for (std::size_t size = 0; size < whole.find("WI") + 7; ++size)
        EXPECT_FALSE(ZVSADrivingLicenseParser::parse_data(AsBytes(whole).first(size), true)) << size;
}

TEST(Base64, UsesTheUrlSafeAlphabetAndStopsAtAnythingElse) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg.."}, {"\xFB\xFF", "-_8."}, {"foobar", "Zm9vYmFy"}};
    // FB FF splits into 62, 63 and 60, which are "-", "_" and "8"; a dot fills up the group of
    // four.
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64_encode(AsBytes(bytes)), text);
        EXPECT_EQ(AsText(base64_decode(text)), bytes);
    }
    // The fifth character of "Zm9vY" carries only six bits and yields no byte. The others stop at
    // a character outside the alphabet and keep what came before.
    for (const std::string_view text : {"Zm9v", "Zm9vY", "Zm9v=Zm9v", "Zm9v\nZm9v", "Zm9v+m9v"})
        EXPECT_EQ(AsText(base64_decode(text)), "foo");
    EXPECT_EQ(customBase64ReverseReplace("-_8."), "+/8=");
}

}  // namespace
}  // namespace NSZentrova
