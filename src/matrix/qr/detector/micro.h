// A Micro QR symbol has one finder, which tells neither its size nor which way it extends; the format word beside the
// finder tells both.
#pragma once

#include <optional>
#include <vector>

#include "foundation/transform.h"
#include "matrix/locator/finders/finder.h"
#include "matrix/locator/ink.h"
#include "matrix/qr/decoder.h"

namespace NSZentrova::qr {

struct QRMicroFormat {
    int data = 0;         // the format word's five bits
    int orientation = 0;  // the corner of the finder, counted clockwise, that is the corner of the symbol
};

// Seeks a format word on all four sides of a finder, also mirrored. `toImage` maps the finder's module coordinates.
std::optional<QRMicroFormat> SampleAndSelectFormatMicroQR(const Ink& ink, const TransformationMatrix& toImage);

// Samples a symbol whose transform is known.
SampledSymbol SampleGridMicroQR(const ZVImage& image, const Version& version, const TransformationMatrix& toImage);

// Locates the symbol around a finder by its timing patterns and far edges, and samples it: the grids to try in turn,
// none when the finder has no format word beside it.
std::vector<SampledSymbol> DetectMicroFromFinder(const ZVImage& image, const ZVFinder& finder);

}  // namespace NSZentrova::qr
