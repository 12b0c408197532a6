// The core library: pixels in, results out. This is the only header an application needs to include.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zentrova/bitmap.h"
#include "zentrova/config.h"
#include "zentrova/decoder_result.h"
#include "zentrova/export.h"
#include "zentrova/geometry.h"
#include "zentrova/image.h"
#include "zentrova/sample_buffer.h"

namespace ZentrovaCore {

/// The entry points. All of them may be called from any thread.
class ZENTROVA_API iZentrova {
public:
    /// The image is none for a request made from plain memory.
    using ImageCallback = std::function<void(Results results, const std::optional<Image>& image)>;
    using SampleBufferCallback = std::function<void(Results results, const SampleBuffer& sampleBuffer)>;

    iZentrova() = delete;

    /// The largest image that is decoded: no side longer than kLongestSide and no more than kMostPixels pixels. A
    /// larger one gives no results, and the asynchronous entries refuse it.
    static constexpr int kLongestSide = 1 << 15;
    static constexpr std::int64_t kMostPixels = std::int64_t{1} << 28;

    /// A frame that cannot be decoded with its configuration gives no results, here as at the asynchronous entries, and
    /// the reason is written on standard error; no exception leaves any entry. That is so when the free-text decoder
    /// (`ocrText`) is enabled while the custom option "enable_ocr_functionality" is not 1, or no text recognizer can be
    /// made: the configuration is taken, since the option is process-wide and may be set later, but no frame is read.

    /// Decodes packed rows of pixels on the calling thread, waiting for its turn when the engine is busy.
    static Results decodeImageInMemory(const Config& config, const std::uint8_t* pixels, int width, int height,
                                       ColorFormat colorFormat = ColorFormat::kGrey);

    /// The asynchronous entries return 0 when the frame is queued; the callback then runs exactly once, on an engine
    /// thread, and until then the pixels are read in place. They return a negative number, and never call back, when
    /// the engine is busy or the frame is unusable.
    static int decodeImageInMemoryAsync(const Config& config, const std::uint8_t* pixels, int width, int height,
                                        ColorFormat colorFormat, ImageCallback callback);
    static int decodeImageInMemoryAsync(const Config& config, const std::uint8_t* pixels, int width, int height,
                                        ImageCallback callback);
    static int decodeImageAsync(const Config& config, const Image& image, ImageCallback callback);

    /// Keeps the frame alive by itself. The padding at the end of each row counts as columns of the image.
    static int decodeSampleBufferAsync(const Config& config, const SampleBuffer& sampleBuffer,
                                       SampleBufferCallback callback);

    /// Replace or drop the callback of a pending request. Asynchronous requests are numbered from 0 as they are made.
    static void addImageCallbackForId(ImageCallback callback, int callbackId);
    static void addSampleBufferCallbackForId(SampleBufferCallback callback, int callbackId);
    static void removeCallbackForId(int callbackId);

    /// Whether an asynchronous request would be refused just now.
    static bool IsDecoderBusy();
    static std::string GetLibVersion();
    static bool IsStringVINCompliant(const std::string& text, int checkLevel);

    /// The stored pixels of `image` as packed grey rows.
    static std::vector<std::uint8_t> CGImageToPixels(const Bitmap& image);

    /// Both wrap packed grey rows as an image, which is empty when the sizes do not match.
    static Bitmap CGImageFromPixels(std::vector<std::uint8_t> pixels, int width, int height);
    static Bitmap UIImageFromPixels(std::vector<std::uint8_t> pixels, int width, int height);

    /// Cuts out the rectangle that stands on corner 3, turned so that the edge from corner 0 to 1 is level, with a
    /// margin of `marginPercent` of its longer side. What lies outside the image is transparent.
    static std::optional<Bitmap> UIImageFromLocation(const Bitmap& image, const Quad& points, float marginPercent);

    /// Cuts out a quadrilateral and undoes its perspective.
    /// @param points          pixels of the upright image, or fractions of its size when none is above 1
    /// @param size            of the result; a side that is not positive follows from the quadrilateral's shape
    /// @param aspectRatio     of the real object, either way round; 0 when unknown
    /// @param rotationShift   index of the point that becomes the top-left corner, modulo 4
    /// @param margin          0 to 1, the fraction by which the quadrilateral grows about its centre
    /// @param forceLandscape  turns a tall quadrilateral on its side
    static std::optional<Bitmap> WarpUIImageFromLocation(const Bitmap& image, const Quad& points, Size size = {},
                                                         double aspectRatio = 0, std::int64_t rotationShift = 0,
                                                         double margin = 0, bool forceLandscape = false);
};

}  // namespace ZentrovaCore
