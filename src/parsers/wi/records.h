// The WI decoder as a module of records and functions, for callers written against that form of it. The module creates
// and frees the records, reports a fault by a status word, a null result and the last error, and counts the blocks
// that it allocates. Decoding itself is WiDecompress of decompress.h, which this module calls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "parsers/wi/decompress.h"

namespace NSZentrova::wi::records {

// Stores the next byte, 0 to 255, and returns 0; returns anything else when there is none.
using WiReadCallback = int (*)(void* context, int* byte);
// Receives row `row` of the area that `where` describes; a nonzero return ends the delivery of that area.
using WiRowCallback = int (*)(void* user, WiRowDescriptor* where, int row, uint8_t** samples);
// Sees the side block that a region carries. It may take the block over, leaving the slot null, or put in the slot a
// block of the module's allocation functions, which the module then owns. Its result is not used.
using WiSideBlockCallback = int (*)(void* user, int region, uint8_t** block, int* length);

struct WiDecmpOptions {
    int decodeFlags = 0;  // nonzero: the smallest coefficients of the finest levels are one step, not one and a half
    int fusedOutput = 1;  // nonzero: the finest level is built in the 8-bit output
    WiReadCallback readCallback = nullptr;  // when set, the stream comes through it instead of the compressed image
    void* readContext = nullptr;
    int sharpen = 0;                      // 1 sharpens the coarse plane before the finest level
    WiRowCallback rowCallback = nullptr;  // when set, rows go to it and are not kept
    void* rowCallbackData = nullptr;
    int regionLimit = 1;  // WiDecmpOptions::kAllRegions decodes every region, anything else the first
    int scale = 0;        // -k decodes at 1 / 2^k of the size; above 0 is refused
    WiSideBlockCallback sideBlockCallback = nullptr;
    void* sideBlockCallbackData = nullptr;
};

// The stream, which stays the caller's.
struct WiCmpImage {
    const uint8_t* data = nullptr;
    int dataLength = 0;
};

// What a decode call kept of its work, until the raw image is freed.
struct WiDecoderState {
    int status = 0;
    int version = 0;
};

// Every block belongs to the record until WiFreeRawImageData.
struct WiRawImage {
    uint8_t* data = nullptr;  // row after row, components interleaved; samples deeper than 8 bits in two bytes
    int codedRows = 0;
    int codedColumns = 0;
    int bitsPerPixel = 0;  // 24 for colour, else the depth of a sample
    int colour = 0;
    int rows = 0;  // after scaling
    int columns = 0;
    WiDecoderState* decoderState = nullptr;
    uint8_t* sideBlock1 = nullptr;
    int sideBlock1Length = 0;
    uint8_t* sideBlock2 = nullptr;
    int sideBlock2Length = 0;
};

// The last fault of any call (a WiStatus other than success and a truncated stream), and the blocks allocated and
// released through the functions below. Calls may run at once on several threads, which share these.
extern std::atomic<int> WiLastError;
extern std::atomic<int> memAllocateCnt;
extern std::atomic<int> memDeallocateCnt;

// Null, with the last error 8, when memory is exhausted.
WiDecmpOptions* WiCreateDecmpOptions();
WiCmpImage* WiCreateCmpImage();
WiRawImage* WiCreateRawImage();
// 0 for null; 1 when the record was freed.
int WiDestroyDecmpOptions(WiDecmpOptions* options);
int WiDestroyCmpImage(WiCmpImage* image);
// Frees the record with everything that it holds; nothing for null.
void WiFreeRawImageData(WiRawImage* image);

WiDecmpOptions* CreateDecmpOptions();
WiCmpImage* CreateCmpImage();
WiRawImage* CreateRawImage();
int DestroyDecmpOptions(WiDecmpOptions* options);
int DestroyCmpImage(WiCmpImage* image);
int FreeRawImageData(WiRawImage* image);  // always 1

// Decodes the stream into the raw image, whose earlier blocks are lost; returns a WiStatus.
int WiDecompress(const WiDecmpOptions* options, WiRawImage* image, const WiCmpImage* compressed);

// A zeroed block; null for size 0, and null with the last error 8 when memory is exhausted.
void* AllocateMemorySize(std::size_t size);
// A block of the new size that begins with what the old one held, which is released. Null for size 0, and null with the
// last error 8 when memory is exhausted, the old block being left as it was.
void* ReallocateMemoryAndCopyContents(void* block, std::size_t newSize, std::size_t oldSize);
void DeallocateMemory(void* block);
// Rows pointing into one zeroed block of rows x columns elements; null when a size is 0 or memory is exhausted.
void** WiAllocateMatrix(int rows, int columns, std::size_t elementSize);
void WiFreeMatrix(void** matrix);
void WiSetLastError(int code);

}  // namespace NSZentrova::wi::records
