/*
 * Builds the list of conformance cells, each pairing content and render options for a zint
 * symbology with the types, text and bytes a reader should report. AllCells passes one Table
 * through the Add functions, which vary content, encoding, pose, blur, margins, neighbours, size
 * or single modules, and store through Table::Add. Expected results are literals or computed here
 * with check digit helpers and iconv. Some functions encode while building, to measure capacities
 * or dimensions. At the end the cells leave the table, RequireEncodable test-encodes those without
 * ready-made modules, and MarkKnownWrong tags the recorded faults.
 */
#include "conformance/cells.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <iomanip>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "model/types.h"

namespace NSZentrova::conformance {
namespace {

using enum DecoderType;

// What the reader is asked for and what it may report for one zint symbology.
struct Kind {
    // Begins the row name of the kind's cells, so renaming a kind can detach it from the row
    // prefixes in kKnownWrong.
    std::string name;
    // Several kinds may share a number: EAN-13 and EAN-8 both use BARCODE_EANX, and there the
    // length of the content decides which symbol results.
    int symbology;
    // Used twice: Numbers turns it into the decoders to ask for, TypesOf into the barcode types a
    // result may have.
    std::vector<DecoderType> decoders;
};

const Kind kQRSymbol{"QR", BARCODE_QRCODE, {kQR}};
const Kind kMicroQRSymbol{"Micro QR", BARCODE_MICROQR, {kQRMicro}};
const Kind kDataMatrixSymbol{"Data Matrix", BARCODE_DATAMATRIX, {kDatamatrix}};
const Kind kAztecSymbol{"Aztec", BARCODE_AZTEC, {kAztec, kAztecCompact}};
const Kind kPdf417Symbol{"PDF417", BARCODE_PDF417, {kPDF417}};
const Kind kMicroPdf417Symbol{"MicroPDF417", BARCODE_MICROPDF417, {kPDF417Micro}};
const Kind kMaxiCodeSymbol{"MaxiCode", BARCODE_MAXICODE, {kMaxiCode}};
const Kind kDotCodeSymbol{"DotCode", BARCODE_DOTCODE, {kDotcode}};

// Gives one type for each decoder, in the same order, and does not remove duplicates should two
// decoders share a type.
std::vector<int> TypesOf(const std::vector<DecoderType>& decoders) {
    std::vector<int> types;
    types.reserve(decoders.size());
    for (const DecoderType decoder : decoders) types.push_back(static_cast<int>(BarcodeTypeOf(decoder)));
    return types;
}

// The raw enum values, stored in a cell as the decoders to ask for; TypesOf is the counterpart for
// what comes back.
std::vector<int> Numbers(const std::vector<DecoderType>& decoders) {
    std::vector<int> numbers;
    numbers.reserve(decoders.size());
    for (const DecoderType decoder : decoders) numbers.push_back(static_cast<int>(decoder));
    return numbers;
}

// For symbols whose binary data equals their text. Where the two differ, as under an ECI, the cell
// spells out its Expected instead.
Expected Reads(const Kind& kind, const std::string& text) { return {TypesOf(kind.decoders), text, text}; }

// Owns the cells while the Add functions run. Both overloads return a reference into a growing
// vector, which the next Add may invalidate by reallocating, so callers finish with one cell
// before they add another.
class Table {
public:
    // expected holds one entry for each symbol in the frame, so a cell with a neighbour passes
    // two.
    Cell& Add(const Kind& kind, const std::string& option, std::string name, std::string content,
              const RenderOptions& options, std::vector<Expected> expected) {
        // The row is the kind's name, followed by a space and the option if there is one, as in
        // "QR blur"; MarkKnownWrong matches on how it begins. Fields such as the quiet zone,
        // neighbour and modules keep their defaults here and are set through the returned
        // reference.
        Cell cell{.row = option.empty() ? kind.name : kind.name + " " + option,
                  .name = std::move(name),
                  .symbology = kind.symbology,
                  .decoders = Numbers(kind.decoders),
                  .content = std::move(content),
                  .options = options,
                  .expected = std::move(expected)};
        return cells_.emplace_back(std::move(cell));
    }
    // The text read is the text encoded.
    Cell& Add(const Kind& kind, const std::string& option, std::string name, std::string content,
              const RenderOptions& options = {}) {
        // Built before the call, because content is moved into an argument of that same call and
        // the order in which arguments are evaluated is not fixed.
        Expected expected = Reads(kind, content);
        return Add(kind, option, std::move(name), std::move(content), options, {std::move(expected)});
    }

