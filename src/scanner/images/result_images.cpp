/*
 * Cuts the pictures that accompany results and draws outlines onto a picture of the view. For each
 * result in turn, the type decides the source: documents and machine-readable zones are
 * straightened from the whole upright frame, while other results are cropped from what the view
 * shows. The pictures are stored in the result itself, and the thumbnail is also handed back to
 * the caller.
 */
#include "scanner/images/result_images.h"

#include <algorithm>

namespace NSZentrova::scanner {
namespace {

using ZentrovaCore::ZVImageDescriptor;

constexpr double kThumbnailMargin = 0.08;  // of the mean side of the bounding box
constexpr double kIdCardAspectRatio = 1.58;

bool IsZone(const ZVDecoderResult& result) { return result.barcodeTypeName() == "MRZ"; }

std::optional<Bitmap> Straightened(const Quad& location, const ResultImageSource& source) {
    return iZentrova::WarpUIImageFromLocation(source.upright, source.geometry.ToUpright(location));
}

std::optional<Bitmap> ThumbnailOf(const ZVDecoderResult& result, const ResultImageSource& source) {
    const Quad& location = result.getLocationPoints();
    const FrameGeometry& geometry = source.geometry;
    if (IsZone(result)) return Straightened(location, source);
    if (IsDocument(result)) {
        // A document's corners follow the sensor's axes, so turning the frame makes another one the top left.
        return iZentrova::WarpUIImageFromLocation(source.upright, geometry.ToUpright(location), {}, kIdCardAspectRatio,
                                                  -geometry.QuarterTurns(), 0, true);
    }
    // A view without a size has no shown picture, so such a result gets no crop.
    if (!source.shown) return std::nullopt;
    return croppedLocationImage(*source.shown, geometry.containerSize, geometry.ToContainer(location));
}

Bitmap attachImagesToResult(ZVDecoderResult& result, const ResultImageSource& source) {
    // The empty image stands in for a failed cut, so the returned thumbnails keep the same order
    // and number as the results.
    Bitmap thumbnail = ThumbnailOf(result, source).value_or(Bitmap{});
    if (!IsZone(result)) {
        result.setImages({{ZVImageDescriptor(thumbnail, "thumbnail")}});
        return thumbnail;
    }
    // A zone carries one image for each named part, followed by its own as "main".
    std::vector<ZVImageDescriptor> images;
    for (const auto& part : result.extraLocations())
        images.emplace_back(Straightened(part.getLocationPoints(), source), part.locationName());
    images.emplace_back(thumbnail, "main");
    result.setImages(images);
    const auto picture = std::ranges::find(images, "picture", &ZVImageDescriptor::name);
    // The zone's own thumbnail is used both when no part is named "picture" and when that part
    // could not be straightened.
    return picture == images.end() ? thumbnail : picture->image().value_or(thumbnail);
}

}  // namespace

std::vector<Quad> OutlinesOf(const ZVDecoderResult& result) {
    std::vector<Quad> outlines;
    if (IsZone(result))
        for (const auto& part : result.extraLocations()) outlines.push_back(part.getLocationPoints());
    outlines.push_back(result.getLocationPoints());
    return outlines;
}

Bitmap WithOutlines(const Bitmap& shown, const Results& results, FrameGeometry geometry, const Color& color,
                    double lineWidth) {
    // The geometry is a copy, so the caller's stays as it was. With the picture's own size as the
    // container, ToContainer gives pixels of that picture. This relies on the picture having the
    // proportions of the view.
    geometry.containerSize = shown.size();
    Shape outlines{.stroke = color, .lineWidth = lineWidth};
    for (const ZVDecoderResult& result : results)
        for (const Quad& outline : OutlinesOf(result))
            outlines.contours.push_back(ToContour(geometry.ToContainer(outline)));
    Canvas canvas(shown);
    canvas.Draw(outlines);
    // If the canvas yields nothing, the picture goes out without outlines.
    return std::move(canvas).Finish().value_or(shown);
}

Bitmap croppedLocationImage(const Bitmap& shown, Size shownSize, const Quad& points) {
    const Rect box = Rect::around(points);
    // A negative inset enlarges the box. For a box of 200 x 100 the mean side is 150 and the
    // margin 12, which makes a crop of 224 x 124.
    const Rect crop = box.inset(-(box.width + box.height) / 2 * kThumbnailMargin);
    Canvas canvas(crop.size());
    // `points` are in units of `shownSize`, not in pixels of the bitmap, so the bitmap is
    // stretched to that size before the crop's corner is moved to the origin.
    canvas.Draw(Picture{shown, {-crop.x, -crop.y, shownSize.width, shownSize.height}});
    return std::move(canvas).Finish().value_or(Bitmap{});
}

Thumbnails attachResultImages(Results& results, const ResultImageSource& source) {
    Thumbnails thumbnails;
    for (ZVDecoderResult& result : results) thumbnails.push_back(attachImagesToResult(result, source));
    return thumbnails;
}

}  // namespace NSZentrova::scanner
