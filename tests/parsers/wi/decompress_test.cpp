/*
 * Checks the picture decoder by writing streams whose contents are known and comparing the decoded
 * samples with expected ones. WritePicture appends coded data to a BitWriter and returns the
 * picture it put there, Synthesise turns that picture into samples, and Decoded runs WiDecompress
 * on the bytes. The WiRegions tests build their streams with RegionStream, which paints each
 * region and chunk on a canvas of its own as it writes them. Other streams are cut short or given
 * bad parameters to pin down the status and the samples that still come out.
 */
#include "parsers/wi/decompress.h"

#include <gmock/gmock.h>

#include <bit>
#include <cstring>

#include "parsers/wi/picture_writer.h"

namespace NSZentrova::wi {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using enum WiStatus;

// RegionStream puts this coding in its header and also writes chunks without parameters of their
// own with it, so both uses change together.
constexpr CodingParameters kGrey{.depth = 8, .stepValue = 10, .scheme = 1, .coderSelect = 2};

struct Decoded : WiRawImage {
    WiStatus status;

    // The base is constructed before `status`, so WiDecompress can fill it while `status` is being
    // initialised. Passing {} or a partial list takes the default of WiDecmpOptions for
    // fusedOutput, not the false given here.
    explicit Decoded(const Bytes& stream, const WiDecmpOptions& options = {.fusedOutput = false})
        : status(WiDecompress(options, *this, stream)) {}
};

// Builds 288 candidates and drops those that WiCheckParameters refuses. `selectors` packs three
// fields: 27 gives scheme 27 / 16 = 1, modelSelect 27 / 4 % 4 = 2 and coderSelect 27 % 4 = 3.
std::vector<CodingParameters> EveryCoding() {
    std::vector<CodingParameters> codings;
    for (const int components : {1, 3})
        for (int selectors = 0; selectors < 3 * 4 * 4; ++selectors)
            for (int countA = 0; countA < 3; ++countA)
                codings.push_back(
                    {8, components, 10, selectors / 16, selectors / 4 % 4, selectors % 4, countA, 0, countA});
    std::erase_if(codings, [](const CodingParameters& coding) { return WiCheckParameters(coding) != kSuccess; });
    return codings;
}

std::string NameOf(const CodingParameters& c) {
    return testing::PrintToString(std::tuple(c.components, c.scheme, c.modelSelect, c.coderSelect, c.countA));
}

TEST(WiDecompress, EveryCodingGivesTheReferencePicture) {
    // Pins the number of codings at 198; otherwise a stricter WiCheckParameters would quietly
    // shrink the loop below.
    ASSERT_THAT(EveryCoding(), SizeIs(2 * (48 + 36 + 15)));
    // Between them the sides have every remainder modulo 4, at more than one level.
    const Size sizes[] = {{9, 12}, {10, 13}, {37, 40}, {43, 34}, {67, 70}};
    for (const CodingParameters& coding : EveryCoding()) {
        for (const Size size : std::span(sizes).first(coding.IsColour() ? 3 : 5)) {
            SCOPED_TRACE(NameOf(coding) + " rows " + std::to_string(size.rows));
            BitWriter out = WriteHeader(2, size, coding);
            const InventedPicture picture = WritePicture(out, size, coding);
            const bool sharpen = coding.countA != 1;
            const Decoded image(out.bytes(), {.fusedOutput = false, .sharpen = sharpen});
            ASSERT_EQ(image.status, kSuccess);
            ASSERT_EQ(image.data, Synthesise(picture, sharpen));
        }
    }
}

TEST(WiDecompress, ReducesAndFusesInEveryScheme) {
    const Size size{50, 39};
    for (const int components : {1, 3}) {
        for (const int scheme : {0, 1, 2}) {
            const CodingParameters coding{8, components, 8, scheme, 0, 1, 1, 0, 2};
            SCOPED_TRACE(NameOf(coding));
            BitWriter out = WriteHeader(2, size, coding);
            InventedPicture picture = WritePicture(out, size, coding);

            const Decoded half(out.bytes(), {.scale = -1});
            // The expected sides follow n / 2 + 1: 50 / 2 + 1 = 26 and 39 / 2 + 1 = 20. codedRows
            // keeps the height from the header.
            EXPECT_EQ(std::tuple(half.codedRows, half.rows, half.columns), std::tuple(50, 26, 20));
            EXPECT_EQ(half.data, Synthesise(picture, false, 1));
            // A request for nine halvings must give the same samples as three.
            EXPECT_EQ(Decoded(out.bytes(), {.scale = -9}).data, Synthesise(picture, false, 3));

            // Fused output rounds more coarsely, and only scheme 0 gives its finest level any chrominance.
            std::erase_if(picture.details,
                          [&](const Detail& d) { return scheme > 0 && d.level == 0 && d.component > 0; });
            const Bytes exact = Synthesise(picture);
            const Bytes fused = Decoded(out.bytes(), {}).data;
            // A mismatch ends the test here, because the loop indexes both buffers with the same
            // i.
            ASSERT_EQ(fused.size(), exact.size());
            double error = 0;
            for (std::size_t i = 0; i < exact.size(); ++i) error += std::abs(fused[i] - exact[i]);
            // The limit applies to the mean, so single samples may differ by more than 2.
            EXPECT_LT(error / exact.size(), 2.0);
        }
    }
}

TEST(WiDecompress, ConvertsSamplesByDepthAndContrast) {
    // Two samples of 100 and 300, and no levels.
    const auto decode = [](int depth, int countB) {
        BitWriter out = WriteHeader(2, {1, 2}, {.depth = depth, .stepValue = 100, .countB = countB});
        // The first five bits give a field width of 1, and the samples are the last two bits. With
        // a step of 100, 0 comes out as 100 and 1 as 300.
        return Decoded(out.Put("00001 0  0 1").bytes()).data;
    };
    // 300 is clamped to the largest sample, 255 at depth 8 and 127 at depth 7. A countB of 1
    // doubles the distance from 128: 2 * (100 - 128) + 128 = 72.
    EXPECT_THAT(decode(8, 0), ElementsAre(100, 255));
    EXPECT_THAT(decode(8, 1), ElementsAre(72, 255));
    EXPECT_THAT(decode(7, 0), ElementsAre(100, 127));
    // At depth 12 the value 300 fits, and each sample takes two bytes in the machine's own byte
    // order.
    const uint16_t deep[] = {100, 300};
    const Bytes bytes = decode(12, 0);
    ASSERT_THAT(bytes, SizeIs(sizeof deep));
    EXPECT_EQ(std::memcmp(bytes.data(), deep, sizeof deep), 0);
}

TEST(WiDecompress, RefusesHeadersThatItCannotDecode) {
    // The 40 filler bytes keep the stream from ending right after the header, so that a refusal
    // comes from the header's contents.
    const auto header = [](CodingParameters coding, Size size = {20, 20}, int version = 2) {
        return WriteHeader(version, size, coding).Append(Bytes(40, 0xFF)).bytes();
    };
    // 65535 x 65535 is 4294836225 samples, which fits an unsigned 32-bit number but not a signed
    // one. A side of 0 is expected to give the same status.
    const std::pair<Bytes, WiStatus> cases[] = {
        {{}, kNotWi},
        {{'W', 'J', 2}, kNotWi},
        {{'S', 'I', 5}, kUnsupportedVersion},
        {header({.depth = 7, .components = 3}), kUnsupportedColourDepth},
        {header({.depth = 0}), kInvalidParameters},
        {header({.depth = 17}), kInvalidParameters},
        {header({.depth = 8, .scheme = 3}), kInvalidParameters},
        {header({.depth = 8, .scheme = 1, .modelSelect = 2}), kInvalidParameters},
        {header({.depth = 8, .scheme = 2, .countA = 2}), kInvalidParameters},
        {header({.depth = 8, .scheme = 2, .coderSelect = 1, .countA = 0}), kInvalidParameters},
        {header({.depth = 8, .scheme = 2, .coderSelect = 2, .countA = 1}), kInvalidParameters},
        {header(kGrey, {0, 20}), kOutOfMemory},
        {header(kGrey, {65535, 65535}), kOutOfMemory},
        {header(kGrey, {65535, 65535}, 3), kOutOfMemory},
    };
    for (const auto& [stream, status] : cases) {
        EXPECT_EQ(Decoded(stream).status, status) << testing::PrintToString(stream);
        EXPECT_THAT(DecodeSADLImage(stream), IsEmpty());
    }
    EXPECT_EQ(Decoded(header(kGrey), {.scale = 1}).status, kInvalidParameters);
}

TEST(WiDecompress, DeliversTheCoarsePictureOfATruncatedStream) {
    for (const int scheme : {0, 1, 2}) {
        const CodingParameters coding{8, 1, 10, scheme, 0, 1, 1};
        BitWriter out = WriteHeader(2, {20, 24}, coding);
        InventedPicture picture = WritePicture(out, {20, 24}, coding);
        // Without details Synthesise has only the low band to work from, which is all that a
        // stream cut at lowBandEnd still holds.
        picture.details.clear();
        const std::size_t lowBandEnd = 65;  // in bytes, rounded up
        // The size is tested before the pop, so every shorter length down to exactly 65 is tried.
        // The samples are compared only at that last length.
        for (Bytes stream = out.bytes(); stream.size() > lowBandEnd;) {
            stream.pop_back();
            ASSERT_EQ(Decoded(stream).status, kTruncated) << stream.size();
            if (stream.size() == lowBandEnd) {
                EXPECT_EQ(DecodeSADLImage(stream), Synthesise(picture, true));
            }
        }
    }
}

// Values near 2^31 multiplied by a step of 65535 go far beyond 32 bits. No particular samples or
// status are expected, only the full 10 x 10 x 3 = 300 bytes.
TEST(WiDecompress, ExtremeValuesWrapAround) {
    const CodingParameters coding{8, 3, 65535, 1, 0, 3, 0, 0, 30};
    BitWriter out = WriteHeader(2, {10, 10}, coding);
    for (int component = 0; component < 3; ++component) {
        out.Put(31, 5).Put(0, 31);
        // One level turns a side of 10 into 10 / 2 + 1 = 6, hence 36 values for each component.
        for (int i = 0; i < 36; ++i) out.Put(0x7FFFFFFF - i * 12345, 31);
    }
    out.Put("1").Put(31, 5);
    HuffmanWriter runs(out, 256, 64);
    for (const int run : {0, 0}) runs.Value(run);
    const Decoded image(out.Append(Bytes(90, 0xF7)).bytes(), {.fusedOutput = false, .sharpen = true});
    EXPECT_THAT(image.data, SizeIs(300));
}

// A grey image of 30 x 40 made of regions, on a background of 50.
class RegionStream {
public:
    static constexpr Size kSize{30, 40};

