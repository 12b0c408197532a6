/*
 * Checks the module's record interface from the outside: creation and release, status codes,
 * callbacks and counted memory. A small grey stream from the picture writer feeds most tests, and
 * the decoder proper supplies the pixels to compare with. One helper runs a whole decode through
 * the records and keeps copies of the results, so that nothing is read after its release. The
 * allocation counters and the last error are global, so tests compare differences or reset the
 * error first.
 */
#include "parsers/wi/records.h"

#include <gmock/gmock.h>

#include <vector>

#include "parsers/wi/picture_writer.h"

namespace NSZentrova::wi::records {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ElementsAre;

constexpr CodingParameters kGrey{.depth = 8, .stepValue = 10, .scheme = 1, .coderSelect = 2};
// Nine rows are too few for a wavelet level, so the stream is just the header and the low band,
// and its samples are the picture.
constexpr Size kSize{9, 12};

struct Stream {
    Bytes bytes;
    Bytes pixels;  // as the decoder proper gives them with the module's default options
};

Stream GreyStream() {
    BitWriter out = WriteHeader(2, kSize, kGrey);
    WritePicture(out, kSize, kGrey);
    Stream stream{out.bytes(), {}};
    NSZentrova::WiRawImage image;
    EXPECT_EQ(NSZentrova::WiDecompress({}, image, stream.bytes), WiStatus::kSuccess);
    stream.pixels = image.data;
    return stream;
}

// Decodes through the module's own records and frees them again.
struct Decode {
    int status = 0;
    Bytes pixels;
    int rows = 0;
    int columns = 0;
    bool hasState = false;

