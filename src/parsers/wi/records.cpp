/*
 * Wraps the decoder in calls on plain records and raw pointers. A decode turns the option record
 * into the decoder's own options, with lambdas that forward to the C callbacks, runs the decoder
 * on a local image, and copies the result into blocks that the caller later frees through the raw
 * image. The records, the copies and the matrices come from AllocateMemorySize and go back through
 * DeallocateMemory, so the two counters agree once everything has been freed. The last error and
 * the counters are the only state that calls share.
 */
#include "parsers/wi/records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace NSZentrova::wi::records {

std::atomic<int> WiLastError{0};
std::atomic<int> memAllocateCnt{0};
std::atomic<int> memDeallocateCnt{0};

namespace {

constexpr int kOutOfMemory = static_cast<int>(WiStatus::kOutOfMemory);

// A counted block holding the record's defaults.
template <typename Record>
Record* CreateRecord() {
    // The block arrives zeroed, but the construction is still needed: defaults such as fusedOutput
    // = 1 and regionLimit = 1 are not zero.
    void* block = AllocateMemorySize(sizeof(Record));
    return block == nullptr ? nullptr : new (block) Record{};
}

// Ends in std::free and the release counter, so the record must come from CreateRecord, not from
// new or the stack.
template <typename Record>
int DestroyRecord(Record* record) {
    if (record == nullptr) return 0;
    record->~Record();
    DeallocateMemory(record);
    return 1;
}

// A counted copy, with its length; none for nothing.
uint8_t* CopyOf(std::span<const uint8_t> bytes, int& length) {
    // The length stays 0 unless a block is returned, also when the allocation fails.
    // WiFreeRawImageData relies on this, as it goes by the length to decide whether a side block
    // is there.
    length = 0;
    if (bytes.empty() || bytes.size() > std::numeric_limits<int>::max()) return nullptr;
    auto* copy = static_cast<uint8_t*>(AllocateMemorySize(bytes.size()));
    if (copy != nullptr) {
        std::memcpy(copy, bytes.data(), bytes.size());
        length = static_cast<int>(bytes.size());
    }
    return copy;
}

// The module's callbacks, in the form that the decoder calls.
NSZentrova::WiDecmpOptions OptionsOf(const WiDecmpOptions& options) {
    // The lambdas below keep a reference to the record, so it must outlive the returned options.
    // The record has no field for maximumPixels, which therefore keeps the decoder's default. Of
    // the sharpen values only 1 counts, while any nonzero value sets the two flags before it.
    NSZentrova::WiDecmpOptions own{.decodeFlags = options.decodeFlags != 0,
                                   .fusedOutput = options.fusedOutput != 0,
                                   .sharpen = options.sharpen == 1,
                                   .regionLimit = options.regionLimit,
                                   .scale = options.scale};
    if (options.readCallback != nullptr)
        own.readCallback = [&options]() -> std::optional<uint8_t> {
            int byte = 0;
            if (options.readCallback(options.readContext, &byte) != 0) return std::nullopt;
            return static_cast<uint8_t>(byte);
        };
    if (options.rowCallback != nullptr)
        own.rowCallback = [&options](const WiRowDescriptor& where, int row, std::span<const uint8_t> samples) {
            WiRowDescriptor descriptor = where;
            auto* first = const_cast<uint8_t*>(samples.data());  // the callback may change the row in place
            // The two conventions are opposite: the C callback returns 0 to go on, the decoder's
            // callback returns true.
            return options.rowCallback(options.rowCallbackData, &descriptor, row, &first) == 0;
        };
    if (options.sideBlockCallback != nullptr)
        own.sideBlockCallback = [&options](int region, std::vector<uint8_t>& block) {
            int length = 0;
            // The callback gets a counted copy, never the vector's own memory, so that it can keep
            // the block or release it with DeallocateMemory. If it puts another block in the slot,
            // the copy is its own to release, because only what is in the slot afterwards is freed
            // here.
            uint8_t* slot = CopyOf(block, length);
            options.sideBlockCallback(options.sideBlockCallbackData, region, &slot, &length);
            if (slot == nullptr) {
                block.clear();  // the callback took it over
                return;
            }
            // A negative length from the callback counts as 0. A positive one must not exceed the
            // block in the slot.
            block.assign(slot, slot + std::max(length, 0));
            DeallocateMemory(slot);
        };
    return own;
}

// Hands the decoded image over to the record, in counted blocks.
void Describe(const NSZentrova::WiRawImage& decoded, WiStatus status, WiRawImage& image) {
    int length = 0;
    // The length is dropped because the record has no field for it; a reader works it out from
    // rows, columns and bitsPerPixel.
    image.data = CopyOf(decoded.data, length);
    image.codedRows = decoded.codedRows;
    image.codedColumns = decoded.codedColumns;
    image.bitsPerPixel = decoded.bitsPerPixel;
    image.colour = decoded.colour ? 1 : 0;
    image.rows = decoded.rows;
    image.columns = decoded.columns;
    image.sideBlock1 = CopyOf(decoded.sideBlock1, image.sideBlock1Length);
    image.sideBlock2 = CopyOf(decoded.sideBlock2, image.sideBlock2Length);
    image.decoderState = CreateRecord<WiDecoderState>();
    if (image.decoderState != nullptr) *image.decoderState = {.status = static_cast<int>(status)};
}

}  // namespace

WiDecmpOptions* WiCreateDecmpOptions() { return CreateRecord<WiDecmpOptions>(); }
WiCmpImage* WiCreateCmpImage() { return CreateRecord<WiCmpImage>(); }
WiRawImage* WiCreateRawImage() { return CreateRecord<WiRawImage>(); }
int WiDestroyDecmpOptions(WiDecmpOptions* options) { return DestroyRecord(options); }
int WiDestroyCmpImage(WiCmpImage* image) { return DestroyRecord(image); }

