/*
 * Checks pixel handling in memory first and then reading and writing of image files. The in-memory
 * tests compare raw bytes after turning, shrinking, conversion to grey and removal of row padding.
 * The file tests share one temporary path from the ImageFile fixture, write valid, damaged or
 * mislabelled contents to it, and check both the pixels and the FileProblem that readFile reports.
 * A file can give a bitmap and a problem at once, as a JPEG cut short does.
 */
#include "zentrova/bitmap.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "zentrova/sample_buffer.h"

namespace ZentrovaCore {
namespace {

using testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using enum Bitmap::Format;

Bytes BytesOf(const Bitmap& bitmap) { return {bitmap.pixels().begin(), bitmap.pixels().end()}; }

// Grey takes one byte a pixel and BGRA four, so these sizes need 4 and 16 bytes. In the last case
// -2 times -2 matches the 4 bytes given, so comparing the product alone would let negative sides
// through.
TEST(Bitmap, IsEmptyWhenThePixelsDoNotMatchTheSize) {
    EXPECT_TRUE(Bitmap(kGrey, 2, 2, Bytes(3)).isEmpty());
    EXPECT_TRUE(Bitmap(kBgra, 2, 2, Bytes(4)).isEmpty());
    EXPECT_TRUE(Bitmap(kGrey, -2, -2, Bytes(4)).isEmpty());
}

TEST(Bitmap, TurnsUprightFromEveryOrientation) {
    using enum Bitmap::Orientation;
    // Two rows, 1 2 3 over 4 5 6. The four quarter-turn cases swap the sides, so their width is 2;
    // kRight, for one, gives the rows 4 1, 5 2 and 6 3.
    const Bitmap stored(kGrey, 3, 2, {1, 2, 3, 4, 5, 6});
    const std::tuple<Bitmap::Orientation, int, Bytes> cases[] = {
        {kUp, 3, {1, 2, 3, 4, 5, 6}},           {kDown, 3, {6, 5, 4, 3, 2, 1}},
        {kLeft, 2, {3, 6, 2, 5, 1, 4}},         {kRight, 2, {4, 1, 5, 2, 6, 3}},
        {kUpMirrored, 3, {3, 2, 1, 6, 5, 4}},   {kDownMirrored, 3, {4, 5, 6, 1, 2, 3}},
        {kLeftMirrored, 2, {1, 4, 2, 5, 3, 6}}, {kRightMirrored, 2, {6, 3, 5, 2, 4, 1}},
    };
    for (const auto& [orientation, width, pixels] : cases) {
        const Bitmap upright = stored.withOrientation(orientation).fixOrientation();
        EXPECT_EQ(upright.orientation(), kUp);
        EXPECT_EQ(upright.width(), width);
        EXPECT_EQ(BytesOf(upright), pixels) << static_cast<int>(orientation);
    }
}

TEST(Bitmap, ShrinksOnlyWhatIsLongerThan3000Pixels) {
    // Both sides are divided by the smallest whole number that brings the longer to 3000 or less,
    // rounding up: 3001 / 2 gives 1501, and 6500 needs 3, as half would still be 3250. The last
    // block is then partly outside the picture, and the even 90 shows that it is not darkened.
    for (const auto& [width, expected] : {std::pair{3000, Size{3000, 6}}, {3001, {1501, 3}}, {6500, {2167, 2}}}) {
        const Bitmap resized = Bitmap(kGrey, width, 6, Bytes(width * 6, 90)).resizedForScanning();
        EXPECT_EQ(resized.size(), expected);
        EXPECT_THAT(BytesOf(resized), testing::Each(90));
    }
}

TEST(Bitmap, GreyWeighsTheColoursAndShowsTransparencyAsWhite) {
    // In BGRA order these are opaque blue, green and red, then a black pixel with zero alpha,
    // which must come out as 255 and not 0.
    const Bitmap colours(kBgra, 4, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0});
    EXPECT_THAT(BytesOf(colours.converted(kGrey)), ElementsAre(29, 149, 77, 255));
}

TEST(PixelBuffer, ToBitmapDropsTheRowPadding) {
    PixelBuffer frame = PixelBuffer::fromBitmap(Bitmap(kGrey, 3, 2, {1, 2, 0, 3, 4, 0}));
    // Narrowing the width alone leaves the rows 3 bytes apart, so the third byte of each row, the
    // 0, becomes padding.
    frame.width = 2;
    EXPECT_THAT(BytesOf(frame.toBitmap()), ElementsAre(1, 2, 3, 4));
}

class ImageFile : public testing::Test {
protected:
    // A test need not have written the file: remove returns false for a path that does not exist.
    // The process id in the name keeps test processes running side by side apart.
    ~ImageFile() override { std::filesystem::remove(path); }
    const std::string path = testing::TempDir() + "bitmap_" + std::to_string(getpid());
};

TEST_F(ImageFile, KeepsGreyAndColourThroughPng) {
    // The colour pixels are opaque because transparent ones are laid on white and would not come
    // back byte for byte.
    for (const Bitmap& bitmap :
         {Bitmap(kGrey, 5, 1, {1, 2, 3, 4, 5}), Bitmap(kBgra, 1, 2, {1, 2, 3, 255, 9, 8, 7, 255})}) {
        ASSERT_TRUE(bitmap.writePNG(path));
        const Bitmap read = Bitmap::fromFile(path).value();
        EXPECT_EQ(read.format(), bitmap.format());
        EXPECT_EQ(BytesOf(read), BytesOf(bitmap));
    }
}

TEST_F(ImageFile, LaysTransparencyOnWhite) {
    ASSERT_TRUE(Bitmap(kBgra, 2, 1, {0, 0, 0, 0, 0, 0, 0, 255}).writePNG(path));
    EXPECT_THAT(BytesOf(Bitmap::fromFile(path).value().converted(kGrey)), ElementsAre(255, 0));
}

TEST_F(ImageFile, ReadsOtherDepthsAndChannelOrder) {
    // In P1 a 1 is black, so it reads as 0; P2 has 16-bit samples, scaled down to 8; P3 stores red
    // first, so 10 20 30 becomes 30 20 10 with full alpha.
    const std::pair<const char*, Bytes> cases[] = {
        {"P1\n2 1\n1 0\n", {0, 255}},
        {"P2\n2 1\n65535\n0 65535\n", {0, 255}},
        {"P3\n1 1\n255\n10 20 30\n", {30, 20, 10, 255}},
    };
    for (const auto& [contents, pixels] : cases) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is read.
        std::ofstream(path) << contents << "\n\n";
        EXPECT_EQ(BytesOf(Bitmap::fromFile(path).value()), pixels) << contents;
    }
}

