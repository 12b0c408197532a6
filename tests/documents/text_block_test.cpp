#include <allheaders.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "documents/mrz/strip.h"
#include "documents/mrz/text_block.h"

namespace NSZentrova {
namespace {

constexpr int kInk = 30;
constexpr int kPaper = 220;

void Paint(ZVImage& image, ZVRectInt box, uint8_t grey) {
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) image.At(x, y) = grey;
}

// Two lines of 28 characters, 12 by 20 pixels at a pitch of 16, printed 24 pixels apart: further than any gap between
// characters. The first ends in fillers half as high; between the lines lie specks of security print, more of them than
// characters; beside the text is the dark edge of a page.
constexpr ZVRectInt kText{100, 40, 27 * 16 + 12, 64};

ZVImage ZoneAmongSpecks(int width, int height) {
    ZVImage page = ZVImage::Filled(width, height, kPaper);
    for (int column = 0; column < 28; ++column) {
        const int x = kText.x + column * 16;
        Paint(page, column < 20 ? ZVRectInt{x, 40, 12, 20} : ZVRectInt{x, 50, 12, 10}, kInk);
        Paint(page, {x, 84, 12, 20}, kInk);
        for (const int y : {64, 72}) Paint(page, {x + 4 + y % 3, y, 5, 5}, kInk);
        Paint(page, {x + 8, 32, 5, 5}, kInk);
    }
    Paint(page, {kText.x + kText.width + 20, 0, 8, height}, kInk);
    return page;
}

TEST(TextBlock, FindsTheZoneAmongSpecksAndLinesPrintedApart) {
    const PixPtr strip = ZVPixFromZVImage(ZoneAmongSpecks(720, 140));
    const auto block = CropTextOfCharacterSize(strip.get(), 150);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->area, (ZVRectInt{kText.x - 10, kText.y - 10, kText.width + 20, kText.height + 20}));
    EXPECT_THAT(splitPixByValleys(block->pix.get()), testing::SizeIs(2));
}

// Cut from the frame, the strip holds the whole zone, in two lines.
TEST(TextBlock, GivesAStripTheWholeZone) {
    const ZVImage frame = ZoneAmongSpecks(720, 140);
    const auto strip = normalizeQuadToRect(frame, ToRect(kText).Corners(), 72);
    ASSERT_TRUE(strip);
    EXPECT_THAT(splitPixByValleys(strip->pix.get()), testing::SizeIs(2));
    const ZVQuad& corners = strip->corners;
    EXPECT_LT(corners[0].x, kText.x);
    EXPECT_GT(corners[1].x, kText.x + kText.width);
    EXPECT_LT(corners[0].y, kText.y);
    EXPECT_GT(corners[3].y, kText.y + kText.height);
}

}  // namespace
}  // namespace NSZentrova