// The record itself goes last, since it holds the pointers to the other blocks. A side block is
// released only if its length is nonzero, so a caller that clears a length must have released that
// block itself.
void WiFreeRawImageData(WiRawImage* image) {
    if (image == nullptr) return;
    DestroyRecord(std::exchange(image->decoderState, nullptr));
    if (image->sideBlock1Length != 0) DeallocateMemory(image->sideBlock1);
    if (image->sideBlock2Length != 0) DeallocateMemory(image->sideBlock2);
    DeallocateMemory(std::exchange(image->data, nullptr));
    DestroyRecord(image);
}

// Plain forwards to the functions above, so a record made under one name may be freed under the
// other.
WiDecmpOptions* CreateDecmpOptions() { return WiCreateDecmpOptions(); }
WiCmpImage* CreateCmpImage() { return WiCreateCmpImage(); }
WiRawImage* CreateRawImage() { return WiCreateRawImage(); }
int DestroyDecmpOptions(WiDecmpOptions* options) { return WiDestroyDecmpOptions(options); }
int DestroyCmpImage(WiCmpImage* image) { return WiDestroyCmpImage(image); }

int FreeRawImageData(WiRawImage* image) {
    WiFreeRawImageData(image);
    return 1;
}

int WiDecompress(const WiDecmpOptions* options, WiRawImage* image, const WiCmpImage* compressed) {
    const WiDecmpOptions defaults;
    const WiDecmpOptions& given = options != nullptr ? *options : defaults;
    // A null record, null data or a length of 0 or less all become an empty stream, and the
    // decoder decides what status that gives.
    const std::span<const uint8_t> stream =
        compressed != nullptr && compressed->data != nullptr && compressed->dataLength > 0
            ? std::span(compressed->data, static_cast<std::size_t>(compressed->dataLength))
            : std::span<const uint8_t>();
    NSZentrova::WiRawImage decoded;
    // The qualifier is needed: without it the name would mean the function being defined here.
    const WiStatus status = NSZentrova::WiDecompress(OptionsOf(given), decoded, stream);
    if (status != WiStatus::kSuccess && status != WiStatus::kTruncated) WiSetLastError(static_cast<int>(status));
    // Without an image to fill, the stream is still decoded, the callbacks still run and the
    // status is still returned; only the pixels are dropped.
    if (image == nullptr) return static_cast<int>(status);
    *image = {};
    Describe(decoded, status, *image);
    return static_cast<int>(status);
}

void* AllocateMemorySize(std::size_t size) {
    if (size == 0) return nullptr;
    void* block = std::calloc(1, size);
    if (block == nullptr) {
        WiSetLastError(kOutOfMemory);
        return nullptr;
    }
    ++memAllocateCnt;
    return block;
}

void* ReallocateMemoryAndCopyContents(void* block, std::size_t newSize, std::size_t oldSize) {
    if (newSize == 0) return nullptr;
    if (block == nullptr) return AllocateMemorySize(newSize);
    // Calls calloc directly because AllocateMemorySize would count a second block where the caller
    // still owns one. Growing from 4 to 10 bytes copies 4 and leaves 6 at zero; shrinking from 10
    // to 4 copies the first 4.
    void* replacement = std::calloc(1, newSize);
    if (replacement == nullptr) {
        WiSetLastError(kOutOfMemory);
        return nullptr;
    }
    std::memcpy(replacement, block, std::min(oldSize, newSize));
    std::free(block);  // replaced, not released: the counters stay
    return replacement;
}

void DeallocateMemory(void* block) {
    if (block == nullptr) return;
    std::free(block);
    ++memDeallocateCnt;
}

void** WiAllocateMatrix(int rows, int columns, std::size_t elementSize) {
    if (rows <= 0 || columns <= 0 || elementSize == 0) return nullptr;
    const std::size_t rowSize = static_cast<std::size_t>(columns) * elementSize;
    // Dividing the product by one factor gives back the other only if the multiplication did not
    // wrap. The second test does the same for rowSize * rows before that product is formed.
    if (rowSize / elementSize != static_cast<std::size_t>(columns) ||
        rowSize > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(rows)) {
        WiSetLastError(kOutOfMemory);
        return nullptr;
    }
    auto** matrix = static_cast<void**>(AllocateMemorySize(sizeof(void*) * static_cast<std::size_t>(rows)));
    if (matrix == nullptr) return nullptr;
    auto* block = static_cast<uint8_t*>(AllocateMemorySize(rowSize * static_cast<std::size_t>(rows)));
    if (block == nullptr) {
        DeallocateMemory(static_cast<void*>(matrix));
        return nullptr;
    }
    // With 3 rows of 4 elements of 2 bytes, rowSize is 8 and the rows start at bytes 0, 8 and 16
    // of a block of 24.
    for (int row = 0; row < rows; ++row) matrix[row] = block + static_cast<std::size_t>(row) * rowSize;
    return matrix;
}

void WiFreeMatrix(void** matrix) {
    if (matrix == nullptr) return;
    // The first row pointer is also the start of the element block, so a caller that reorders the
    // rows must put it back before freeing. The two releases match the two allocations in
    // WiAllocateMatrix.
    DeallocateMemory(matrix[0]);
    DeallocateMemory(static_cast<void*>(matrix));
}

// A successful call does not clear the code, so a caller that wants to tell a new fault from an
// old one sets 0 first.
void WiSetLastError(int code) { WiLastError = code; }

}  // namespace NSZentrova::wi::records