std::string Contents(const std::string& path) {
    std::ostringstream contents;
    contents << std::ifstream(path, std::ios::binary).rdbuf();
    return std::move(contents).str();
}

// What the image libraries would warn about is read as well as it can be, and nothing is printed.
TEST_F(ImageFile, ReadsDamagedFilesQuietly) {
    const std::string photo = Contents(DOCUMENT_PICTURES "/passport.jpg");
    const Bitmap intact = Bitmap::fromFile(DOCUMENT_PICTURES "/passport.jpg").value();
    // FF DA is the JPEG marker that starts the scan; bytes put in front of it lie between two
    // segments.
    const std::size_t scan = photo.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);

    ASSERT_TRUE(Bitmap(kGrey, 3, 1, {7, 8, 9}).writePNG(path + ".png"));
    std::string png = Contents(path + ".png");
    // The signature takes 8 bytes and the header chunk 25: length 4, type 4, data 13, checksum 4.
    // The added chunk contains zero bytes, so its length of 16 has to be given.
    png.insert(8 + 25, std::string("\0\0\0\4tEXtabcd\0\0\0\0", 16));  // after the header, with a wrong checksum
    const std::tuple<std::string, std::optional<Bytes>, Bitmap::FileProblem> cases[] = {
        {photo.substr(0, scan) + "\1\2\3" + photo.substr(scan), BytesOf(intact),
         Bitmap::FileProblem::kNone},  // stray bytes before the scan
        {photo.substr(0, photo.size() * 3 / 4), std::nullopt, Bitmap::FileProblem::kCutShort},
        {png, Bytes{7, 8, 9}, Bitmap::FileProblem::kNone},
    };
    for (const auto& [contents, pixels, problem] : cases) {
        std::ofstream(path, std::ios::binary) << contents;
        // Capturing has to begin before the read and end right after it, so that messages printed
        // by the image libraries themselves are caught.
        testing::internal::CaptureStderr();
        const auto reading = Bitmap::readFile(path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(reading.problem, problem);
        const auto& read = reading.bitmap;
        ASSERT_TRUE(read);
        // The pixels of a picture cut short are not known beforehand, so for that case the width
        // alone is compared.
        if (pixels)
            EXPECT_EQ(BytesOf(*read), *pixels);
        else
            EXPECT_EQ(read->width(), intact.width());
    }
    std::filesystem::remove(path + ".png");
}