    // The hook runs between creation and decoding, so a case can spoil a single option and leave
    // the defaults elsewhere.
    explicit Decode(const Bytes& stream, void (*adjust)(WiDecmpOptions&) = nullptr) {
        WiDecmpOptions* options = WiCreateDecmpOptions();
        WiCmpImage* compressed = WiCreateCmpImage();
        WiRawImage* image = WiCreateRawImage();
        if (adjust != nullptr) adjust(*options);
        *compressed = {stream.data(), static_cast<int>(stream.size())};
        status = WiDecompress(options, image, compressed);
        // Copied before the release below. A failed decode leaves no data and hence no pixels.
        if (image->data != nullptr) pixels.assign(image->data, image->data + image->rows * image->columns);
        rows = image->rows;
        columns = image->columns;
        // The state must exist and repeat the returned status; it too has to be looked at before
        // the image is freed.
        hasState = image->decoderState != nullptr && image->decoderState->status == status;
        WiFreeRawImageData(image);
        EXPECT_EQ(WiDestroyCmpImage(compressed), 1);
        EXPECT_EQ(WiDestroyDecmpOptions(options), 1);
    }
};

TEST(WiRecords, AreCreatedWithTheirDefaultsAndFreedWithWhatTheyHold) {
    // Other tests move these counters as well, so only the growth from here on means anything.
    const int allocated = memAllocateCnt;
    const int released = memDeallocateCnt;
    WiDecmpOptions* options = CreateDecmpOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(std::tuple(options->fusedOutput, options->regionLimit, options->decodeFlags, options->scale),
              std::tuple(1, 1, 0, 0));
    EXPECT_EQ(DestroyDecmpOptions(options), 1);
    EXPECT_EQ(DestroyCmpImage(CreateCmpImage()), 1);
    EXPECT_EQ(FreeRawImageData(CreateRawImage()), 1);
    // Destroying a null record reports 0, but freeing a null image counts as success.
    EXPECT_EQ(std::tuple(WiDestroyCmpImage(nullptr), WiDestroyDecmpOptions(nullptr), FreeRawImageData(nullptr)),
              std::tuple(0, 0, 1));

    const Stream stream = GreyStream();
    const Decode decoded(stream.bytes);
    EXPECT_EQ(decoded.status, 0);
    EXPECT_TRUE(decoded.hasState);
    EXPECT_EQ(std::pair(decoded.rows, decoded.columns), std::pair(kSize.rows, kSize.columns));
    EXPECT_EQ(decoded.pixels, stream.pixels);
    EXPECT_GT(memAllocateCnt - allocated, 3);
    // Everything allocated since the start of the test has been released, including what the two
    // decodes used.
    EXPECT_EQ(memAllocateCnt - allocated, memDeallocateCnt - released);
}

TEST(WiRecords, ReportFaultsInTheStatusAndTheLastError) {
    const Stream stream = GreyStream();
    Bytes newer = stream.bytes;
    // The version is the third byte, right after the two letters of the signature.
    newer[2] = 5;
    const struct {
        Bytes stream;
        void (*adjust)(WiDecmpOptions&);
        int status;
    } cases[] = {
        {{}, nullptr, 1},
        {newer, nullptr, 2},
        {stream.bytes, [](WiDecmpOptions& options) { options.scale = 1; }, 3},
    };
    for (const auto& [bytes, adjust, status] : cases) {
        // The last error outlives a call, so without the reset one case could pass on the value
        // left by the case before.
        WiSetLastError(0);
        const Decode decoded(bytes, adjust);
        EXPECT_EQ(decoded.status, status);
        EXPECT_EQ(WiLastError, status);
        EXPECT_TRUE(decoded.pixels.empty());
    }

    // A truncated stream is no fault of the call, which still gives the whole picture.
    WiSetLastError(0);
    // Status 10 is reported although all rows are there, and the last error stays 0, unlike in the
    // cases above.
    const Decode truncated(Bytes(stream.bytes.begin(), stream.bytes.end() - 4));
    EXPECT_EQ(truncated.status, 10);
    EXPECT_EQ(truncated.pixels.size(), static_cast<std::size_t>(kSize.Area()));
    EXPECT_EQ(WiLastError, 0);
}

// Streams its bytes one at a time and collects the rows that it is given.
struct Caller {
    const Bytes* stream;
    std::size_t next = 0;
    std::vector<int> rows;
    Bytes pixels;
};

TEST(WiRecords, CallTheCallerBackWithItsContext) {
    const Stream stream = GreyStream();
    Caller caller{&stream.bytes};
    WiDecmpOptions* options = WiCreateDecmpOptions();
    options->readContext = &caller;
    // A lambda without captures turns into a plain function pointer, so all its state has to come
    // through the context. It returns 0 with a byte and 1 at the end of the input.
    options->readCallback = [](void* context, int* byte) {
        auto& self = *static_cast<Caller*>(context);
        if (self.next == self.stream->size()) return 1;
        *byte = (*self.stream)[self.next++];
        return 0;
    };
    options->rowCallbackData = &caller;
    options->rowCallback = [](void* user, WiRowDescriptor* where, int row, uint8_t** samples) {
        auto& self = *static_cast<Caller*>(user);
        self.rows.push_back(row);
        self.pixels.insert(self.pixels.end(), *samples, *samples + where->rows.width);
        // A nonzero result stops the decoder after the fifth of nine rows. That is the caller's
        // wish and no error, so the status is still 0.
        return row == 4 ? 1 : 0;
    };
    WiCmpImage* compressed = WiCreateCmpImage();
    WiRawImage* image = WiCreateRawImage();
    EXPECT_EQ(WiDecompress(options, image, compressed), 0);
    // With a row callback the samples go to the caller alone and the image stays without data.
    EXPECT_EQ(image->data, nullptr);
    EXPECT_THAT(caller.rows, ElementsAre(0, 1, 2, 3, 4));
    EXPECT_EQ(caller.pixels, Bytes(stream.pixels.begin(), stream.pixels.begin() + 5 * kSize.columns));
    WiFreeRawImageData(image);
    WiDestroyCmpImage(compressed);
    WiDestroyDecmpOptions(options);
}

TEST(WiRecords, AllocateCountedZeroedBlocks) {
    WiSetLastError(0);
    const int allocated = memAllocateCnt;
    // Empty requests give null without counting as an allocation or setting the last error.
    EXPECT_EQ(AllocateMemorySize(0), nullptr);
    EXPECT_EQ(WiAllocateMatrix(0, 4, 2), nullptr);
    EXPECT_EQ(WiAllocateMatrix(3, 0, 2), nullptr);
    EXPECT_EQ(memAllocateCnt, allocated);
    EXPECT_EQ(WiLastError, 0);

    void** matrix = WiAllocateMatrix(3, 4, 2);
    ASSERT_NE(matrix, nullptr);
    // Two blocks are counted and not one per row. The rows lie back to back: the third starts 2 *
    // 4 * 2 = 16 bytes after the first, and all 3 * 4 * 2 = 24 bytes are zero.
    EXPECT_EQ(memAllocateCnt - allocated, 2);
    EXPECT_EQ(static_cast<uint8_t*>(matrix[2]) - static_cast<uint8_t*>(matrix[0]), 2 * 4 * 2);
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(matrix[0]), static_cast<uint8_t*>(matrix[0]) + 24), Bytes(24, 0));
    WiFreeMatrix(matrix);

    auto* block = static_cast<uint8_t*>(AllocateMemorySize(3));
    block[0] = 7;
    block[2] = 9;
    // Taken after the matrix is freed, so its releases do not count below.
    const int released = memDeallocateCnt;
    auto* grown = static_cast<uint8_t*>(ReallocateMemoryAndCopyContents(block, 5, 3));
    ASSERT_NE(grown, nullptr);
    // The middle byte was never written, so its 0 comes from the zeroed allocation and survives
    // the copy.
    EXPECT_THAT(Bytes(grown, grown + 3), ElementsAre(7, 0, 9));
    // Three allocations are the matrix's two and the block itself: growing a block moves neither
    // counter.
    EXPECT_EQ(std::pair(memAllocateCnt - allocated, memDeallocateCnt - released), std::pair(3, 0));
    DeallocateMemory(grown);
    EXPECT_EQ(memDeallocateCnt - released, 1);
}

}  // namespace
}  // namespace NSZentrova::wi::records
