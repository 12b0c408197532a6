/*
 * Moves grey pixels between the program's own images and Leptonica's, cuts out parts and finds
 * connected ink, while PixPtr gives up its Leptonica reference when it goes.
 */
#include "documents/mrz/pix.h"

#include <allheaders.h>

namespace NSZentrova {

void PixDeleter::operator()(Pix* pix) const { pixDestroy(&pix); }

PixPtr ZVPixFromZVImage(const ZVImage& grey) {
    PixPtr pix(pixCreate(grey.width, grey.height, 8));
    for (int y = 0; y < grey.height; ++y) {
        // Leptonica packs pixels into 32-bit words, so a row starts at a multiple of the words per
        // line and its bytes are reached through the macros, whatever the machine's byte order.
        l_uint32* row = pixGetData(pix.get()) + y * pixGetWpl(pix.get());
        for (int x = 0; x < grey.width; ++x) SET_DATA_BYTE(row, x, grey.At(x, y));
    }
    return pix;
}

ZVImage ZVImageFromPIX(Pix* pix) {
    ZVImage grey(pixGetWidth(pix), pixGetHeight(pix));
    for (int y = 0; y < grey.height; ++y) {
        const l_uint32* row = pixGetData(pix) + y * pixGetWpl(pix);
        for (int x = 0; x < grey.width; ++x) grey.At(x, y) = GET_DATA_BYTE(row, x);
    }
    return grey;
}

PixPtr CropPix(Pix* pix, ZVRectInt area) {
    Box* box = boxCreate(area.x, area.y, area.width, area.height);
    PixPtr part(pixClipRectangle(pix, box, nullptr));
    boxDestroy(&box);
    return part;
}

std::vector<Blob> FindBlobs(Pix* pix, int threshold) {
    constexpr int kNeighbours = 8;
    // Ink is strictly below the threshold: at 128, grey 127 counts and 128 does not.
    const PixPtr ink(pixThresholdToBinary(pix, threshold));
    Pixa* masks = nullptr;
    Boxa* boxes = pixConnComp(ink.get(), &masks, kNeighbours);
    std::vector<Blob> blobs(boxaGetCount(boxes));
    for (int i = 0; i < std::ssize(blobs); ++i) {
        ZVRectInt& box = blobs[i].box;
        boxaGetBoxGeometry(boxes, i, &box.x, &box.y, &box.width, &box.height);
        // The clone holds a reference of its own, so the mask outlives the pixaDestroy below.
        blobs[i].mask.reset(pixaGetPix(masks, i, L_CLONE));
    }
    boxaDestroy(&boxes);
    pixaDestroy(&masks);
    return blobs;
}

}  // namespace NSZentrova