// A JPEG is made whole however little of it there is, so the size it claims could cost any amount of memory.
TEST_F(ImageFile, GivesNoneForMorePixelsThanAreDecoded) {
    const std::string photo = Contents(DOCUMENT_PICTURES "/passport.jpg");
    // FF C0 starts the frame header. Marker, segment length and sample depth take 5 bytes, and
    // height and width follow with 2 each, which is the part replaced below. The sizes are C
    // strings, so they must not contain a zero byte.
    const std::size_t frame = photo.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    const std::tuple<const char*, const char*, Bitmap::FileProblem> sizes[] = {
        {"\x40\x10\x40\x10", "16400 x 16400, just over the limit", Bitmap::FileProblem::kTooLarge},
        {"\x3E\x80\x3E\x80", "16000 x 16000, within it, but too few bytes for a bit a block",
         Bitmap::FileProblem::kDamaged},
    };
    for (const auto& [size, what, problem] : sizes) {
        std::string claimed = photo;
        claimed.replace(frame + 5, 4, size);
        std::ofstream(path, std::ios::binary) << claimed;
        const auto reading = Bitmap::readFile(path);
        EXPECT_FALSE(reading.bitmap) << what;
        EXPECT_EQ(reading.problem, problem) << what;
    }
    // The size is given, so that the refusal can say it.
    EXPECT_EQ(Bitmap::readFile(path).width, 16000);
}

TEST_F(ImageFile, GivesNoneForWhatIsNoImageAndSaysWhy) {
    using enum Bitmap::FileProblem;
    // Has to come before anything is written to the path.
    EXPECT_EQ(Bitmap::readFile(path).problem, kMissing);
    EXPECT_EQ(Bitmap::readFile(testing::TempDir()).problem, kNotAFile);
    EXPECT_EQ(Bitmap::readFile("/dev/null").problem, kEmpty);
    ASSERT_TRUE(Bitmap(kGrey, 3, 1, {7, 8, 9}).writePNG(path));
    // The closing chunk of a PNG is 12 bytes long, so cutting off 20 also damages the chunk before
    // it.
    const std::string png = Contents(path);
    const std::pair<std::string, Bitmap::FileProblem> cases[] = {
        {"", kEmpty},
        {"This is a letter, not a picture.", kUnknownFormat},
        {png.substr(0, png.size() - 20), kDamaged},
    };
    for (const auto& [contents, problem] : cases) {
        std::ofstream(path, std::ios::binary) << contents;
        EXPECT_FALSE(Bitmap::fromFile(path)) << contents;
        EXPECT_EQ(Bitmap::readFile(path).problem, problem) << contents;
    }
}

}  // namespace
}  // namespace ZentrovaCore
