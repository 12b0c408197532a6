/*
 * Decodes one drawn Code 128 symbol through the synchronous and asynchronous entries, from plain
 * memory and from camera frames. The fixture holds the configuration, the grey picture and a
 * promise. Asynchronous tests fill a promise in the callback and wait on its future, which also
 * keeps the test's locals alive until the answer is there.
 */
#include <gmock/gmock.h>

#include <future>
#include <thread>

#include "support/bitmaps.h"
#include "zentrova/zentrova.h"

namespace ZentrovaCore {
namespace {

using NSZentrova::Render;
using NSZentrova::TextsOf;
using NSZentrova::ToBitmap;
using testing::ElementsAre;

class Decode : public testing::Test {
protected:
    Decode() { config->code128().setEnabled(true); }

    const std::shared_ptr<Config> config = Config::createConfig().config();
    const Bitmap grey = ToBitmap(Render(BARCODE_CODE128, "A1-B2", {.frameWidth = 640, .frameHeight = 480}));
    std::promise<Results> answer;
};

TEST_F(Decode, ReadsGreyAndBgraMemoryAtOnce) {
    const Results results = iZentrova::decodeImageInMemory(*config, grey.pixels().data(), 640, 480);
    ASSERT_THAT(TextsOf(results), ElementsAre("A1-B2"));
    EXPECT_EQ(results[0].barcodeType(), 4);
    EXPECT_EQ(results[0].barcodeTypeName(), "Code 128");
    EXPECT_LT((Rect::around(results[0].getLocationPoints()).center() - Point{320, 240}).length(), 20);

    const Bitmap bgra = grey.converted(Bitmap::Format::kBgra);
    EXPECT_THAT(TextsOf(iZentrova::decodeImageInMemory(*config, bgra.pixels().data(), 640, 480, ColorFormat::kBgra)),
                ElementsAre("A1-B2"));
}

TEST_F(Decode, SaysWhyAFrameCannotBeReadRatherThanThrowing) {
    config->setEnabledDecoders(config->getAvailableDecoders());  // the free-text decoder without its option
    testing::internal::CaptureStderr();
    // Starts with one result, so that the empty list below can only have come from the call.
    Results results{1};
    EXPECT_NO_THROW(results = iZentrova::decodeImageInMemory(*config, grey.pixels().data(), 640, 480));
    EXPECT_THAT(results, testing::IsEmpty());
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("'enable_ocr_functionality'"));
}

TEST_F(Decode, HandsAnImageBackToItsCallback) {
    const int status =
        iZentrova::decodeImageAsync(*config, {grey.pixels().data(), 640, 480}, [&](Results results, const auto& image) {
            // The callback gets the caller's own pixels and no copy, so they have to stay valid
            // until it has run.
            EXPECT_EQ(image.value().pixels(), grey.pixels().data());
            answer.set_value(std::move(results));
        });
    ASSERT_EQ(status, 0);
    EXPECT_THAT(TextsOf(answer.get_future().get()), ElementsAre("A1-B2"));
}

TEST_F(Decode, ReadsCameraFramesWithPaddedRowsAndKeepsThemAlive) {
    for (const PixelFormat format : {PixelFormat::kBgra, PixelFormat::kBiPlanarVideoRange, PixelFormat::kGrey}) {
        const Bitmap::Format storage = format == PixelFormat::kBgra ? Bitmap::Format::kBgra : Bitmap::Format::kGrey;
        SampleBuffer frame{PixelBuffer::fromBitmap(grey.converted(storage))};
        frame.imageBuffer->format = format;
        // The rows are still 640 pixels apart, so the last 40 of each become padding. A reader
        // that took the width for the distance between rows would shear the picture.
        frame.imageBuffer->width = 600;

        // Shared with the callback, because get() can return while set_value is still finishing,
        // and a promise local to the loop could be destroyed under it.
        const auto read = std::make_shared<std::promise<Results>>();
        const auto onResults = [read](Results results, const SampleBuffer& same) {
            EXPECT_EQ(same.imageBuffer->width, 600);
            read->set_value(std::move(results));
        };
        ASSERT_EQ(iZentrova::decodeSampleBufferAsync(*config, frame, onResults), 0);
        // Gives up the test's own hold on the pixels while the request may still be running. The
        // frame can be read to its end just because the request holds it too.
        frame = {};
        EXPECT_THAT(TextsOf(read->get_future().get()), ElementsAre("A1-B2"));
    }
}

TEST_F(Decode, LetsGoOfARefusedRequest) {
    SampleBuffer frame{PixelBuffer::fromBitmap(grey)};
    frame.imageBuffer->height = -1;
    const auto captured = std::make_shared<int>();
    EXPECT_LT(iZentrova::decodeSampleBufferAsync(*config, frame, [captured](auto, auto) { ADD_FAILURE(); }), 0);
    EXPECT_LT(iZentrova::decodeSampleBufferAsync(*config, {}, [captured](auto, auto) { ADD_FAILURE(); }), 0);
    // One owner each is left, the test itself. A refused request that kept the frame or the
    // callback would show as a count of 2 or more.
    EXPECT_EQ(frame.imageBuffer->plane.use_count(), 1);
    EXPECT_EQ(captured.use_count(), 1);
}

TEST_F(Decode, ACallbackMayWaitForAnotherRequest) {
    const auto submit = [&](iZentrova::ImageCallback callback) {
        EXPECT_EQ(iZentrova::decodeImageInMemoryAsync(*config, grey.pixels().data(), 640, 480, std::move(callback)), 0);
    };
    submit([&](const Results& /*results*/, const auto& image) {
        // This entry was given bare pixels, so there is no image to hand back.
        EXPECT_FALSE(image);
        const auto inner = std::make_shared<std::promise<Results>>();
        // The inner request comes from another thread while this callback blocks, first in join
        // and then in get. If a lock or the sole worker were held during a callback, the inner
        // answer could not arrive and the test would hang.
        std::thread([&] { submit([inner](Results results, auto) { inner->set_value(std::move(results)); }); }).join();
        answer.set_value(inner->get_future().get());
    });
    EXPECT_THAT(TextsOf(answer.get_future().get()), ElementsAre("A1-B2"));
}

}  // namespace
}  // namespace ZentrovaCore
