// The pictures that go to an application along with results.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scanner/images/frame_geometry.h"

namespace NSZentrova::scanner {

/// A located identity document, as opposed to its machine-readable zone.
inline bool IsDocument(const ZVDecoderResult& result) { return result.barcodeTypeName() == "Document"; }

/// Equal for all readings of the same symbol.
inline std::string IdentityOf(const ZVDecoderResult& result) {
    return result.textualData().value_or("") + "_" + result.barcodeTypeName();
}

/// What is outlined for a result, in image coordinates: the named parts of a machine-readable zone's document, and last
/// the result itself.
std::vector<Quad> OutlinesOf(const ZVDecoderResult& result);

/// `shown`, which is what the geometry's container shows at any scale, with the results outlined.
Bitmap WithOutlines(const Bitmap& shown, const Results& results, FrameGeometry geometry, const Color& color,
                    double lineWidth);

/// The bounding box of `points` with a margin, cut from `shown` as if that were stretched to `shownSize`. What lies
/// outside is transparent. The empty image when the box has no area.
Bitmap croppedLocationImage(const Bitmap& shown, Size shownSize, const Quad& points);

/// Where the pictures of one frame's results are cut from.
struct ResultImageSource {
    Bitmap upright;               ///< the whole frame; documents come from here, at full resolution
    std::optional<Bitmap> shown;  ///< what the container shows; barcodes come from here
    FrameGeometry geometry;
};

/// Sets the images of every result and returns one thumbnail for each, the empty image where none can be made. That of
/// a machine-readable zone is the holder's picture, when there is one.
Thumbnails attachResultImages(Results& results, const ResultImageSource& source);

}  // namespace NSZentrova::scanner