    // Version 4 carries two blocks here, each written as a flag, a 16-bit length and the bytes.
    // {1, 2} ends up in sideBlock1, while {3} gives way in sideBlock2 to the blocks that Region
    // writes.
    explicit RegionStream(int version = 3, int countB = 0) : version_(version) {
        CodingParameters coding = kGrey;
        coding.decoderSelect = true;
        coding.countB = countB;
        out_ = WriteHeader(version, kSize, coding).Put("0").Put(50, 8);
        if (version == 3) out_.Put("1");
        if (version == 4) out_.Put(0, 8).Put("1").Put(2, 16).Append({1, 2}).Put("1").Put(1, 16).Append({3});
    }

    // Paints the fill at once, so later chunks and regions cover it in the order of the calls. In
    // version 4 the fill is also the region's one-byte side block, which lets tests tell the
    // regions apart.
    RegionStream& Region(const Rectangle& area, int fill, const std::optional<CodingParameters>& own = {},
                         int type = 1) {
        // Sixteen zero bits end the previous region's chunks: they stand where a chunk would have
        // its flag and a 15-bit length.
        if (open_) out_.Put(0, 16);
        WriteGeometry(out_.Align().Put(type, 3), kSize, area, own);
        out_.Put("0").Put(fill, own ? own->components * own->depth : 8);
        if (version_ == 4) out_.Put("1").Put(1, 16).Put(fill, 8);
        out_.Align();
        region_ = area;
        open_ = true;
        Paint(area, Bytes(area.Area(), fill));
        return *this;
    }