    // Hands over the whole vector without copying the cells, so it comes after the last Add.
    std::vector<Cell> Take() { return std::move(cells_); }

private:
    std::vector<Cell> cells_;
};

// Names of the poses, which with the content reproduce a cell.
std::string Describe(const RenderOptions& o) {
    // std::to_string writes six decimals, and the cut keeps one of them: 4.5 gives "4.500000" and
    // then "4.5". Further decimals are cut off, not rounded.
    std::string text = "pitch " + std::to_string(o.pitch).substr(0, std::to_string(o.pitch).find('.') + 2);
    // The fraction of an angle is dropped. A turn, like the options after it, is named only when
    // it differs from the value tested for, so an upright cell says nothing of it.
    if (o.degrees != 0) text += " turned " + std::to_string(static_cast<int>(o.degrees));
    if (o.mirrored) text += " mirrored";
    if (o.inverted) text += " inverted";
    if (o.blur > 0) {
        std::ostringstream sigma;
        // Three significant digits keep the scaled values of the blur grids readable: 0.8 * 3 / 4
        // appears as 0.6.
        sigma << std::setprecision(3) << o.blur;
        text += " blur " + sigma.str();
    }
    if (o.option1 != -1) text += " option1=" + std::to_string(o.option1);
    if (o.option2 != 0) text += " option2=" + std::to_string(o.option2);
    if (o.option3 != 0) text += " option3=" + std::to_string(o.option3);
    if (o.eci != 0) text += " eci=" + std::to_string(o.eci);
    if (o.outputOptions & READER_INIT) text += " READER_INIT";
    if (o.structuredAppend.count > 0)
        text +=
            " structapp " + std::to_string(o.structuredAppend.index) + "/" + std::to_string(o.structuredAppend.count);
    // gs1, unicode and primary do not appear in the text, so cells that differ only in those need
    // the difference in their row or in the rest of their name.
    return text;
}

// Takes the exception from Encode as the answer and discards the symbol. Only std::runtime_error
// counts as a refusal; any other exception passes on to the caller.
bool Encodes(int symbology, const std::string& text, const RenderOptions& options) {
    try {
        Encode(symbology, text, options);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The longest repetition of the pattern that the symbol of a fixed size still holds; empty when not even one
// character fits.
std::string Largest(int symbology, std::string_view pattern, const RenderOptions& options) {
    // Cuts the repeated pattern at exactly length characters, so a text may end in the middle of
    // it. The pattern must not be empty, or the loop would never end.
    const auto text = [&](std::size_t length) {
        std::string repeated;
        while (repeated.size() < length) repeated += pattern;
        repeated.resize(length);
        return repeated;
    };
    // The search needs a starting length that encodes, so a size that refuses even one character
    // is settled first.
    if (!Encodes(symbology, text(1), options)) return {};
    // Doubling brackets the limit and halving narrows it, with fits encodable throughout. With
    // room for 25 characters the pair reaches 16 and 32, then 24 and 32, 24 and 28, 24 and 26, and
    // ends at 25 and 26. This relies on the options setting a limit, and on every length beyond a
    // refused one being refused too.
    std::size_t fits = 1;
    std::size_t fails = 2;
    while (Encodes(symbology, text(fails), options)) fits = fails, fails *= 2;
    while (fails - fits > 1) {
        const std::size_t middle = (fits + fails) / 2;
        (Encodes(symbology, text(middle), options) ? fits : fails) = middle;
    }
    return text(fits);
}

// Both ends are included. Counting in int rather than char lets last be 255 without the counter
// wrapping round.
std::string Bytes(int first, int last) {
    std::string bytes;
    for (int value = first; value <= last; ++value) bytes.push_back(static_cast<char>(value));
    return bytes;
}

// Text outside ASCII in the character set of each ECI designator, as UTF-8.
struct EciText {
    int eci;
    std::string text;
};
// Each text keeps to characters of its own set, since InCharacterSet throws for one that cannot be
// converted. AddMatrixEncoding uses each text once, AddEciGrid at two pitches and two turns.
const std::array kEciTexts{
    EciText{3, "Grüße aus Köln, café"}, EciText{4, "Łódź, Žižkov, Ťažký"},
    EciText{7, "Привет, мир"},          EciText{9, "ΑΒΓΔ αβγδ"},
    EciText{20, "日本語のテキスト"},    EciText{28, "中文測試資料"},
    EciText{29, "中文测试数据"},        EciText{26, "Zürich €5 日本 Ωmega"},
};

// The bytes that a symbol under the ECI designator carries for the UTF-8 text.
std::string InCharacterSet(const std::string& text, int eci) {
    // at() throws std::out_of_range for a designator that is not listed, so a new number in
    // kEciTexts needs its iconv name here.
    static const std::map<int, const char*> kNames{{3, "ISO-8859-1"}, {4, "ISO-8859-2"}, {7, "ISO-8859-5"},
                                                   {9, "ISO-8859-7"}, {20, "SHIFT_JIS"}, {26, "UTF-8"},
                                                   {28, "BIG5"},      {29, "GB2312"}};
    const iconv_t converter = iconv_open(kNames.at(eci), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no converter for ECI");
    std::string in = text;
    // Four bytes for each input byte is more than these conversions from UTF-8 need, so iconv does
    // not stop for lack of room.
    std::string out(4 * text.size(), '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size();
    std::size_t room = out.size();
    // iconv advances both pointers and counts left and room down as it goes. It returns -1 when it
    // meets a character that it cannot convert.
    const std::size_t converted = iconv(converter, &from, &left, &to, &room);
    // Closed before the result is tested, so the converter is released on the throwing path as
    // well.
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1)) throw std::runtime_error("text outside the ECI's character set");
    // The length written is the size less the room left. "Grüße aus Köln, café" has 24 bytes in
    // UTF-8 and 20 in ISO-8859-1: out starts at 96 bytes, room ends at 76, and 20 bytes remain.
    out.resize(out.size() - room);
    return out;
}

// Contents of every kind of character that the encoders compact differently.
const std::vector<std::string> kVariedTexts{
    "0123456789012345678901234567890123456789",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGHIJKLM",
    "abcdefghijklmnopqrstuvwxyz abcdefghijklm",
    "Mixed Case, digits 0123 and !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
    "line\r\nbreak\ttab and \x01\x02\x03\x1F controls",
    "http://example.com/path?query=1&other=two#fragment",
    "12ab34CD56ef78GH90ij",
};

// The matrix symbologies' own options.
struct MatrixSymbology {
    // Only a reference, so the kind must outlive the entry; AllCells binds the constants at
    // namespace scope.
    const Kind& kind;
    std::string oneCharacter;
    // Carries the poses, blur, margins and EC levels, so it must encode under every entry of
    // ecLevels; otherwise RequireEncodable throws.
    std::string typical;
    std::vector<RenderOptions> largest;  // fixed sizes whose capacity is filled
    std::vector<RenderOptions> ecLevels;
    // Decides only whether mirrored cells are made. Inverted ones are made either way.
    bool mirrorable;
    float quietZone;          // the smallest that the standard allows, in modules
    std::size_t binaryChunk;  // the most bytes of binary data that one symbol is given
};

// Fixed sizes are filled by Largest, EC levels repeat the typical text, and the binary cells
// together cover each byte value once.
void AddMatrixContent(Table& table, const MatrixSymbology& entry) {
    const Kind& kind = entry.kind;
    const RenderOptions plain{.pitch = 4};
    table.Add(kind, "content", "one character", entry.oneCharacter, plain).ci = true;
    table.Add(kind, "content", "typical", entry.typical, plain).ci = true;
    for (const RenderOptions& size : entry.largest) {
        // The capacity is measured with the size as given. The pitch goes only on this copy, which
        // is the one drawn and described.
        RenderOptions options = size;
        options.pitch = 3;
        table.Add(kind, "content", "largest " + Describe(options),
                  Largest(kind.symbology, "Largest 0123456789 Text ", size), options);
    }
    for (const RenderOptions& level : entry.ecLevels) {
        RenderOptions options = level;
        options.pitch = 4;
        table.Add(kind, "EC level", Describe(options), entry.typical, options).ci = true;
    }
    // The chunks run from 0 to 255 without a gap, and the last is cut at 255. With binaryChunk 15
    // there are 18 cells, starting at 0, 15, 30 and so on, and the last one holds byte 255 alone.
    for (std::size_t first = 0; first < 256; first += entry.binaryChunk) {
        const std::string bytes =
            Bytes(static_cast<int>(first), static_cast<int>(std::min<std::size_t>(255, first + entry.binaryChunk - 1)));
        // std::nullopt leaves the text open, so the cell states an expectation for the bytes only.
        table
            .Add(kind, "binary", "bytes " + std::to_string(first) + " on", bytes, plain,
                 {{TypesOf(kind.decoders), std::nullopt, bytes}})
            .ci = true;
    }
}

// Lets zint say which features the symbology has, so callers need not list them and a kind gets
// cells only for what its encoder supports.
void AddMatrixEncoding(Table& table, const Kind& kind) {
    // ZBarcode_Cap returns those of the requested flags that the symbology supports, so one call
    // answers the four tests that follow.
    const unsigned caps =
        ZBarcode_Cap(kind.symbology, ZINT_CAP_ECI | ZINT_CAP_GS1 | ZINT_CAP_STRUCTAPP | ZINT_CAP_READER_INIT);
    if (caps & ZINT_CAP_ECI)
        for (const auto& [eci, text] : kEciTexts) {
            const RenderOptions options{.unicode = true, .eci = eci, .pitch = 4};
            // The text is expected back as UTF-8 but the bytes in the character set of the ECI, so
            // Reads, which makes both alike, does not fit.
            const Expected expected{TypesOf(kind.decoders), text, InCharacterSet(text, eci)};
            table.Add(kind, "ECI", Describe(options), text, options, {expected}).ci = true;
        }
    if (caps & ZINT_CAP_GS1) {
        // The brackets mark application identifiers for zint and do not reach the symbol. Fields
        // 01 and 17 have fixed lengths, so no separator follows them, and 10 stands last, where it
        // needs none.
        const RenderOptions options{.gs1 = true, .pitch = 4};
        table
            .Add(kind, "GS1", "fixed fields", "[01]09501101530003[17]261231[10]LOT7", options,
                 {Reads(kind, "01095011015300031726123110LOT7")})
            .ci = true;
        // Field 10 has a variable length, so a group separator, 0x1D, ends it before 21. The
        // literal is split because a hex escape takes in all the hex digits that follow, and
        // 211299 would become part of it.
        table
            .Add(kind, "GS1", "a field after a variable one", "[10]AB-12[21]1299", options,
                 {Reads(kind,
                        "10AB-12\x1D"
                        "211299")})
            .ci = true;
    }
    if (caps & ZINT_CAP_STRUCTAPP)
        for (const int index : {1, 2}) {
            // Each symbol of the pair is a cell of its own and is expected to give only its own
            // part, not the joined message.
            const RenderOptions options{.structuredAppend = {.index = index, .count = 2}, .pitch = 4};
            table.Add(kind, "structured append", Describe(options), index == 1 ? "AB" : "Zentrova part", options).ci =
                true;
        }
    if (caps & ZINT_CAP_READER_INIT)
        for (const std::string text : {"A", "Programming 123"}) {
            const RenderOptions options{.outputOptions = READER_INIT, .pitch = 4};
            table.Add(kind, "reader initialisation", Describe(options) + " " + text, text, options).ci = true;
        }
}

// Pitches, turns, mirror and light on dark, all with one content.
void AddPoses(Table& table, const Kind& kind, const std::string& content, const std::vector<float>& pitches,
              bool mirrorable) {
    for (const float pitch : pitches) {
        // ci is set for the first and last pitch of the list, so the order of the list matters.
        // The float comparison is exact because both sides come from the same vector.
        const RenderOptions options{.pitch = pitch};
        table.Add(kind, "pose", Describe(options), content, options).ci =
            pitch == pitches.front() || pitch == pitches.back();
    }
    // 7 degrees is the one turn off the right angles, where the module edges no longer follow the
    // pixel rows.
    for (const float degrees : {90.f, 180.f, 270.f, 7.f}) {
        const RenderOptions options{.pitch = 4, .degrees = degrees};
        table.Add(kind, "pose", Describe(options), content, options).ci = true;
    }
    if (mirrorable) {
        const RenderOptions options{.pitch = 4, .mirrored = true};
        table.Add(kind, "pose", Describe(options), content, options).ci = true;
    }
    const RenderOptions inverted{.pitch = 4, .inverted = true};
    table.Add(kind, "pose", Describe(inverted), content, inverted).ci = true;
}

// The blur values are used as they stand, whatever the pitch; AddBlurGrid scales them with it.
void AddBlur(Table& table, const Kind& kind, const std::string& content, float pitch) {
    for (const float blur : {0.6f, 1.f, 1.4f, 1.8f}) {
        const RenderOptions options{.pitch = pitch, .blur = blur};
        table.Add(kind, "blur", Describe(options), content, options).ci = true;
    }
}

// The margin is a field of the cell and not a render option, so Describe cannot name it. It is
// added to the name by hand and set after Add.
void AddQuietZone(Table& table, const Kind& kind, const std::string& content, float modules,
                  const std::vector<float>& pitches = {2, 3, 4.5f}) {
    for (const float pitch : pitches) {
        const RenderOptions options{.pitch = pitch};
        Cell& cell =
            table.Add(kind, "quiet zone", Describe(options) + " margin " + std::to_string(static_cast<int>(modules)),
                      content, options);
        cell.quietZone = modules;
        cell.ci = true;
    }
}

// left becomes the cell's content and right goes into its Neighbour. Both share the symbology and
// the base options, and both are expected to be read.
void AddNeighbours(Table& table, const Kind& kind, const std::string& left, const std::string& right,
                   const std::vector<float>& gaps = {5, 10, 20}, const RenderOptions& base = {.pitch = 3}) {
    for (const float gap : gaps) {
        Cell& cell = table.Add(kind, "neighbours",
                               Describe(base) + " " + std::to_string(static_cast<int>(gap)) + " modules apart", left,
                               base, {Reads(kind, left), Reads(kind, right)});
        cell.neighbour = Neighbour{right, gap};
        cell.ci = true;
    }
}

// The full sweep's grids, beyond the fixed subset: every pitch with every turn, blur at several pitches, and each
// character set and neighbour at more than one scale.
const std::vector<float> kGridPitches{1.5f, 2, 2.5f, 3, 4, 5, 6, 8, 10, 12, 16, 20};
// Twelve pitches by six turns give up to 72 pose cells for each content before FitsAFrame drops
// the large ones. AddLinearGrid picks out the front of kGridPitches, so the smallest pitch has to
// stay first.
const std::vector<float> kGridTurns{0, 90, 180, 270, 7, 33};

// Pixels beyond which a frame would be larger than any camera's.
constexpr float kLargestSide = 4000;

// Judges by the longer side, so a long linear symbol can be dropped at pitches where a small
// matrix symbol stays. Content that the encoder refuses passes here, so that RequireEncodable can
// report it with its row and name.
bool FitsAFrame(int symbology, const std::string& content, const RenderOptions& options) {
    try {
        const ZVPoint size = PrintedSize(symbology, content, options);
        return std::max(size.x, size.y) <= kLargestSide;
    } catch (const std::runtime_error&) {
        return true;  // the table refuses it later, by name
    }
}

// The names begin with the content because the cells of several contents share a row and would
// otherwise have the same name.
void AddPoseGrid(Table& table, const Kind& kind, const std::vector<std::string>& contents, bool mirrorable) {
    for (const std::string& content : contents) {
        for (const float pitch : kGridPitches) {
            for (const float degrees : kGridTurns) {
                const RenderOptions options{.pitch = pitch, .degrees = degrees};
                if (FitsAFrame(kind.symbology, content, options))
                    table.Add(kind, "pose grid", content + " " + Describe(options), content, options);
            }
            for (const bool inverted : {false, true}) {
                // One loop serves two poses: the first pass is mirrored and not inverted, the
                // second inverted and not mirrored. The test that follows skips the mirrored pass
                // for kinds that are not mirrorable.
                const RenderOptions options{.pitch = pitch, .mirrored = !inverted, .inverted = inverted};
                if ((inverted || mirrorable) && FitsAFrame(kind.symbology, content, options))
                    table
                        .Add(kind, inverted ? "inverted grid" : "mirrored grid", content + " " + Describe(options),
                             content, options)
                        .ci = !inverted && pitch == 3;
            }
        }
    }
}

void AddBlurGrid(Table& table, const Kind& kind, const std::string& content) {
    for (const float pitch : {3.f, 4.f, 6.f, 8.f})
        for (const float blur : {0.5f, 0.8f, 1.1f, 1.4f, 1.7f, 2.f, 2.5f}) {
            // Scaled so that the blur keeps its proportion to a module: 2 becomes 1.5 at pitch 3,
            // stays 2 at pitch 4 and becomes 4 at pitch 8.
            const RenderOptions options{.pitch = pitch, .blur = blur * pitch / 4};
            table.Add(kind, "blur grid", Describe(options), content, options);
        }
}

void AddEciGrid(Table& table, const Kind& kind) {
    // A kind without ECI support gets no cells here, under the same condition by which
    // AddMatrixEncoding leaves out its ECI cells.
    if (!(ZBarcode_Cap(kind.symbology, ZINT_CAP_ECI) & ZINT_CAP_ECI)) return;
    for (const auto& [eci, text] : kEciTexts)
        for (const float pitch : {2.5f, 6.f})
            for (const float degrees : {0.f, 180.f}) {
                const RenderOptions options{.unicode = true, .eci = eci, .pitch = pitch, .degrees = degrees};
                table.Add(kind, "ECI grid", Describe(options), text, options,
                          {{TypesOf(kind.decoders), text, InCharacterSet(text, eci)}});
            }
}

// Wider sweeps of what AddMatrix's other calls only sample, kept in rows of their own so that
// results of the two can be told apart.
void AddMatrixGrids(Table& table, const MatrixSymbology& entry) {
    AddPoseGrid(table, entry.kind, {entry.oneCharacter, entry.typical}, entry.mirrorable);
    AddBlurGrid(table, entry.kind, entry.typical);
    AddEciGrid(table, entry.kind);
    for (const float pitch : {1.5f, 2.5f, 3.5f, 5.f, 6.f, 8.f}) {
        const RenderOptions options{.pitch = pitch};
        Cell& cell = table.Add(entry.kind, "quiet zone grid",
                               Describe(options) + " margin " + std::to_string(static_cast<int>(entry.quietZone)),
                               entry.typical, options);
        cell.quietZone = entry.quietZone;
    }
    for (const float pitch : {2.f, 5.f})
        for (const float gap : {5.f, 10.f, 20.f}) {
            const RenderOptions options{.pitch = pitch};
            // The neighbour's content differs from the cell's own, so the two expected results are
            // distinct.
            Cell& cell = table.Add(entry.kind, "neighbours grid",
                                   Describe(options) + " " + std::to_string(static_cast<int>(gap)) + " modules apart",
                                   entry.oneCharacter, options,
                                   {Reads(entry.kind, entry.oneCharacter), Reads(entry.kind, "B2")});
            cell.neighbour = Neighbour{"B2", gap};
        }
    for (const std::string& text : kVariedTexts) {
        const RenderOptions options{.pitch = 4};
        // Not every symbology takes every text: Micro QR holds at most 35 digits, so the text of
        // 40 digits is left out there. Without the test, RequireEncodable would end the build with
        // an exception.
        if (Encodes(entry.kind.symbology, text, options)) table.Add(entry.kind, "texts", text, text, options);
    }
}

// Symbols as encoders write them to a file: the frame ends at the symbol's edge or one module beyond it.
constexpr std::array kEdgeMargins{0.f, 1.f};
constexpr std::array kEdgePitches{2.f, 3.f, 4.f, 5.f, 6.f};
// Decides both ci and the row: pitches 2 and 4 go to "edge margin", 3, 5 and 6 to "edge margin
// grid", for matrix and linear kinds alike.
bool EdgeCellInSubset(float pitch) { return pitch == 2 || pitch == 4; }

// Describe alone would give the cells for both margins the same name at a given pitch.
std::string EdgeName(const RenderOptions& options, float margin) {
    return Describe(options) + " margin " + std::to_string(static_cast<int>(margin));
}

void AddMatrixEdgeMargins(Table& table, const MatrixSymbology& entry) {
    for (const float margin : kEdgeMargins)
        for (const float pitch : kEdgePitches) {
            const RenderOptions options{.pitch = pitch};
            const bool subset = EdgeCellInSubset(pitch);
            Cell& cell = table.Add(entry.kind, subset ? "edge margin" : "edge margin grid", EdgeName(options, margin),
                                   entry.typical, options);
            cell.quietZone = margin;
            cell.ci = subset;
        }
}

void AddMatrix(Table& table, const MatrixSymbology& entry) {
    AddMatrixContent(table, entry);
    AddMatrixEncoding(table, entry.kind);
    // AddPoses treats the first and last pitch of this list specially, here 1.5 and 20, so a new
    // pitch belongs between them.
    AddPoses(table, entry.kind, entry.typical, {1.5f, 2, 3, 5, 8, 12, 20}, entry.mirrorable);
    AddBlur(table, entry.kind, entry.typical, 4);
    AddQuietZone(table, entry.kind, entry.typical, entry.quietZone);
    AddNeighbours(table, entry.kind, entry.typical, "Neighbour 2");
    AddMatrixGrids(table, entry);
    AddMatrixEdgeMargins(table, entry);
}

void AddAztecFaults(Table& table) {
    // Few data codewords: what error correction leaves to spare must keep false reads out.
    for (const std::string text : {"A", "HI", "ABC", "1234", "HELLO"})
        table.Add(kAztecSymbol, "short", text, text, {.pitch = 4}).ci = true;
}

void AddDataMatrixRectangles(Table& table) {
    // zint's numbers for the 8-row rectangles of 18, 32, 48, 64, 80, 96, 120 and 144 columns.
    for (const int size : {25, 26, 31, 32, 33, 34, 35, 36})
        for (const float pitch : {1.5f, 2.f, 2.5f, 3.f, 3.5f, 4.f, 4.5f, 5.f, 6.f, 8.f}) {
            const RenderOptions options{.option2 = size, .option3 = DM_DMRE, .pitch = pitch};
            // Encoded here only to learn the dimensions for the name, which say more than zint's
            // size number. A refusal leaves this function at once as std::runtime_error, before
            // RequireEncodable could name the cell.
            const Modules modules = Encode(BARCODE_DATAMATRIX, "R8", options);
            const std::string name =
                std::to_string(modules.height) + "x" + std::to_string(modules.width) + " " + Describe(options);
            const bool subset = pitch == 2 || pitch == 3 || pitch == 4 || pitch == 5;
            Cell& cell = table.Add(kDataMatrixSymbol, subset ? "8-row rectangle" : "8-row rectangle grid",
                                   name + " margin 1", "R8", options);
            // Both fields are set before the next Add, which may move the vector's storage and
            // leave this reference dangling.
            cell.quietZone = 1;
            cell.ci = subset;
            table.Add(kDataMatrixSymbol, "8-row rectangle wide margin", name, "R8", options);
        }
}

// Every size of each matrix symbology filled to its capacity.
void AddSizes(Table& table) {
    // Fills one size to its capacity and adds the result as a cell, naming it by the dimensions
    // and the number of characters found.
    const auto largest = [&](const Kind& kind, const RenderOptions& size, std::string_view pattern) {
        RenderOptions options = size;
        options.pitch = 3;
        const std::string text = Largest(kind.symbology, pattern, size);
        // A combination that holds not even one character is passed over, so the loops that call
        // this need not know which options exclude each other.
        if (text.empty()) return;
        const Modules modules = Encode(kind.symbology, text, size);
        // Keeps large symbols from growing too far in pixels: QR version 20 has 97 modules a side
        // and stays at pitch 3, version 25 has 117 and drops to 2, which makes 234 pixels instead
        // of 351 before the margin. This has to precede the name, which contains the pitch.
        if (std::max(modules.width, modules.height) > 100) options.pitch = 2;
        table.Add(kind, "sizes",
                  std::to_string(modules.height) + "x" + std::to_string(modules.width) + " " + Describe(options) + " " +
                      std::to_string(text.size()) + " characters",
                  text, options);
    };
    constexpr std::string_view kText = "Capacity 0123456789 TEXT ";
    for (const int version : {1, 2, 3, 5, 7, 10, 15, 20, 25, 30, 35, 40})
        for (const int level : {1, 4}) largest(kQRSymbol, {.option1 = level, .option2 = version}, kText);
    // The levels that each Micro QR version offers: one for M1, two for M2 and M3, three for M4.
    // Only digits are used because M1 carries nothing else.
    for (const auto& [version, levels] :
         std::vector<std::pair<int, std::vector<int>>>{{1, {1}}, {2, {1, 2}}, {3, {1, 2}}, {4, {1, 2, 3}}})
        for (const int level : levels) largest(kMicroQRSymbol, {.option1 = level, .option2 = version}, "0123456789");
    // zint numbers the ordinary Data Matrix sizes 1 to 30. The rectangular extension goes on from
    // 31 and is asked for with DM_DMRE.
    for (int size = 1; size <= 30; ++size) largest(kDataMatrixSymbol, {.option2 = size}, kText);
    for (int size = 31; size <= 48; ++size) largest(kDataMatrixSymbol, {.option2 = size, .option3 = DM_DMRE}, kText);
    for (const int layers : {1, 2, 3, 4, 5, 6, 8, 12, 16, 20, 24, 28, 32, 36})
        largest(kAztecSymbol, {.option2 = layers}, kText);
    for (const int columns : {1, 2, 4, 8, 16})
        for (const int level : {0, 4, 8})
            for (const int rows : {0, 12})
                largest(kPdf417Symbol, {.option1 = level, .option2 = columns, .option3 = rows}, kText);
    for (const int columns : {1, 2, 3, 4}) largest(kMicroPdf417Symbol, {.option2 = columns}, kText);
    // For MaxiCode option1 is the mode and not an error correction level.
    for (const int mode : {4, 5}) largest(kMaxiCodeSymbol, {.option1 = mode}, kText);
}

// Close-up symbols must read at every speed, whatever they hold.
void AddCloseUps(Table& table) {
    for (const Kind* kind : {&kDotCodeSymbol, &kMicroPdf417Symbol})
        for (const std::string text : {"A", "CLOSE UP 42", "Close-up symbol with a longer text, 0123456789"})
            for (const float pitch : {6.f, 8.f, 10.f, 14.f, 20.f}) {
                const RenderOptions options{.pitch = pitch};
                // Frames beyond kLargestSide are left out, so a long text may lack the largest
                // pitches.
                if (FitsAFrame(kind->symbology, text, options))
                    table.Add(*kind, "close up", text + " " + Describe(options), text, options).ci = pitch == 8;
            }
}

// A symbol of a sequence puts its place and the number of symbols after its data, and after the padding of a symbol
// wider than its data, whatever code set the data end in.
void AddDotCodeSequences(Table& table) {
    // The two places differ in length as well as in value, 1 of 2 and 22 of 30. Digits and letters
    // make the data end in different code sets, and 40 columns force a width that 0 leaves to
    // zint.
    for (const auto& [index, count] : {std::pair{1, 2}, std::pair{22, 30}})
        for (const std::string text : {"2059747792", "PART-7"})
            for (const int columns : {0, 40}) {
                const RenderOptions options{
                    .option2 = columns, .structuredAppend = {.index = index, .count = count}, .pitch = 4};
                table.Add(kDotCodeSymbol, "sequence", text + " " + Describe(options), text, options).ci = true;
            }
}

// Small symbols with every mask forced, which leaves some of them an edge line without a dot.
void AddDotCodeMasks(Table& table) {
    for (const std::string text : {"Tt", "a=", "m;", "abcd"})
        for (int mask = 0; mask < 8; ++mask) {
            // zint takes the forced mask as mask + 1 in the second byte, so that 0 can mean none
            // is forced: mask 0 gives 256 and mask 7 gives 2048.
            const RenderOptions options{.option3 = (mask + 1) << 8, .pitch = 4};
            table.Add(kDotCodeSymbol, "mask", text + " mask " + std::to_string(mask), text, options).ci = true;
        }
}

// The check digit of a GTIN or of UPC and EAN: weights 3 and 1 from the right.
char CheckDigit(std::string_view digits) {
    // For 03600029145 the sum from the right is 15 + 4 + 3 + 9 + 6 + 0 + 0 + 0 + 18 + 3 + 0 = 58,
    // and 10 - 8 gives the check digit 2. Because the weights go by distance from the right end,
    // inputs of 7, 11, 12, 13 and 17 digits are handled alike. The input must hold digits only.
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int digit = digits[digits.size() - 1 - i] - '0';
        sum += i % 2 == 0 ? 3 * digit : digit;
    }
    // The outer modulo turns 10 into 0 when the sum is a multiple of ten; otherwise the result
    // would be the character after '9'.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string WithCheckDigit(const std::string& digits) { return digits + CheckDigit(digits); }

// A UPC-E number system and six digits as the UPC-A number they stand for, without its check digit.
std::string UpcAOf(const std::string& upce) {
    // Leaves out the number system digit, which is put back at the end. The last of the six digits
    // selects where the zeros go, and every branch yields ten digits, so the result has eleven.
    const std::string d = upce.substr(1, 6);
    const char last = d[5];
    std::string body;
    if (last <= '2') {
        // 0121230 has the six digits 121230, ending in 0: 12, 0, 0000 and 123 make 1200000123, and
        // the full number is 01200000123.
        body = d.substr(0, 2) + last + "0000" + d.substr(2, 3);
    } else if (last == '3') {
        body = d.substr(0, 3) + "00000" + d.substr(3, 2);
    } else if (last == '4') {
        body = d.substr(0, 4) + "00000" + d[4];
    } else {
        // 0123456 ends in 6: 12345, 0000 and 6 make 1234500006, so the full number is 01234500006
        // and its check digit is 5.
        body = d.substr(0, 5) + "0000" + last;
    }
    return upce[0] + body;
}

// Content and result are kept apart because many linear symbols come back with a check digit or a
// prefix that was not given to zint.
struct LinearCase {
    std::string content;
    std::string text;   // what the reader gives: the content with the check characters that stay in it
    std::string bytes;  // the binary data, when it is not the text
};

// DataBar Expanded gives the group separators in its binary data only, not in its text.
LinearCase WithoutSeparatorsInText(std::string content, std::string bytes) {
    // Copied before bytes is moved into the result. The text becomes 10AB-12211299, while the
    // bytes keep the separator between 12 and 21.
    std::string text = bytes;
    std::erase(text, '\x1D');
    return {std::move(content), std::move(text), std::move(bytes)};
}

struct LinearSymbology {
    // Held by value, unlike in MatrixSymbology, because LinearSymbologies writes its kinds in
    // place.
    Kind kind;
    std::vector<LinearCase> cases;  // the shortest first; the second, where there is one, is posed
    // Rows are filled by position, so one that sets the quiet zone must write the options as well,
    // if only as empty braces.
    RenderOptions options{};
    float quietZone = 10;
};

// Empty bytes mean that the binary data is the text, which lets most cases leave the field out.
Expected Reads(const Kind& kind, const LinearCase& c) {
    return {TypesOf(kind.decoders), c.text, c.bytes.empty() ? c.text : c.bytes};
}

// Takes content and expectation from the same LinearCase, so the two cannot get out of step.
Cell& AddLinear(Table& table, const Kind& kind, const std::string& option, std::string name, const LinearCase& c,
                const RenderOptions& options) {
    return table.Add(kind, option, std::move(name), c.content, options, {Reads(kind, c)});
}

void AddLinearSymbology(Table& table, const LinearSymbology& entry) {
    const Kind& kind = entry.kind;
    // One options object is changed step by step, and each section puts its field back before the
    // next begins. A turn or blur left in place would carry over into all the cells that follow.
    RenderOptions options = entry.options;
    options.pitch = 3;
    for (const LinearCase& c : entry.cases) AddLinear(table, kind, "content", c.content, c, options).ci = true;
    // ITF-14 and the stacked DataBar kinds have a single case, which then serves here too. front()
    // needs cases to hold at least one entry.
    const LinearCase& posed = entry.cases.size() > 1 ? entry.cases[1] : entry.cases.front();
    for (const float pitch : {1.5f, 2.f, 3.f, 5.f, 8.f, 12.f, 20.f}) {
        options.pitch = pitch;
        AddLinear(table, kind, "pose", Describe(options), posed, options).ci = true;
    }
    // The loop before this leaves the pitch at 20.
    options.pitch = 3;
    // Every content is turned: a symbol read the wrong way round may look valid for one content and not another.
    for (const LinearCase& c : entry.cases)
        for (const float degrees : {90.f, 180.f, 270.f, 5.f}) {
            options.degrees = degrees;
            AddLinear(table, kind, "pose", c.content + " " + Describe(options), c, options).ci = true;
        }
    options.degrees = 0;
    options.inverted = true;
    AddLinear(table, kind, "pose", Describe(options), posed, options).ci = true;
    options.inverted = false;
    for (const float blur : {0.6f, 1.f, 1.4f}) {
        options.blur = blur;
        AddLinear(table, kind, "blur", Describe(options), posed, options).ci = true;
    }
    options.blur = 0;
    for (const float pitch : {2.f, 3.f}) {
        options.pitch = pitch;
        Cell& cell = AddLinear(table, kind, "quiet zone",
                               Describe(options) + " margin " + std::to_string(static_cast<int>(entry.quietZone)),
                               posed, options);
        cell.quietZone = entry.quietZone;
        cell.ci = true;
    }
}

// Takes whole cases, unlike AddNeighbours, because the text expected of a linear symbol can differ
// from what is encoded: 400638133393 is read as 4006381333931.
void AddLinearNeighbours(Table& table, const Kind& kind, const LinearCase& left, const LinearCase& right,
                         const std::vector<float>& gaps, const RenderOptions& base) {
    for (const float gap : gaps) {
        Cell& cell = table.Add(kind, "neighbours",
                               Describe(base) + " " + std::to_string(static_cast<int>(gap)) + " modules apart",
                               left.content, base, {Reads(kind, left), Reads(kind, right)});
        cell.neighbour = Neighbour{right.content, gap};
        cell.ci = true;
    }
}

std::vector<LinearSymbology> LinearSymbologies() {
    // zint is given the digits without a check digit and adds it; the reader is expected to return
    // it as part of the text.
    const auto upc = [](const std::string& digits) { return LinearCase{digits, WithCheckDigit(digits)}; };
    // The check digit is that of the expanded UPC-A number but follows the short form: 0123456
    // expands to 01234500006 and is expected back as 01234565.
    const auto upce = [](const std::string& digits) { return LinearCase{digits, digits + CheckDigit(UpcAOf(digits))}; };
    // The result starts with application identifier 01, followed by 14 digits: 0361234567890
    // becomes 0103612345678904.
    const auto gtin = [](const std::string& digits) { return LinearCase{digits, "01" + WithCheckDigit(digits)}; };
    const auto same = [](const std::string& text) { return LinearCase{text, text}; };
    // Kinds that share a zint number differ by content alone: 12 digits make EAN-13 and 7 make
    // EAN-8, a first digit of 0 makes UPC-E and 1 makes UPC-E1. The postal rows with a changed
    // text give it as a literal, such as the leading 11 or 59 that the Australia Post text has and
    // its content lacks.
    return {
        {{"Code 128", BARCODE_CODE128, {kCode128}},
         {same("A"), same("Zentrova-128 test"), same("Code 128 carries ASCII: 0123456789 ~!@#$%^&*()_+{}|:<>?")}},
        {{"Code 93", BARCODE_CODE93, {kCode93}},
         {same("A"), same("CODE 93 TEST"), same("LONGER CODE 93 TEXT 0123456789 ABCDEFGHIJ")}},
        {{"Code 39", BARCODE_CODE39, {kCode39}},
         {same("A"), same("CODE39 TEST-1"), same("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789-.$/+%")}},
        {{"Codabar", BARCODE_CODABAR, {kCodabar}},
         {same("A1B"), same("A40156B"), same("C-$:/.+01234567890123456789D")}},
        {{"Code 11", BARCODE_CODE11, {kCode11}},
         {same("1"), same("123-45"), same("0123456789-0123456789")},
         {.option2 = 2}},
        // The reader wants the modulo 10 check digit unless told otherwise, and leaves it out of the text.
        {{"MSI", BARCODE_MSI_PLESSEY, {kMsi}},
         {same("12345"), same("123456789"), same("12345678901234567890")},
         {.option2 = 1}},
        {{"UPC-A", BARCODE_UPCA, {kUpcA}}, {upc("03600029145"), upc("72527273070")}},
        {{"UPC-E", BARCODE_UPCE, {kUpcE}}, {upce("0123456"), upce("0654321"), upce("0123453")}},
        {{"UPC-E1", BARCODE_UPCE, {kUpcE1}}, {upce("1123456"), upce("1654321")}},
        {{"EAN-13", BARCODE_EANX, {kEan13}}, {upc("400638133393"), upc("590123412345")}},
        {{"EAN-8", BARCODE_EANX, {kEan8}}, {upc("9638507"), upc("5512345")}},
        {{"Industrial 2 of 5", BARCODE_C25IND, {kCode25}}, {same("1"), same("12345678"), same("0123456789012345")}},
        {{"IATA 2 of 5", BARCODE_C25IATA, {kIATA25}}, {same("1"), same("12345678"), same("0123456789012345")}},
        {{"Matrix 2 of 5", BARCODE_C25STANDARD, {kMatrix25}}, {same("1"), same("12345678"), same("0123456789012345")}},
        {{"Datalogic 2 of 5", BARCODE_C25LOGIC, {kDatalogic25}},
         {same("1"), same("12345678"), same("0123456789012345")}},
        {{"Interleaved 2 of 5", BARCODE_C25INTER, {kInterleaved25}},
         {same("123456"), same("12345678"), same("01234567891032547698")}},
        {{"ITF-14", BARCODE_ITF14, {kITF14}}, {{"1234567890123", "12345678901231"}}},
        {{"Code 32", BARCODE_CODE32, {kCode32}}, {{"01234567", "012345676"}, {"98765432", "987654326"}}},
        {{"Telepen", BARCODE_TELEPEN, {kTelepen}},
         {same("A"), same("Telepen Test 1234"), same("Telepen ASCII 0123456789 ~!@#")}},
        {{"DataBar", BARCODE_DBAR_OMN, {kDatabar14}}, {gtin("0361234567890"), gtin("0950110153000")}},
        {{"DataBar stacked", BARCODE_DBAR_STK, {kDatabar14}}, {gtin("0361234567890")}},
        {{"DataBar stacked omnidirectional", BARCODE_DBAR_OMNSTK, {kDatabar14}}, {gtin("0361234567890")}},
        {{"DataBar Limited", BARCODE_DBAR_LTD, {kDatabarLimited}}, {gtin("0351234567890"), gtin("1501234567890")}},
        {{"DataBar Expanded", BARCODE_DBAR_EXP, {kDatabarExpanded}},
         {{"[01]98898765432106[3103]001750[10]ABC", "0198898765432106310300175010ABC"},
          WithoutSeparatorsInText("[10]AB-12[21]1299",
                                  "10AB-12\x1D"
                                  "211299")},
         {.gs1 = true}},
        {{"DataBar Expanded stacked", BARCODE_DBAR_EXPSTK, {kDatabarExpanded}},
         {{"[01]98898765432106[3103]001750[10]ABC", "0198898765432106310300175010ABC"}},
         {.gs1 = true}},
        {{"Intelligent Mail", BARCODE_USPS_IMAIL, {kPostalIMB}},
         {{"01234567094987654321-01234567891", "0123456709498765432101234567891"},
          {"00040912345678901234", "00040912345678901234"},
          {"00123123456123456789-12345", "0012312345612345678912345"}},
         {},
         6},
        {{"Postnet", BARCODE_POSTNET, {kPostnet}}, {{"555551237", "5555512372"}, {"72793", "727932"}}, {}, 6},
        {{"Planet", BARCODE_PLANET, {kPlanet}}, {{"4012345235636", "40123452356366"}}, {}, 6},
        {{"Australia Post", BARCODE_AUSPOST, {kAustralianPost}},
         {{"39987520", "1139987520"}, {"3221132412345", "593221132412345"}},
         {},
         6},
        {{"Royal Mail", BARCODE_RM4SCC, {kRoyalMail}}, {same("BX11LT1A"), same("SN34RD1A")}, {}, 6},
        {{"KIX", BARCODE_KIX, {kKIX}}, {same("2500GG30250"), same("1231FZ13XHS")}, {}, 6},
        {{"Japan Post", BARCODE_JAPANPOST, {kJapanesePost}},
         {same("15400233-16-4-205"), same("123-4ABZ"), same("3608-377835")},
         {},
         6},
    };
}

void AddLinearEdgeMargins(Table& table, const LinearSymbology& entry) {
    const LinearCase& posed = entry.cases.size() > 1 ? entry.cases[1] : entry.cases.front();
    for (const float margin : kEdgeMargins)
        for (const float pitch : kEdgePitches) {
            // Starts afresh from the entry's options in each pass, so nothing has to be put back
            // as in AddLinearSymbology.
            RenderOptions options = entry.options;
            options.pitch = pitch;
            const bool subset = EdgeCellInSubset(pitch);
            Cell& cell = AddLinear(table, entry.kind, subset ? "edge margin" : "edge margin grid",
                                   EdgeName(options, margin), posed, options);
            cell.quietZone = margin;
            cell.ci = subset;
        }
}

void AddLinearGrid(Table& table, const LinearSymbology& entry) {
    for (const LinearCase& c : entry.cases)
        for (const float pitch : kGridPitches)
            for (const float degrees : kGridTurns) {
                RenderOptions options = entry.options;
                options.pitch = pitch;
                options.degrees = degrees;
                // Of the cells that fit, those at the smallest pitch set ci, for every content and
                // turn.
                if (FitsAFrame(entry.kind.symbology, c.content, options))
                    AddLinear(table, entry.kind, "pose grid", c.content + " " + Describe(options), c, options).ci =
                        pitch == kGridPitches.front();
            }
    const LinearCase& posed = entry.cases.size() > 1 ? entry.cases[1] : entry.cases.front();
    for (const float pitch : {2.f, 3.f, 4.f, 6.f})
        for (const float blur : {0.5f, 0.8f, 1.1f, 1.4f, 1.7f, 2.f}) {
            RenderOptions options = entry.options;
            options.pitch = pitch;
            // In proportion to pitch 3 here, where AddBlurGrid takes pitch 4 as its base: a blur
            // of 2 becomes 4 at pitch 6.
            options.blur = blur * pitch / 3;
            AddLinear(table, entry.kind, "blur grid", Describe(options), posed, options);
        }
    for (const float pitch : {1.5f, 2.5f, 4.f, 6.f}) {
        RenderOptions options = entry.options;
        options.pitch = pitch;
        options.inverted = true;
        AddLinear(table, entry.kind, "inverted grid", Describe(options), posed, options);
        // The same object goes on to the quiet zone cell, which is drawn without inversion.
        options.inverted = false;
        Cell& cell = AddLinear(table, entry.kind, "quiet zone grid",
                               Describe(options) + " margin " + std::to_string(static_cast<int>(entry.quietZone)),
                               posed, options);
        cell.quietZone = entry.quietZone;
    }
}

// The mod 43 check character of Code 39, which HIBC symbols end with.
char Mod43(std::string_view text) {
    // A character's position in this string is its value in Code 39, so the order is part of the
    // calculation.
    constexpr std::string_view kCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    // For +A123BJC5D6E71 the values add up to 145, and 145 mod 43 is 16, which is G. A character
    // outside the set would add npos to the sum, so the text may hold only those listed.
    std::size_t sum = 0;
    for (const char c : text) sum += kCharacters.find(c);
    return kCharacters[sum % kCharacters.size()];
}

// MaxiCode's structured carrier messages: the postcode, country and class come first, each closed by a group
// separator, then the secondary message.
void AddMaxiCodeModes(Table& table) {
    const std::string text = "Ship to: 1 Main St., Springfield";
    const std::string gs = "\x1D";
    // primary packs the postcode, country and class without separators: 152382802, 840 and 001 in
    // mode 2, and B1050, 056 and 999 in mode 3. Describe does not show it, but option1 keeps the
    // names of the two modes apart.
    const std::vector<std::pair<RenderOptions, std::string>> modes{
        {{.option1 = 2, .primary = "152382802840001"}, "152382802" + gs + "840" + gs + "001" + gs + text},
        {{.option1 = 3, .primary = "B1050056999"}, "B1050" + gs + "056" + gs + "999" + gs + text},
    };
    for (const auto& [mode, expected] : modes)
        for (const float degrees : {0.f, 90.f, 180.f, 270.f, 20.f}) {
            RenderOptions options = mode;
            options.degrees = degrees;
            table
                .Add(kMaxiCodeSymbol, "structured carrier message", Describe(options), text, options,
                     {Reads(kMaxiCodeSymbol, expected)})
                .ci = true;
        }
}

// The linear symbologies that carry every byte value.
void AddLinearBytes(Table& table) {
    const std::vector<Kind> kinds{{"Code 128", BARCODE_CODE128, {kCode128}},
                                  {"Code 93", BARCODE_CODE93, {kCode93}},
                                  {"Code 39 extended", BARCODE_EXCODE39, {kCode39}}};
    // Code 128 runs through all 256 values in 8 cells of 32 bytes. Code 93 and extended Code 39
    // stop at 127, the end of ASCII, after 4 cells.
    for (const Kind& kind : kinds)
        for (int first = 0; first < (kind.symbology == BARCODE_CODE128 ? 256 : 128); first += 32) {
            const std::string bytes = Bytes(first, first + 31);
            const RenderOptions options{.pitch = 2};
            table
                .Add(kind, "binary", "bytes " + std::to_string(first) + " on", bytes, options,
                     {{TypesOf(kind.decoders), std::nullopt, bytes}})
                .ci = true;
        }
}

// Retail symbols with a 2 or 5 digit add-on, whose digits follow the main symbol's in the text.
void AddAddOns(Table& table) {
    struct AddOn {
        Kind kind;
        std::string main;
        // What the main symbol alone reads as, with its check digit; the digits of the add-on are
        // appended to form the expected text.
        std::string text;
    };
    // In the UPC-E row the check digit is made into a string first, because a char added to a
    // literal would move the pointer instead of appending.
    const std::vector<AddOn> symbols{
        {{"EAN-13", BARCODE_EANX, {kEan13}}, "400638133393", WithCheckDigit("400638133393")},
        {{"EAN-8", BARCODE_EANX, {kEan8}}, "9638507", WithCheckDigit("9638507")},
        {{"UPC-A", BARCODE_UPCA, {kUpcA}}, "03600029145", WithCheckDigit("03600029145")},
        {{"UPC-E", BARCODE_UPCE, {kUpcE}}, "0123456", "0123456" + std::string(1, CheckDigit(UpcAOf("0123456")))},
    };
    for (const AddOn& symbol : symbols)
        for (const std::string addOn : {"12", "52495"})
            for (const float pitch : {2.f, 3.f, 5.f})
                for (const float degrees : {0.f, 90.f, 180.f, 270.f}) {
                    // Turns are tried at pitch 3 only, which leaves six cells for each symbol and
                    // add-on instead of twelve.
                    if (pitch != 3 && degrees != 0) continue;
                    const RenderOptions options{.pitch = pitch, .degrees = degrees};
                    // zint takes the add-on after a plus sign. 400638133393+12 is expected back as
                    // 4006381333931 followed by 12, without the plus.
                    table
                        .Add(symbol.kind, "add-on", "+" + addOn + " " + Describe(options), symbol.main + "+" + addOn,
                             options, {Reads(symbol.kind, symbol.text + addOn)})
                        .ci = true;
                }
    // A blurred add-on must not be dropped from a main symbol that is still read.
    for (const AddOn& symbol : symbols)
        for (const std::string addOn : {"12", "52495"})
            for (const float blur : {0.8f, 1.2f, 1.6f, 2.f}) {
                const RenderOptions options{.pitch = 3, .blur = blur};
                table.Add(symbol.kind, "add-on blur", "+" + addOn + " " + Describe(options), symbol.main + "+" + addOn,
                          options, {Reads(symbol.kind, symbol.text + addOn)});
            }
}

// The encoder's other symbologies that our readers read as one of theirs: variants of content, check digit or
// prefix over the same symbol.
void AddVariants(Table& table) {
    // zint supplies the leading plus and the check character of HIBC itself. The content passed on
    // therefore lacks the plus, while the expected text has both and ends in G.
    const std::string hibc = "+A123BJC5D6E71";
    const std::string hibcText = hibc + Mod43(hibc);
    const std::string sscc = "12345678901234567";
    struct Variant {
        Kind kind;
        std::string content;
        std::string text;
        RenderOptions options;
    };
    // EAN-14 and SSCC-18 gain the identifiers 01 and 00 along with a check digit. ISBN 0306406152
    // comes back as an EAN-13: 978, its first nine digits and the new check digit 7.
    const std::vector<Variant> variants{
        {{"Code 39 extended", BARCODE_EXCODE39, {kCode39}}, "Full ASCII: a+b=c", "Full ASCII: a+b=c", {}},
        {{"LOGMARS", BARCODE_LOGMARS, {kCode39}}, "LOGMARS-123", "LOGMARS-123", {}},
        {{"VIN", BARCODE_VIN, {kCode39}}, "1M8GDM9AXKP042788", "1M8GDM9AXKP042788", {}},
        {{"Code 128 B", BARCODE_CODE128B, {kCode128}}, "1234 only set B", "1234 only set B", {}},
        {{"HIBC 128", BARCODE_HIBC_128, {kCode128}}, hibc.substr(1), hibcText, {}},
        {{"HIBC 39", BARCODE_HIBC_39, {kCode39}}, hibc.substr(1), hibcText, {}},
        {{"HIBC Data Matrix", BARCODE_HIBC_DM, {kDatamatrix}}, hibc.substr(1), hibcText, {}},
        {{"HIBC QR", BARCODE_HIBC_QR, {kQR}}, hibc.substr(1), hibcText, {}},
        {{"HIBC PDF417", BARCODE_HIBC_PDF, {kPDF417}}, hibc.substr(1), hibcText, {}},
        {{"HIBC MicroPDF417", BARCODE_HIBC_MICPDF, {kPDF417Micro}}, hibc.substr(1), hibcText, {}},
        {{"HIBC Aztec", BARCODE_HIBC_AZTEC, {kAztec, kAztecCompact}}, hibc.substr(1), hibcText, {}},
        {{"EAN-14", BARCODE_EAN14, {kCode128}}, "1234567890123", "01" + WithCheckDigit("1234567890123"), {}},
        {{"SSCC-18", BARCODE_NVE18, {kCode128}}, sscc, "00" + WithCheckDigit(sscc), {}},
        {{"ISBN", BARCODE_ISBNX, {kEan13}}, "0306406152", "9780306406157", {}},
        {{"EAN-13 with its check digit", BARCODE_EANX_CHK, {kEan13}}, "4006381333931", "4006381333931", {}},
        {{"UPC-A with its check digit", BARCODE_UPCA_CHK, {kUpcA}}, "036000291452", "036000291452", {}},
        {{"UPC-E with its check digit", BARCODE_UPCE_CHK, {kUpcE}}, "01234565", "01234565", {}},
        {{"UPNQR", BARCODE_UPNQR, {kQR}}, "UPNQR plačilo Žiga 42", "UPNQR plačilo Žiga 42", {.unicode = true}},
    };
    for (const Variant& variant : variants) {
        // Looks at the first decoder only, so a kind with several must list the one tested here
        // first, as the Aztec row does.
        const bool matrix = variant.kind.decoders.front() == kDatamatrix || variant.kind.decoders.front() == kQR ||
                            variant.kind.decoders.front() == kPDF417 || variant.kind.decoders.front() == kPDF417Micro ||
                            variant.kind.decoders.front() == kAztec;
        // zint converts the UTF-8 text for UPNQR, so its payload is the ECI's bytes.
        const std::string bytes = variant.options.unicode ? InCharacterSet(variant.text, 4) : variant.text;
        for (const float pitch : {2.f, 3.f, 6.f})
            for (const float degrees : {0.f, 90.f, 180.f, 270.f}) {
                // Compares the loop's own value, before matrix kinds get one added. Those are
                // therefore turned at pitch 4 and drawn upright only at 3 and 7.
                if (pitch != 3 && degrees != 0) continue;
                RenderOptions options = variant.options;
                options.pitch = matrix ? pitch + 1 : pitch;
                options.degrees = degrees;
                table
                    .Add(variant.kind, "", Describe(options), variant.content, options,
                         {{TypesOf(variant.kind.decoders), variant.text, bytes}})
                    .ci = true;
            }
    }
}

void AddLinearFamily(Table& table) {
    for (const LinearSymbology& entry : LinearSymbologies()) {
        AddLinearSymbology(table, entry);
        AddLinearGrid(table, entry);
        AddLinearEdgeMargins(table, entry);
    }
    // The linear kinds do not pass through AddMatrixEncoding and its capability test, so their
    // reader initialisation and GS1 cells are written out here.
    const Kind code128{"Code 128", BARCODE_CODE128, {kCode128}};
    for (const std::string text : {"A", "Programming 123"})
        table
            .Add(code128, "reader initialisation", "READER_INIT " + text, text,
                 {.outputOptions = READER_INIT, .pitch = 3})
            .ci = true;
    // Asks for the same decoder as Code 128, under a name of its own that keeps the rows apart.
    const Kind gs1128{"GS1-128", BARCODE_GS1_128, {kCode128}};
    table
        .Add(gs1128, "GS1", "fixed fields", "[01]09501101530003[17]261231[10]LOT7", {.gs1 = true, .pitch = 3},
             {Reads(gs1128, "01095011015300031726123110LOT7")})
        .ci = true;
    table
        .Add(gs1128, "GS1", "a field after a variable one", "[10]AB-12[21]1299", {.gs1 = true, .pitch = 3},
             {Reads(gs1128,
                    "10AB-12\x1D"
                    "211299")})
        .ci = true;
    AddLinearNeighbours(table, code128, {"Left 128", "Left 128"}, {"Right 128", "Right 128"}, {5, 10, 20},
                        {.pitch = 3});
    const Kind ean13{"EAN-13", BARCODE_EANX, {kEan13}};
    AddLinearNeighbours(table, ean13, {"400638133393", "4006381333931"},
                        {"590123412345", WithCheckDigit("590123412345")}, {5, 10, 20}, {.pitch = 3});
    // Two Expanded symbols must not be taken for one.
    const Kind expanded{"DataBar Expanded", BARCODE_DBAR_EXP, {kDatabarExpanded}};
    // Field 01 has a fixed length, so its 14 digits run straight into the next field with no
    // separator in the expected text.
    const LinearCase first{"[01]98898765432106[10]ABC",
                           "0198898765432106"
                           "10ABC"};
    const LinearCase second{"[01]09501101530003[21]XY9",
                            "0109501101530003"
                            "21XY9"};
    AddLinearNeighbours(table, expanded, first, second, {5, 10, 20, 40}, {.gs1 = true, .pitch = 3});
    // Pitch 3 has just been covered with four gaps; these pitches go through a finer series of
    // seven.
    for (const float pitch : {2.f, 2.5f, 4.f})
        AddLinearNeighbours(table, expanded, first, second, {5, 10, 15, 20, 25, 30, 40}, {.gs1 = true, .pitch = pitch});
}

// GS1 composites: each host with the components it takes; the result is the linear data and then the 2D data.
void AddComposites(Table& table) {
    // These are the values that zint takes in option1 for the 2D component, so they cannot be
    // renumbered freely.
    constexpr int kCcA = 1, kCcB = 2, kCcC = 3;
    struct Host {
        std::string name;
        int symbology;
        DecoderType decoder;
        // Goes to zint through options.primary, because the cell's content is the 2D data.
        std::string primary;
        // Identifier 01 and 14 digits, filled with zeros on the left: EAN-8 1234567 gives 01, then
        // 000000, then 12345670 with its check digit.
        std::string linear;
        // Only the GS1-128 host lists CC-C.
        std::vector<int> components;
    };
    const std::vector<Host> hosts{
        {"EAN-13", BARCODE_EANX_CC, kEan13, "331234567890", "0103312345678903", {kCcA, kCcB}},
        {"EAN-8", BARCODE_EANX_CC, kEan8, "1234567", "0100000012345670", {kCcA, kCcB}},
        {"UPC-A", BARCODE_UPCA_CC, kUpcA, "61414101234", "0100614141012343", {kCcA, kCcB}},
        {"UPC-E", BARCODE_UPCE_CC, kUpcE, "0121230", "0100012000001239", {kCcA, kCcB}},
        {"GS1-128", BARCODE_GS1_128_CC, kCode128, "[01]03212345678906", "0103212345678906", {kCcA, kCcB, kCcC}},
        {"DataBar", BARCODE_DBAR_OMN_CC, kDatabar14, "0361234567890", "0103612345678904", {kCcA, kCcB}},
        {"DataBar stacked", BARCODE_DBAR_STK_CC, kDatabar14, "0361234567890", "0103612345678904", {kCcA, kCcB}},
        {"DataBar stacked omnidirectional",
         BARCODE_DBAR_OMNSTK_CC,
         kDatabar14,
         "0361234567890",
         "0103612345678904",
         {kCcA, kCcB}},
        {"DataBar Limited", BARCODE_DBAR_LTD_CC, kDatabarLimited, "0351234567890", "0103512345678907", {kCcA, kCcB}},
        {"DataBar Expanded",
         BARCODE_DBAR_EXP_CC,
         kDatabarExpanded,
         "[01]03212345678906",
         "0103212345678906",
         {kCcA, kCcB}},
        {"DataBar Expanded stacked",
         BARCODE_DBAR_EXPSTK_CC,
         kDatabarExpanded,
         "[01]03212345678906",
         "0103212345678906",
         {kCcA, kCcB}},
    };
    const std::string data = "[17]261231[21]Ab-12";
    const std::string dataText = "1726123121Ab-12";
    for (const Host& host : hosts) {
        const Kind kind{"Composite " + host.name, host.symbology, {host.decoder, kPDF417, kPDF417Micro}};
        // Three decoders are asked for, but the joined result is expected under the host's type
        // alone. Reads would also allow the types of the two PDF417 decoders.
        const Expected expected{
            {static_cast<int>(BarcodeTypeOf(host.decoder))}, host.linear + dataText, host.linear + dataText};
        // Thirty cells for each component, of which those at pitch 1.5 set ci. The smaller loop
        // after it takes the pitches 2, 3 and 4, and there ci is set throughout.
        for (const int component : host.components)
            for (const float pitch : {1.5f, 2.5f, 3.5f, 5.f, 6.f, 8.f})
                for (const float degrees : {0.f, 90.f, 180.f, 270.f, 5.f}) {
                    const RenderOptions options{
                        .option1 = component, .primary = host.primary, .pitch = pitch, .degrees = degrees};
                    const std::string name = component == kCcA ? "CC-A" : component == kCcB ? "CC-B" : "CC-C";
                    Cell& cell = table.Add(kind, "grid", name + " " + Describe(options), data, options, {expected});
                    cell.composite = true;
                    cell.ci = pitch == 1.5f;
                }
        for (const int component : host.components)
            for (const float pitch : {2.f, 3.f, 4.f}) {
                for (const float degrees : {0.f, 180.f}) {
                    const RenderOptions options{
                        .option1 = component, .primary = host.primary, .pitch = pitch, .degrees = degrees};
                    const std::string name = std::string(component == kCcA   ? "CC-A"
                                                         : component == kCcB ? "CC-B"
                                                                             : "CC-C") +
                                             " " + Describe(options);
                    Cell& cell = table.Add(kind, "", name, data, options, {expected});
                    cell.composite = true;
                    cell.ci = true;
                }
            }
    }
    // Where only the 2D half is asked for, and the halves are not joined, it is read alone.
    const Kind micro{"Composite 2D half alone over EAN-13", BARCODE_EANX_CC, {kPDF417Micro}};
    for (const int component : {kCcA, kCcB})
        for (const float pitch : {2.f, 3.f, 4.f, 5.f, 6.f}) {
            const RenderOptions options{.option1 = component, .primary = "331234567890", .pitch = pitch};
            table
                .Add(micro, "", std::string(component == kCcA ? "CC-A " : "CC-B ") + Describe(options), data, options,
                     {Reads(micro, dataText)})
                .ci = true;
        }
}

// Compact symbols with three modules of three codewords changed, which their check words correct: twelve capitals
// fill ten of the seventeen codewords of one layer and leave seven check words, and forty of the forty codewords of
// two layers leave many.
void AddAztecErrors(Table& table) {
    // Four sets of three positions in a symbol of n by n modules. Each position lies in one of the
    // two outermost rows or columns, the ring of the outer data layer, so the finder pattern in
    // the middle stays as it is. For n = 15 the first set is (0, 3), (14, 7) and (7, 14).
    const auto flips = [](int n) {
        return std::array<std::array<ZVPointInt, 3>, 4>{{
            {{{0, 3}, {n - 1, n / 2}, {n / 2, n - 1}}},
            {{{3, 0}, {n - 1, 3}, {0, n - 4}}},
            {{{1, n / 2}, {n - 2, n - 4}, {n - 5, 1}}},
            {{{n / 2, 0}, {1, n - 3}, {n - 1, n - 2}}},
        }};
    };
    for (const int layers : {1, 2}) {
        for (int first = 0; first < 10; ++first) {
            std::string text;
            // Steps of 3 through 26 letters do not repeat within 26 steps, so the letters of a
            // text all differ: first = 0 with one layer gives ADGJMPSVYBEH.
            for (int i = 0; i < (layers == 1 ? 12 : 20); ++i) text += static_cast<char>('A' + (first + 3 * i) % 26);
            const RenderOptions options{.option2 = layers, .pitch = 4};
            const Modules encoded = Encode(BARCODE_AZTEC, text, options);
            // Aztec symbols are square, so the width serves for both sides: 15x15 for one compact
            // layer and 19x19 for two.
            const std::string size = std::to_string(encoded.width) + "x" + std::to_string(encoded.width);
            // The same text without errors, which shows whether a miss comes from the changed
            // modules or from the symbol itself.
            table.Add(kAztecSymbol, "unchanged", size + " " + text, text, options).ci = first < 3;
            const auto sets = flips(encoded.width);
            for (std::size_t set = 0; set < sets.size(); ++set) {
                // A new copy for each set, so that errors do not add up from one set to the next.
                Modules modules = encoded;
                for (const ZVPointInt module : sets[set]) modules.Flip(module.x, module.y);
                Cell& cell = table.Add(kAztecSymbol, "three errors",
                                       size + " " + text + " flip set " + std::to_string(set), text, options);
                // RequireEncodable passes over cells that have modules. The expected text is still
                // the one encoded before the flips.
                cell.modules = std::move(modules);
                cell.ci = first < 3;
            }
        }
    }
}

// Cells that today's decoders read wrong, each with the fault that does it: the rows that begin with the name, and
// their cells whose names hold the text. The sweep reports them without failing; whoever mends a fault removes its
// line.
struct KnownWrong {
    std::string_view row;
    std::string_view nameHas;
    std::string_view fault;
};
constexpr std::array kKnownWrong{
    KnownWrong{"Micro QR binary", "", "bytes without an ECI are taken for Shift JIS, and the binary data loses them"},
    KnownWrong{"HIBC 39", "", "Full ASCII pairs are read in a plain Code 39 symbol: \"+A\" becomes \"a\""},
};

// An entry applies when the cell's row begins with its row and the cell's name contains nameHas.
// Should several entries match one cell, the last of them stays.
void MarkKnownWrong(std::vector<Cell>& cells) {
    for (Cell& cell : cells)
        for (const KnownWrong& known : kKnownWrong)
            if (cell.row.starts_with(known.row) && cell.name.find(known.nameHas) != std::string::npos)
                cell.knownWrong = std::string(known.row) + ": " + std::string(known.fault);
}

// A cell that the encoder refuses is a fault of the table, not a miss of the reader.
void RequireEncodable(const std::vector<Cell>& cells) {
    for (const Cell& cell : cells) {
        // The content alone would not reproduce these cells, and it was encoded when they were
        // built.
        if (cell.modules) continue;
        try {
            Encode(cell.symbology, cell.content, cell.options);
            // The neighbour uses the cell's symbology and options, so its content has to encode
            // under them as well.
            if (cell.neighbour) Encode(cell.symbology, cell.neighbour->content, cell.options);
        } catch (const std::runtime_error& error) {
            // Thrown as a different type from the encoder's refusal, so that code which takes
            // std::runtime_error for an ordinary refusal does not swallow it. The row and name
            // lead to the entry at fault.
            throw std::logic_error(cell.row + " | " + cell.name + ": " + error.what());
        }
    }
}

}  // namespace

// The order of the Add calls fixes the order of the cells and nothing more, since no Add function
// reads what another has stored.
std::vector<Cell> AllCells() {
    Table table;
    // Entries are filled by position: kind, one character, typical text, sizes to fill, EC levels,
    // mirrorable, quiet zone in modules, and bytes for one binary symbol.
    AddMatrix(table, {kQRSymbol,
                      "A",
                      "Zentrova reads QR 0123",
                      {{.option1 = 1, .option2 = 10}, {.option1 = 4, .option2 = 40}},
                      {{.option1 = 1}, {.option1 = 2}, {.option1 = 3}, {.option1 = 4}},
                      true,
                      4,
                      256});
    // M4 at its lowest level holds 15 bytes, which sets the chunk size. The EC levels fix version
    // 4, the only one that has three, and the single character is a digit because the smallest
    // version takes nothing else.
    AddMatrix(table, {kMicroQRSymbol,
                      "1",
                      "MICRO 12345",
                      {{.option1 = 1, .option2 = 4}, {.option2 = 2}},
                      {{.option1 = 1, .option2 = 4}, {.option1 = 2, .option2 = 4}, {.option1 = 3, .option2 = 4}},
                      true,
                      2,
                      15});
    // The list of EC levels is empty because the size of a Data Matrix symbol determines its error
    // correction.
    AddMatrix(
        table,
        {kDataMatrixSymbol, "A", "Zentrova reads Data Matrix", {{.option2 = 10}, {.option2 = 24}}, {}, true, 1, 256});
    AddMatrix(table, {kAztecSymbol,
                      "A",
                      "Zentrova reads Aztec 0123",
                      {{.option2 = 4}, {.option2 = 20}},
                      {{.option1 = 1}, {.option1 = 2}, {.option1 = 3}, {.option1 = 4}},
                      true,
                      0,
                      256});
    AddMatrix(table, {kPdf417Symbol,
                      "A",
                      "Zentrova reads PDF417 0123",
                      {{.option2 = 5, .option3 = 30}},
                      {{.option1 = 0}, {.option1 = 2}, {.option1 = 4}, {.option1 = 6}, {.option1 = 8}},
                      false,
                      2,
                      256});
    AddMatrix(table,
              {kMicroPdf417Symbol, "A", "Zentrova MicroPDF 0123", {{.option2 = 4}, {.option2 = 1}}, {}, false, 1, 128});
    // option1 is the mode for this kind, so the rows for largest content and for EC level both go
    // through modes 4 and 5.
    AddMatrix(table, {kMaxiCodeSymbol,
                      "A",
                      "Zentrova reads MaxiCode 0123",
                      {{.option1 = 4}, {.option1 = 5}},
                      {{.option1 = 4}, {.option1 = 5}},
                      false,
                      1,
                      64});
    // With no fixed sizes and no EC levels listed, the loops over them add nothing for DotCode.
    AddMatrix(table, {kDotCodeSymbol, "A", "Zentrova reads DotCode 0123", {}, {}, true, 3, 128});
    AddAztecFaults(table);
    AddDataMatrixRectangles(table);
    AddAztecErrors(table);
    AddSizes(table);
    AddCloseUps(table);
    AddDotCodeSequences(table);
    AddDotCodeMasks(table);
    AddVariants(table);
    AddAddOns(table);
    AddMaxiCodeModes(table);
    AddLinearBytes(table);
    AddLinearFamily(table);
    AddComposites(table);
    std::vector<Cell> cells = table.Take();
    // Encodes the cells once more before the list is handed out, so an entry that zint refuses
    // stops AllCells here and not in the middle of a sweep.
    RequireEncodable(cells);
    MarkKnownWrong(cells);
    return cells;
}

}  // namespace NSZentrova::conformance
