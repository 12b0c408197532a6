#pragma once

#include "matrix/locator/finders/finder.h"
#include "matrix/locator/ink.h"
#include "matrix/qr/version.h"
#include "model/config.h"

namespace NSZentrova::qr {

// Module coordinates have their origin at the symbol's outer top-left corner, so the middle of the module in column x
// and row y is (x + 0.5, y + 0.5).
constexpr ZVPoint ModuleCenter(int x, int y) { return {x + 0.5f, y + 0.5f}; }
constexpr ZVQuad ModuleSquare(float from, float to) { return {{from, from}, {to, from}, {to, to}, {from, to}}; }
constexpr float kFinderCenter = kFinderModules / 2.f;

// Pixels per module along the symbol's rows and along its columns; 0 when unknown.
struct ModuleSizes {
    float row = 0;
    float column = 0;
};

// What is known about one standard QR symbol while it is being located.
struct QRContainer {
    const ZVImage& image;
    const Config& config;
    const ZVFindersQR& finders;
    bool inverted = false;
    int threshold = 128;  // the base of the threshold series for sampling and decoding

    ModuleSizes topLeftSizes;
    ModuleSizes topRightSizes;
    ModuleSizes bottomLeftSizes;
    float moduleSize = 0;
    const Version* version = nullptr;

    Ink InkAt(int greyThreshold) const { return {image, greyThreshold, inverted}; }
    // Unit vectors in the image that point towards the top-left finder.
    ZVPoint AlongRows() const { return Normalized(finders.topLeft.center - finders.topRight.center); }
    ZVPoint AlongColumns() const { return Normalized(finders.topLeft.center - finders.bottomLeft.center); }
};

}  // namespace NSZentrova::qr
