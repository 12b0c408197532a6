#include <algorithm>

#include "foundation/text.h"
#include "parsers/sadl/base64.h"
#include "parsers/sadl/decryption.h"
#include "parsers/sadl/licence.h"
#include "parsers/wi/decompress.h"

namespace NSZentrova {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr uint8_t kStartMarker = 0x82;
constexpr uint8_t kDelimiter = 0xE0;
constexpr uint8_t kDoubleDelimiter = 0xE1;  // after a text, it also stands for an empty one
constexpr int kListSlots = 4;
constexpr std::size_t kIdNumberLength = 13;

// Reads the fields of a record in turn. Past its end they are empty, and the photo's header is then not found.
class RecordReader {
public:
    struct Text {
        std::string value;
        bool skipsNext = false;
    };

    explicit RecordReader(Bytes plaintext) : rest_(plaintext) {
        const auto marker = std::ranges::find(plaintext, kStartMarker);
        Take((marker == plaintext.end() ? 0 : marker - plaintext.begin()) + 2);
    }

    Bytes Rest() const { return rest_; }

    Bytes Take(std::size_t count) {
        const Bytes taken = rest_.first(std::min(count, rest_.size()));
        rest_ = rest_.subspan(taken.size());
        return taken;
    }

    int ReadByte() { return rest_.empty() ? 0 : Take(1).front(); }

    Text readString() {
        const auto end = std::ranges::find_first_of(rest_, std::array{kDelimiter, kDoubleDelimiter});
        return {Utf8OrLatin1(Take(end - rest_.begin())), ReadByte() == kDoubleDelimiter};
    }

    std::vector<std::string> readStrings() {
        std::vector<std::string> texts;
        for (int slot = 0; slot < kListSlots; ++slot) {
            Text text = readString();
            if (text.value.empty()) continue;
            if (text.skipsNext) ++slot;
            texts.push_back(std::move(text.value));
        }
        return texts;
    }

    std::string ReadDigits(int count) {
        std::string digits;
        for (int i = 0; i < count; ++i) digits += std::to_string(ReadNibble());
        return digits;
    }

    std::string readNibbleDateString() {
        constexpr int kNoDate = 10;
        const int first = ReadNibble();
        if (first == kNoDate) return {};
        std::string date = std::to_string(first) + ReadDigits(3);
        date += "/" + ReadDigits(2);
        return date + "/" + ReadDigits(2);
    }

    std::vector<std::string> readNibbleDateList() {
        std::vector<std::string> dates;
        for (int slot = 0; slot < kListSlots; ++slot)
            if (std::string date = readNibbleDateString(); !date.empty()) dates.push_back(std::move(date));
        return dates;
    }

private:
    int ReadNibble() {
        halfRead_ = !halfRead_;
        if (halfRead_) byte_ = ReadByte();
        return halfRead_ ? byte_ >> 4 : byte_ & 0x0F;
    }

    Bytes rest_;
    int byte_ = 0;
    bool halfRead_ = false;
};

void ReadTexts(RecordReader& reader, ZVSADrivingLicense& licence) {
    licence.vehicleCodes = reader.readStrings();
    licence.surname = reader.readString().value;
    const RecordReader::Text initials = reader.readString();
    licence.initials = initials.value;
    if (!initials.skipsNext) licence.prdpCode = reader.readString().value;
    licence.idCountryOfIssue = reader.readString().value;
    licence.licenseCountryOfIssue = reader.readString().value;
    licence.vehicleRestrictions = reader.readStrings();
    licence.licenseNumber = reader.readString().value;
    licence.idNumber = Utf8OrLatin1(reader.Take(kIdNumberLength));
}

void ReadNumbers(RecordReader& reader, ZVSADrivingLicense& licence) {
    licence.idNumberType = std::to_string(reader.ReadByte());
    licence.licenseCodeIssueDates = reader.readNibbleDateList();
    licence.driverRestrictionCodes = reader.ReadDigits(2);
    licence.prdpPermitExpiryDate = reader.readNibbleDateString();
    licence.licenseIssueNumber = reader.ReadDigits(2);
    licence.birthdate = reader.readNibbleDateString();
    licence.licenseValidFrom = reader.readNibbleDateString();
    licence.licenseValidTo = reader.readNibbleDateString();
    licence.gender = reader.ReadDigits(2) == "01" ? "male" : "female";
}

// The size comes from the photo's own header. Its signature is sought only after the last number, since the digits of
// the year 1957 hold a "W" as well.
bool ReadPhotoSize(Bytes rest, ZVSADrivingLicense& licence) {
    constexpr std::size_t kHeightOffset = 4;
    constexpr std::size_t kWidthOffset = 6;
    const Bytes header(std::ranges::find(rest, 'W'), rest.end());
    if (header.size() <= kWidthOffset || header[1] != 'I') return false;
    licence.imageHeight = header[kHeightOffset];
    licence.imageWidth = header[kWidthOffset];
    return true;
}

// A record has no checksum, and the noise that a wrong key gives holds enough delimiters now and then. It hardly ever
// does so without control characters between them.
bool IsLegible(const ZVSADrivingLicense& licence) {
    const std::string texts = licence.surname + licence.initials + licence.idCountryOfIssue +
                              licence.licenseCountryOfIssue + licence.licenseNumber;
    return std::ranges::none_of(AsBytes(texts), [](uint8_t byte) { return byte < ' '; });
}

// The compressed photo runs on through all blocks, around their headers. Empty when it is not there.
std::vector<uint8_t> PhotoStream(Bytes plaintext) {
    constexpr std::size_t kBlockHeader = 5;
    std::vector<uint8_t> content;
    for (const std::size_t size : ZVSADLCore::kBlockSizes) {
        if (plaintext.size() < size) return {};
        content.insert(content.end(), plaintext.begin() + kBlockHeader, plaintext.begin() + size);
        plaintext = plaintext.subspan(size);
    }
    // Before it come a header that gives the lengths of the texts and of the numbers, and those themselves.
    constexpr int kRecordHeader = 10;
    return {content.begin() + kRecordHeader + content[5] + content[7], content.end()};
}

// The photo is stored from the bottom row up.
std::string ReadPhoto(Bytes plaintext, int width, int height) {
    const std::vector<uint8_t> stored = DecodeSADLImage(PhotoStream(plaintext));
    if (std::ssize(stored) != width * height) return {};
    std::vector<uint8_t> upright;
    for (int row = height - 1; row >= 0; --row)
        upright.insert(upright.end(), stored.begin() + row * width, stored.begin() + (row + 1) * width);
    return customBase64ReverseReplace(base64_encode(upright));
}

}  // namespace

std::optional<ZVSADrivingLicense> ZVSADrivingLicenseParser::parse_data(Bytes plaintext, bool decodePhoto) {
    ZVSADrivingLicense licence;
    RecordReader reader(plaintext);
    ReadTexts(reader, licence);
    ReadNumbers(reader, licence);
    if (!ReadPhotoSize(reader.Rest(), licence) || !IsLegible(licence)) return std::nullopt;
    if (decodePhoto) licence.imageRawBase64 = ReadPhoto(plaintext, licence.imageWidth, licence.imageHeight);
    return licence;
}

}  // namespace NSZentrova
