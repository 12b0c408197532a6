#include "platform/recognition/ocr_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdlib>

namespace NSZentrova::platform {
namespace {

// Tesseract calls Leptonica on every line it reads, and Leptonica tells standard error of every box it finds outside
// its picture. In a process of its own, so that no earlier test has already quietened it.
TEST(OcrEngine, KeepsLeptonicasMessagesFromTheApplication) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto engine = CreateOcrEngine({.language = "eng", .layout = OcrSettings::Layout::kScatteredText});
            BOX* outside = boxCreate(50, 50, 10, 10);
            BOX* clipped = boxClipToRectangle(outside, 10, 10);
            const bool refused = clipped == nullptr;
            boxDestroy(&outside);
            std::exit(engine && refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("boxClipToRectangle")));
}

}  // namespace
}  // namespace NSZentrova::platform
