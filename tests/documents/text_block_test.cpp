#include <allheaders.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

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

TEST(TextBlock, KeepsOnlyTheBorderThatTheStripLeavesBeyondTextNearItsRightEdge) {
    constexpr int kWidth = kText.x + kText.width + 6;
    const PixPtr strip = ZVPixFromZVImage(ZVGetCroppedImage(ZoneAmongSpecks(720, 140), {0, 0, kWidth, 140}));
    const auto block = CropTextOfCharacterSize(strip.get(), 150);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->area, (ZVRectInt{kText.x - 10, kText.y - 10, kWidth - (kText.x - 10), kText.height + 20}));
    EXPECT_EQ(pixGetWidth(block->pix.get()), block->area.width);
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

// A strip whose cut the deadline stopped may lack rows or the zone's ends, so none is given, however it is levelled.
TEST(TextBlock, GivesNoStripOnceTheDeadlineHasPassed) {
    const ZVImage frame = ZoneAmongSpecks(720, 140);
    const Deadline passed(std::chrono::milliseconds(0));
    for (const Levelling levelling : {Levelling::kStripWide, Levelling::kLocal, Levelling::kStripWideBold}) {
        EXPECT_TRUE(normalizeQuadToRect(frame, ToRect(kText).Corners(), 72, levelling));
        EXPECT_FALSE(normalizeQuadToRect(frame, ToRect(kText).Corners(), 72, levelling, passed));
    }
}

// A text block of two lines of 28 characters, 12 by 20 pixels, `pitch` apart.
PixPtr BlockOfCharacters(int pitch) {
    ZVImage block = ZVImage::Filled(20 + 27 * pitch + 12, 84, 255);
    for (int column = 0; column < 28; ++column)
        for (const int y : {10, 54}) Paint(block, {10 + column * pitch, y, 12, 20}, kInk);
    return ZVPixFromZVImage(block);
}

// The last column with ink in the rows from `top` to `bottom`.
int RightmostInk(const ZVImage& image, int top, int bottom) {
    int rightmost = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) < 128) rightmost = std::max(rightmost, x);
    return rightmost;
}

// Print lower than its pitch leaves wide gaps between its characters, which are narrowed to a little over a third of
// the print's height in each line; print about as high as its pitch is left as it is, and gives no such block.
TEST(TextBlock, NarrowsTheGapsOfPrintLowerThanItsPitch) {
    struct Case {
        int pitch;
        int gap;  // between the characters of the narrowed lines; 0 for none
    };
    for (const auto [pitch, gap] : {Case{16, 0}, Case{20, 0}, Case{23, 7}, Case{30, 7}}) {
        const PixPtr block = BlockOfCharacters(pitch);
        const PixPtr closer = WithCharactersCloser(block.get());
        if (gap == 0) {
            EXPECT_FALSE(closer) << pitch;
            continue;
        }
        ASSERT_TRUE(closer) << pitch;
        const ZVImage lines = ZVImageFromPIX(closer.get());
        for (const int top : {0, 42})
            EXPECT_EQ(RightmostInk(lines, top, top + 42), 10 + 28 * 12 + 27 * gap - 1) << pitch;
        EXPECT_THAT(splitPixByValleys(closer.get()), testing::SizeIs(2)) << pitch;
    }
}

// A stroke of security print that runs from a character of the first line through the gap between the lines: in each
// line's image it reaches the edge in that character's columns, and the recognizer's box of the character would then
// reach it too, as if the image cut the character.
TEST(TextBlock, WhitensWhatLiesBeyondALinesPrint) {
    ZVImage page = ZoneAmongSpecks(720, 140);
    for (int y = 60; y < 84; ++y) Paint(page, {kText.x + 100 + y - 60, y, 2, 1}, kInk);
    const PixPtr strip = ZVPixFromZVImage(page);
    const auto block = CropTextOfCharacterSize(strip.get(), 150);
    ASSERT_TRUE(block);
    const std::vector<ZVImage> lines = splitPixByValleys(block->pix.get());
    ASSERT_THAT(lines, testing::SizeIs(2));
    const int printed[] = {20 * 12 * 20 + 8 * 12 * 10, 28 * 12 * 20};  // the characters' pixels, and the fillers'
    for (int i = 0; i < 2; ++i) {
        const ZVImage& line = lines[i];
        const auto inkIn = [&line](int y) {
            return std::count_if(line.Row(y), line.Row(y) + line.width, [](int grey) { return grey < kPaper; });
        };
        for (const int edgeRow : {0, 1, line.height - 2, line.height - 1}) EXPECT_EQ(inkIn(edgeRow), 0) << i;
        int ink = 0;
        for (int y = 0; y < line.height; ++y) ink += inkIn(y);
        EXPECT_GE(ink, printed[i]) << i;
    }
}

// Two lines of a 36-character zone at a pitch of 16, whose characters 2 to 4 glare has bleached from both lines, and a
// mark like a character a little beyond their end.
constexpr int kPitch = 16;
constexpr ZVRectInt kZone{60, 40, 35 * kPitch + 12, 64};

ZVImage ZoneWithBleachedCharacters(int width) {
    ZVImage page = ZVImage::Filled(width, 140, kPaper);
    for (int column = 0; column < 36; ++column) {
        if (column >= 2 && column <= 4) continue;
        for (const int y : {40, 84}) Paint(page, {kZone.x + column * kPitch, y, 12, 20}, kInk);
    }
    Paint(page, {kZone.x + 37 * kPitch, 40, 12, 20}, kInk);
    return page;
}

TEST(TextBlock, ReachesAZoneLinesLengthAcrossCharactersThatGlareBleached) {
    const PixPtr strip = ZVPixFromZVImage(ZoneWithBleachedCharacters(720));
    const auto block = CropTextRegion(strip.get(), 175);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->ink.x, kZone.x + 5 * kPitch);  // the text found stops at the gap
    const ZoneLineReach reach = ReachZoneLength(strip.get(), block->ink, 2, 175);
    EXPECT_EQ(reach.text, kZone);
    EXPECT_EQ(reach.lackingBefore, 0);
    EXPECT_EQ(reach.lackingAfter, 0);
}

// A box that stops short of the zone's first characters, with the strip's margin too short to hold them: the strip is
// cut again further along the line.
TEST(TextBlock, GivesAStripTheWholeLineWhereTheBoxStopsShort) {
    ZVImage frame = ZVImage::Filled(720, 140, kPaper);
    for (int column = 0; column < 36; ++column)
        for (const int y : {40, 84}) Paint(frame, {kZone.x + column * kPitch, y, 12, 20}, kInk);
    const ZVRectInt rightPart{kZone.x + 22 * kPitch, kZone.y, 14 * kPitch - 4, kZone.height};
    const auto strip = normalizeQuadToRect(frame, ToRect(rightPart).Corners(), 72);
    ASSERT_TRUE(strip);
    EXPECT_LT(strip->corners[0].x, kZone.x);
    EXPECT_GT(strip->corners[1].x, kZone.x + kZone.width);
}

}  // namespace
}  // namespace NSZentrova
