/*
 * Loads the test pictures and turns them into synthetic photographs whose geometry is known
 * exactly. A Photo works out from the pose where the page's corners fall in the frame, then fills
 * the frame by mapping its pixels back into the flat picture. Locate maps the other way, giving
 * tests the true place of a part to compare through IsNear. The rectangles of a specimen are in
 * its picture's pixels, so the two must change together.
 */
#include "documents/pictures.h"

#include <allheaders.h>

#include <cstdio>

#include "documents/mrz/pix.h"
#include "foundation/transform.h"

namespace NSZentrova {

// The newline after the last line belongs to the text too, as tests compare it whole with what was
// decoded.
const Specimen kPassport{.picture = "passport.jpg",
                         .zoneText =
                             "P<JPNVYJXIVJTCGB<<PRAEPCZFYI<<<<<<<<<<<<<<<<\n"
                             "8171361<<5JPN1701083F5212017<<<<<<<<<<<<<<02\n",
                         .page = {0, 0, 800, 563},
                         .zone = {60, 474, 690, 48},
                         .face = {47, 91, 253, 307},
                         .signature = {386, 424, 240, 28}};

const Specimen kCard{.picture = "card.jpg",
                     .zoneText =
                         "I<AUSP20SJ33M<4486618296<<<<<<\n"
                         "7107148M8309156AUS6I3IIB816003\n"
                         "BWVNRVWIOF<CMTI<<SCZ<CKDJAYM<E\n",
                     .page = {0, 0, 800, 504},
                     .zone = {18, 320, 738, 127},
                     .face = {22, 103, 113, 157},
                     .signature = {233, 184, 293, 87}};

ZVImage LoadPicture(const std::string& name) {
    const PixPtr pix(pixRead((DOCUMENT_PICTURES "/" + name).c_str()));
    if (!pix) throw std::runtime_error("cannot read " + name);
    return ZVImageFromPIX(pix.get());
}

ZVImage LoadColourPicture(const std::string& name) {
    const PixPtr pix(pixRead((DOCUMENT_PICTURES "/" + name).c_str()));
    // extractRGBValues takes a whole 32-bit word as a pixel, so a picture of another depth is
    // refused.
    if (!pix || pixGetDepth(pix.get()) != 32) throw std::runtime_error("cannot read " + name + " in colour");
    ZVImage colour(pixGetWidth(pix.get()), pixGetHeight(pix.get()), ZVColorFormat::kBGRA);
    for (int y = 0; y < colour.height; ++y) {
        // pixGetWpl counts 32-bit words, not bytes, which suits the arithmetic on an l_uint32
        // pointer.
        const l_uint32* row = pixGetData(pix.get()) + y * pixGetWpl(pix.get());
        uint8_t* bgra = colour.Row(y);
        for (int x = 0; x < colour.width; ++x, bgra += 4) {
            l_int32 red = 0, green = 0, blue = 0;
            extractRGBValues(row[x], &red, &green, &blue);
            bgra[0] = blue;
            bgra[1] = green;
            bgra[2] = red;
            bgra[3] = 255;
        }
    }
    return colour;
}

Photo::Photo(const Specimen& specimen, Pose pose)
    : flatPage(specimen.page.Corners()), frame(pose.frameSize.x, pose.frameSize.y) {
    constexpr uint8_t kTable = 60;
    const ZVPoint axis = Direction(pose.degrees * kPi / 180);
    const ZVPoint along = axis * (specimen.page.width / 2);
    // Tilt shares the height out unevenly: a page 504 high at tilt 0.1 gets half heights of 277.2
    // on the left and 226.8 on the right.
    const ZVPoint left = Perpendicular(axis) * (specimen.page.height / 2 * (1 + pose.tilt));
    const ZVPoint right = Perpendicular(axis) * (specimen.page.height / 2 * (1 - pose.tilt));
    page = ZVQuad{-along - left, along - right, along + right, -along + left} + ToPoint(pose.frameSize) / 2;

    const ZVImage picture = LoadPicture(specimen.picture);
    // Mapping from frame to picture gives every frame pixel a value; the other direction would
    // leave holes.
    const TransformationMatrix toPicture = quadrilateralToQuadrilateral(page, flatPage);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const ZVPoint source = toPicture(ToPoint({x, y}));
            frame.At(x, y) = specimen.page.Contains(source) ? Round(Bilinear(picture, source)) : kTable;
        }
    }
}

ZVQuad Photo::Locate(const ZVRect& part) const { return quadrilateralToQuadrilateral(flatPage, page)(part.Corners()); }

ZVQuad ParseCorners(const std::string& text) {
    ZVQuad q;
    const int count = std::sscanf(text.c_str(), "[(%f,%f),(%f,%f),(%f,%f),(%f,%f)]", &q[0].x, &q[0].y, &q[1].x, &q[1].y,
                                  &q[2].x, &q[2].y, &q[3].x, &q[3].y);
    // sscanf stops at the first mismatch, and this check does not end the test, so the
    // quadrilateral is returned even when partly filled.
    EXPECT_EQ(count, 8) << text;
    return q;
}

MATCHER_P2(CornersNear, expected, pixels, "is near " + ZVEncodeZVPoints(expected.corners)) {
    *result_listener << ZVEncodeZVPoints(arg.corners);
    // Corners are paired by position, so the same shape starting from another corner does not
    // match.
    return std::ranges::equal(arg, expected, [&](ZVPoint a, ZVPoint b) { return Length(a - b) <= pixels; });
}

testing::Matcher<const ZVQuad&> IsNear(const ZVQuad& expected, float pixels) { return CornersNear(expected, pixels); }

}  // namespace NSZentrova
