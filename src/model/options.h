// Settings that hold for the whole process. Any thread may read or write them at any time, so code that must see one
// value throughout reads it once. Applications reach them through Config's custom and global options.
#pragma once

#include <atomic>

namespace NSZentrova::options {

// Custom options.
inline std::atomic<int> enableOCRFunctionality{0};         // must be 1 before free text may be read
inline std::atomic<int> singleLineScan{0};                 // one scan line per linear pass
inline std::atomic<int> centerOnlyScan{0};                 // only the symbol under the centre of the scan area
inline std::atomic<int> tight1DLocation{0};                // linear locations without margins
inline std::atomic<int> upceLeadingZero{1};                // UPC-E keeps its number-system digit
inline std::atomic<int> enableLocationExpanding1D{1};      // linear locations grow to the full bar height
inline std::atomic<int> relaxed2DLocation{0};              // 2D decoders also try regions that look little like one
inline std::atomic<int> decodingTimeoutMs{0};              // per frame; 0 for none
inline std::atomic<int> SADLDecodeImage{1};                // 1 decodes the photo of a South African licence
inline std::atomic<int> decodeDocumentImageOnly{0};        // locate identity documents without reading them
inline std::atomic<int> decodeDocumentMinimumQuality{70};  // percent

// Global options.
inline std::atomic<int> maximumProcessingTasks{2};  // frames in work at once
inline std::atomic<int> useGPUImageProcessing{0};
inline std::atomic<int> multicodeCaching{0};  // symbols of recent frames are reported along with a frame's own
inline std::atomic<int> multicodeCachingTimeMs{1000};
inline std::atomic<int> lazyInitialization{1};      // models are not loaded while a configuration is being created
inline std::atomic<int> restultLocationPreview{0};  // a zone that was located but not read is reported too
inline std::atomic<int> disableGPUCompletely{0};

// The most frames that can be in work or waiting.
inline constexpr int kQueueSlots = 64;

}  // namespace NSZentrova::options
