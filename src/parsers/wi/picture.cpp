#include "parsers/wi/picture.h"

#include <algorithm>

#include "parsers/wi/schemes/schemes.h"

namespace NSZentrova::wi {
namespace {

// A small chunk may have fewer levels than the image is reduced by. Its coarsest level is then thinned out.
Pixels Subsample(Pixels source, const Picture& picture) {
    Pixels target(picture.DecodedSize(), picture.coding);
    Rectangle::Of(target.size).ForEach([&](Position p) {
        const Position nearest{p.row * source.size.rows / target.size.rows,
                               p.column * source.size.columns / target.size.columns};
        std::copy_n(source.At(nearest), target.bytesPerPixel, target.At(p));
    });
    return target;
}

}  // namespace

Pixels DecodePicture(WiBitReader& reader, const Picture& picture) {
    if (const int levels = picture.codedSize.LevelCount(); picture.reduction > levels) {
        Picture coarsest = picture;
        coarsest.reduction = levels;
        return Subsample(DecodePicture(reader, coarsest), picture);
    }
    constexpr std::array kSchemes{WiSchemeZeroLevels, WiRunSchemeOne, WiRunSchemeTwo};
    Reconstruction reconstruction(reader, picture);
    kSchemes.at(picture.coding.scheme)(reader, reconstruction);
    return std::move(reconstruction).Finish();
}

}  // namespace NSZentrova::wi