    // `surplus` bytes are added to the chunk, or cut from it when negative.
    RegionStream& Chunk(const Rectangle& area, const std::optional<CodingParameters>& own = {}, int surplus = 3) {
        // The body gets its own writer because its length in bytes has to be written before it.
        BitWriter body;
        WriteGeometry(body, {region_.Rows(), region_.Columns()}, area, own);
        const InventedPicture picture = WritePicture(body, {area.Rows(), area.Columns()}, own.value_or(kGrey));
        Bytes bytes = body.bytes();
        // A negative surplus wraps in the unsigned sum and gives a smaller size, provided the cut
        // is no longer than the body. Growth adds zero bytes.
        bytes.resize(bytes.size() + surplus);
        // Flag and length together take 16 bits, or 24 with own parameters, so the stream stays
        // aligned to bytes.
        out_.Put(own.has_value(), 1).Put(bytes.size(), own ? 23 : 15).Append(bytes);
        const auto [top, left, bottom, right] = area;
        Paint({region_.top + top, region_.left + left, region_.top + bottom, region_.left + right},
              Synthesise(picture));
        return *this;
    }

    // Closes a copy, so the stream itself can still grow. Sixteen bits end the chunks, and the
    // other eight stand where the next region's type would be.
    Bytes bytes() const { return BitWriter(out_).Align().Put(0, 24).bytes(); }
    const Bytes& expected() const { return expected_; }

private:
    static void WriteGeometry(BitWriter& out, Size parent, const Rectangle& area,
                              const std::optional<CodingParameters>& own) {
        // The width has to hold the parent's full size and not just its last index: a region of 32
        // columns needs 6 bits, since a chunk may span all 32.
        const int rowBits = std::bit_width<unsigned>(parent.rows);
        const int columnBits = std::bit_width<unsigned>(parent.columns);
        out.Align().Put(!own, 1).Put(area.top, rowBits).Put(area.left, columnBits);
        out.Put(area.Rows(), rowBits).Put(area.Columns(), columnBits);
        if (own) WriteCodingParameters(out, *own);
        out.Align();
    }

