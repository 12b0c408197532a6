/*
 * Turns a payload into a File with its header, its subfiles and a count of departures from the
 * standard. ReadFile tries the layouts of the detected file type in turn: the header gives the
 * number of entries, the entries give designators, and the designators are looked up in the data.
 * Claimed offsets and lengths mostly serve as a check, since a subfile's start is found from
 * delimiters and type letters. A layout that fails gives way to the next, but version zero or too
 * many designators refuses the payload outright.
 */
#include "parsers/aamva/file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/text.h"
#include "parsers/text.h"

namespace NSZentrova::aamva {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;
constexpr std::size_t kTypeLength = 2;
constexpr std::size_t kMaxSubfiles = 10;
// Type letters and one element code, five bytes in all; with less data no first subfile is looked
// for.
constexpr std::size_t kShortestSubfile = kTypeLength + kCodeLength;

struct SubfileType {
    std::string_view letters;
    FileType fileType;
    DocumentType documentType;
};

// "DL" stands here twice, so the letters alone do not settle the document type; the file type must
// match too.
constexpr SubfileType subfileTypeNames[] = {
    {"TD", FileType::kVehicleDocument, DocumentType::kTitle},
    {"RG", FileType::kVehicleDocument, DocumentType::kRegistration},
    {"MC", FileType::kVehicleDocument, DocumentType::kMotorCarrier},
    {"IR", FileType::kVehicleDocument, DocumentType::kCarrierUnit},
    {"VS", FileType::kVehicleDocument, DocumentType::kInspection},
    {"OW", FileType::kVehicleDocument, DocumentType::kOwner},
    {"VH", FileType::kVehicleDocument, DocumentType::kVehicle},
    {"DL", FileType::kCard2000, DocumentType::kLicence2000},
    {"DL", FileType::kCard2016, DocumentType::kLicence},
    {"ID", FileType::kCard2016, DocumentType::kIdentificationCard},
    {"EN", FileType::kCard2016, DocumentType::kEnhancedLicence},
};

struct Designator {
    std::string_view type;
    DocumentType documentType;
    std::size_t offset;  // as claimed
    std::size_t length;
    std::size_t found = kNowhere;  // where the subfile really begins
};

// Needs at least two letters, which ParseSubfile ensures by checking the size first. Jurisdiction
// subfiles are accepted in a file of any type.
std::optional<DocumentType> DocumentTypeOf(std::string_view letters, FileType fileType) {
    if (letters[0] == 'Z' && IsCapital(letters[1])) return DocumentType::kJurisdiction;
    for (const SubfileType& type : subfileTypeNames)
        if (type.letters == letters && type.fileType == fileType) return type.documentType;
    return std::nullopt;
}

bool StartsWithKnownType(std::string_view data) {
    return std::any_of(std::begin(subfileTypeNames), std::end(subfileTypeNames),
                       [data](const SubfileType& type) { return data.starts_with(type.letters); });
}

// The joined pattern stands for the header byte by byte, so its size is also the offset of the
// first designator. No entries, or an unreadable number of them, rejects the layout.
std::optional<AAMVAFileHeader> ParseHeader(std::string_view payload, FileType fileType, const Layout& layout) {
    const std::string pattern = std::string(layout.controls).append(layout.fileType).append(layout.numbers);
    if (!Fits(payload, pattern)) return std::nullopt;
    const std::string_view version = DigitsFor('v', payload, pattern);
    // Used only when the version cannot be read as a number. A version written as zero stays zero,
    // and ReadFile then refuses the payload.
    const int assumedVersion = fileType == FileType::kCard2016 ? 9 : 1;
    const int entries = StrToInt(DigitsFor('e', payload, pattern)).value_or(0);
    if (entries == 0) return std::nullopt;
    return AAMVAFileHeader{.fileType = layout.fileType,
                           .iinText = DigitsFor('i', payload, pattern),
                           .avnText = version,
                           .avn = StrToInt(version).value_or(assumedVersion),
                           .entries = entries,
                           .length = pattern.size()};
}

// Some issuers write a designator's numbers as little-endian binary, which is believed from 1 to `binaryLimit`.
std::optional<std::size_t> ReadNumber(std::string_view text, std::size_t binaryLimit) {
    // Decimal goes first and is not held to the limit. Otherwise the bytes 0x05 0x01 give 5 + 1 *
    // 256 = 261, which is too large for a binary offset (128) but passes as a binary length
    // (4096).
    if (const auto decimal = StrToInt(text)) return *decimal;
    std::size_t value = 0;
    for (std::size_t i = 0; i < text.size(); ++i) value |= std::size_t{AsBytes(text)[i]} << (8 * i);
    if (value == 0 || value > binaryLimit) return std::nullopt;
    return value;
}

std::optional<Designator> ParseSubfile(std::string_view text, FileType fileType, std::string_view pattern,
                                       bool mayBeBinary) {
    constexpr std::size_t kMaxBinaryOffset = 128;
    constexpr std::size_t kMaxBinaryLength = 4096;
    // Binary numbers would not fit the pattern, so where they are allowed only the size is checked
    // here; the type letters and both numbers must still be readable below.
    if (text.size() < pattern.size() || (!mayBeBinary && !Fits(text, pattern))) return std::nullopt;
    const std::string_view letters = text.substr(0, kTypeLength);
    const auto documentType = DocumentTypeOf(letters, fileType);
    const auto offset = ReadNumber(DigitsFor('o', text, pattern), kMaxBinaryOffset);
    const auto length = ReadNumber(DigitsFor('l', text, pattern), kMaxBinaryLength);
    if (!documentType || !offset || !length) return std::nullopt;
    return Designator{letters, *documentType, *offset, *length};
}

// Headers overstate their number of entries, so after the first designator only what has the standard form counts.
std::vector<Designator> ReadDesignators(std::string_view payload, const File& file, const Layout& layout,
                                        bool isStandard) {
    std::vector<Designator> designators;
    for (int i = 0; i < file.header.entries; ++i) {
        // Entries are read at fixed steps even after one is skipped. If the header claims three
        // and only one is real, the second and third steps land in subfile data and normally fail
        // the pattern.
        const std::string_view text = Slice(payload, file.header.length + i * layout.designator.size());
        if (i > 0 && !Fits(text, Layout().designator)) continue;
        if (auto designator = ParseSubfile(text, file.fileType, layout.designator, isStandard))
            designators.push_back(*designator);
    }
    return designators;
}

// The first subfile follows the designators, perhaps after a delimiter and perhaps without its type letters.
std::size_t FindFirstSubfile(std::string_view payload, std::size_t dataStart) {
    const std::string_view data = Slice(payload, dataStart);
    if (data.size() < kShortestSubfile) return kNowhere;
    if (StartsWithKnownType(data)) return dataStart;
    // At most one delimiter is skipped. After it, "DLDAQ" and a bare "DAQ" both pass, because only
    // three letters are asked for.
    const std::size_t delimiters = data[0] == kDataElementSeparator || data[0] == kSegmentTerminator ? 1 : 0;
    const std::string_view code = data.substr(delimiters, kCodeLength);
    return std::all_of(code.begin(), code.end(), IsLetter) ? dataStart + delimiters : kNowhere;
}

std::size_t FindLaterSubfile(std::string_view payload, std::size_t dataStart, std::string_view type,
                             bool preferTerminator) {
    for (const char delimiter : {kSegmentTerminator, kDataElementSeparator}) {
        if (delimiter == kSegmentTerminator && !preferTerminator) continue;
        // Each search begins at the start of the data, not after the previous subfile, so subfiles
        // may stand in another order than their designators. The result skips the delimiter.
        const std::size_t position = payload.find(std::string(1, delimiter).append(type), dataStart);
        if (position != kNowhere) return position + 1;
    }
    return kNowhere;
}

// A subfile ends where the next begins. One that no delimiter gave away still counts if it stands where it claims to.
std::size_t EndOfSubfile(std::string_view payload, std::size_t start, const std::vector<Designator>& designators) {
    // The nearest start beyond this one wins: with others at 300 and 500, a subfile at 41 ends at
    // 300. The last one runs to the end of the payload.
    std::size_t end = payload.size();
    for (const Designator& other : designators) {
        const bool standsAsClaimed = other.found == kNowhere && Slice(payload, other.offset).starts_with(other.type);
        const std::size_t next = standsAsClaimed ? other.offset : other.found;
        if (next > start) end = std::min(end, next);
    }
    return end;
}

// Cards leave the type letters out. A jurisdiction's codes begin with the same two, and its first code is "Z?A".
std::string_view WithoutTypeLetters(std::string_view subfile, const Designator& designator) {
    // For type "ZV", "ZVZVA" loses its first two letters, but "ZVA" is already an element code and
    // stays whole. Letters of another known type are removed as well.
    const bool hasOwnLetters =
        subfile.starts_with(designator.type) &&
        (designator.documentType != DocumentType::kJurisdiction || Slice(subfile, kTypeLength, 1) != "A");
    return hasOwnLetters || StartsWithKnownType(subfile) ? subfile.substr(kTypeLength) : subfile;
}

// Fills in the file's subfiles; false when the data does not begin like one.
bool LocateSubfiles(std::string_view payload, std::size_t dataStart, std::vector<Designator> designators, File& file) {
    // A separator also precedes ordinary elements, whose codes may begin with a jurisdiction's
    // letters, so terminators are searched first if there are enough for every designator.
    const bool preferTerminator =
        std::count(payload.begin(), payload.end(), kSegmentTerminator) >= std::ssize(designators);
    // The search for the zero byte starts at the data because binary numbers in a designator may
    // hold zero bytes themselves.
    payload = payload.substr(0, payload.find('\0', dataStart));  // what follows a zero byte is padding

    designators[0].found = FindFirstSubfile(payload, dataStart);
    if (designators[0].found == kNowhere) return false;
    for (Designator& later : std::span(designators).subspan(1))
        later.found = FindLaterSubfile(payload, dataStart, later.type, preferTerminator);

    // kNowhere is the largest value, so missing subfiles sort last and the back element tells
    // whether there are any. A missing one listed before a found one also counts as out of order.
    const auto byPosition = [](const Designator& a, const Designator& b) { return a.found < b.found; };
    if (!std::is_sorted(designators.begin(), designators.end(), byPosition)) ++file.warnings;
    std::stable_sort(designators.begin(), designators.end(), byPosition);
    const bool someAreMissing = designators.back().found == kNowhere;

    std::size_t previous = kNowhere;  // two designators of one type lead to the same subfile
    for (const Designator& designator : designators) {
        const std::size_t start = designator.found;
        if (start == kNowhere || start == std::exchange(previous, start)) continue;
        const std::string_view subfile = payload.substr(start, EndOfSubfile(payload, start, designators) - start);
        const bool isFirst = file.subfiles.empty();  // missing subfiles are counted against the first
        // The length runs up to the next subfile, type letters included. These warnings count
        // towards the file's total and are also where ReadSubfile starts its count for this
        // subfile.
        const int warnings = (designator.offset != start ? 1 : 0) + (designator.length != subfile.size() ? 1 : 0) +
                             (isFirst && someAreMissing ? 1 : 0);
        file.warnings += warnings;
        file.subfiles.push_back({designator.documentType, WithoutTypeLetters(subfile, designator), warnings});
    }
    return true;
}

}  // namespace

std::optional<File> ReadFile(std::string_view payload) {
    const auto fileType = PreParseHeader(payload);
    if (!fileType) return std::nullopt;
    const std::span<const Layout> layouts = LayoutsOf(*fileType);
    for (const Layout& layout : layouts) {
        const auto header = ParseHeader(payload, *fileType, layout);
        if (!header) continue;
        if (header->avn == 0) return std::nullopt;

        // The first layout is the standard one; matching any other costs a warning from the start.
        const bool isStandard = &layout == layouts.data();
        File file{.fileType = *fileType, .header = *header, .warnings = isStandard ? 0 : 1};
        const std::vector<Designator> designators = ReadDesignators(payload, file, layout, isStandard);
        if (designators.size() > kMaxSubfiles) return std::nullopt;
        // Only accepted designators count, not the entries claimed: a 21-byte header and one
        // 10-byte designator put the data at 31, even if the header claims three.
        const std::size_t dataStart = header->length + designators.size() * layout.designator.size();
        if (!designators.empty() && LocateSubfiles(payload, dataStart, designators, file)) return file;
    }
    return std::nullopt;
}

}  // namespace NSZentrova::aamva