    // Uses one byte for each position, so the canvas is meaningful only for 8-bit grey areas.
    void Paint(const Rectangle& area, const Bytes& samples) {
        auto sample = samples.begin();
        area.ForEach([&](Position p) {
            // Rows below the image are skipped because ReportsTheFirstFault writes a region that
            // ends at row 31 of 30.
            if (p.row < kSize.rows) expected_[p.row * kSize.columns + p.column] = *sample++;
        });
    }

    int version_;
    BitWriter out_;
    Rectangle region_;
    bool open_ = false;
    Bytes expected_ = Bytes(kSize.Area(), 50);
};

const WiDecmpOptions kAllRegions{.fusedOutput = false, .regionLimit = WiDecmpOptions::kAllRegions};
// Bottom and right are exclusive, which makes 26 rows and 32 columns. kChunk is relative to this
// region and starts at row 3, column 6 of the image.
constexpr Rectangle kRegion{2, 4, 28, 36};
constexpr Rectangle kChunk{1, 2, 21, 20};

TEST(WiRegions, PaintsBackgroundRegionsAndChunks) {
    for (const int version : {3, 4}) {
        RegionStream stream(version);
        stream.Region(kRegion, 60).Chunk(kChunk).Chunk({4, 20, 26, 32}, CodingParameters{8, 1, 10, 0, 2, 3});
        const Bytes firstRegion = stream.expected();
        // Overlaps the first region and its first chunk, so the result depends on painting in
        // stream order. With default options only the first region is expected.
        stream.Region({20, 0, 30, 9}, 70);

        const Decoded image(stream.bytes(), kAllRegions);
        EXPECT_EQ(image.status, kSuccess);
        EXPECT_EQ(image.data, stream.expected());
        EXPECT_EQ(image.sideBlock1, version == 4 ? (Bytes{1, 2}) : Bytes());
        EXPECT_EQ(image.sideBlock2, version == 4 ? Bytes{70} : Bytes());
        EXPECT_EQ(Decoded(stream.bytes()).data, firstRegion);
    }
}

TEST(WiRegions, WorksThroughCallbacks) {
    RegionStream stream(4);
    const Bytes bytes = stream.Region(kRegion, 60).Chunk(kChunk).Region({20, 0, 30, 9}, 70).bytes();
    std::size_t next = 0;
    // Starts at 0 and not at 50, so the background has to arrive through rowCallback as well.
    Bytes canvas(RegionStream::kSize.Area());
    std::vector<int> blocks;
    WiDecmpOptions options = kAllRegions;
    options.readCallback = [&] { return next < bytes.size() ? std::optional(bytes[next++]) : std::nullopt; };
    options.sideBlockCallback = [&](int region, Bytes& block) { blocks.push_back(100 * region + block.at(0)); };
    options.rowCallback = [&](const WiRowDescriptor& where, int row, std::span<const uint8_t> samples) {
        // A chunk's rows (id above 0) are placed relative to its region, other rows relative to
        // the image. Row 0 of kChunk starts at (2 + 1 + 0) * 40 + 4 + 2 = 126.
        const WiRowDescriptor::Area parent = where.rows.id > 0 ? where.region : WiRowDescriptor::Area{};
        std::ranges::copy(samples,
                          &canvas.at((parent.top + where.rows.top + row) * 40 + parent.left + where.rows.left));
        return true;
    };

    const Decoded image({}, options);
    EXPECT_EQ(image.status, kSuccess);
    EXPECT_THAT(image.data, IsEmpty());
    EXPECT_EQ(canvas, stream.expected());
    EXPECT_THAT(blocks, ElementsAre(160, 270));
}

TEST(WiRegions, StretchTheContrastOfWhatInheritsIt) {
    const auto decode = [](int countB) {
        return Decoded(RegionStream(3, countB).Region(kRegion, 60).Chunk(kChunk).bytes(), kAllRegions).data;
    };
    const Bytes plain = decode(0);
    const Bytes stretched = decode(1);
    ASSERT_THAT(stretched, SizeIs(plain.size()));
    int changed = 0;
    kChunk.ForEach([&](Position p) {
        const std::size_t at = (kRegion.top + p.row) * RegionStream::kSize.columns + kRegion.left + p.column;
        EXPECT_EQ(stretched[at], std::clamp(2 * (plain[at] - 128) + 128, 0, 255)) << at;
        changed += stretched[at] != plain[at] ? 1 : 0;
    });
    // 0, 128 and 255 map to themselves, so a chunk of these alone would match without any
    // stretching.
    EXPECT_GT(changed, 0);
}

TEST(WiRegions, ReducesPartsWithFewerLevelsThanTheImage) {
    const Bytes stream = RegionStream().Region({0, 0, 9, 40}, 60).Chunk({0, 20, 9, 40}, {}, -60).bytes();
    const Decoded image(stream, {.scale = -2});
    // Two steps of n / 2 + 1 take 30 to 16 to 9 and 40 to 21 to 11. The chunk's left edge moves
    // from 20 to 20 / 4 = 5, and background is expected from row 3 on.
    ASSERT_EQ(std::pair(image.rows, image.columns), std::pair(9, 11));
    const std::span<const uint8_t> samples = image.data;
    EXPECT_THAT(Bytes(&samples[0], &samples[5]), Each(60));
    EXPECT_THAT(Bytes(&samples[5], &samples[11]), Each(testing::Gt(80)));
    EXPECT_THAT(Bytes(samples.begin() + 3 * 11, samples.end()), Each(50));
}

TEST(WiRegions, ReportsTheFirstFault) {
    const CodingParameters colour{8, 3, 10, 1, 0, 2};
    const CodingParameters deep{16, 1, 10, 1, 0, 2};
    const CodingParameters schemeTwo{8, 1, 10, 2, 0, 1, 1};
    const auto region = [] { return RegionStream().Region(kRegion, 60); };
    Bytes cutShort = region().Chunk(kChunk, {}, 20).bytes();
    // Removes the 3 closing bytes and 7 of the 20 surplus ones, so the picture data is whole but
    // the chunk ends before its stated length.
    cutShort.resize(cutShort.size() - 10);

    // The earliest fault decides the status: a short chunk followed by a `deep` one gives
    // kTruncated, and good parts after the schemeTwo chunk do not clear its error. The region has
    // 26 rows, so a chunk ending at row 27 sticks out.
    const std::pair<Bytes, WiStatus> cases[] = {
        {RegionStream().Region({20, 0, 31, 9}, 60).bytes(), kRegionOutOfBounds},
        {RegionStream().Region(kRegion, 60, {}, 4).bytes(), kInvalidParameters},
        {RegionStream().Region(kRegion, 60, colour).bytes(), kInvalidParameters},
        {region().Chunk({10, 2, 27, 20}).bytes(), kRegionOutOfBounds},
        {region().Chunk(kChunk, {}, 400).bytes(), kRegionOutOfBounds},
        {region().Chunk(kChunk, deep).bytes(), kInvalidParameters},
        {region().Chunk(kChunk, schemeTwo).Chunk(kChunk).Region(kRegion, 70).bytes(), kInvalidParameters},
        {region().Chunk(kChunk, {}, -5).Chunk(kChunk, deep).bytes(), kTruncated},
        {cutShort, kTruncated},
    };
    for (const auto& [stream, status] : cases) {
        const Decoded image(stream, kAllRegions);
        EXPECT_EQ(image.status, status) << testing::PrintToString(stream);
        EXPECT_THAT(image.data, SizeIs(30 * 40));
    }
}

}  // namespace
}  // namespace NSZentrova::wi
