#pragma once

#include <set>
#include <string>
#include <vector>

#include "scanner/images/frame_geometry.h"

namespace NSZentrova::scanner {

/// The outline of a result: stroked, and faintly filled with the same colour.
Shape LocationShape(const Quad& corners, const Color& color, double lineWidth);

/// Shows where results are: as a brief flash in ordinary scanning, and as layers that follow them in AR mode.
class ZentrovaLocationsView {
public:
    /// Replaces the last flash.
    void drawLocations(const Results& results, const ZentrovaConfig& settings, const FrameGeometry& geometry);

    /// Shows `layer` for the result with this identity, in place of its earlier one. A fade that has begun runs on.
    void Track(const std::string& id, Layer layer);

    /// Fades out and then removes the layers of all other results.
    void FadeOutAllBut(const std::set<std::string>& ids);

    void Clear();
    void Draw(Canvas& canvas) const;

private:
    struct TrackedLayer {
        std::string id;
        Layer layer;
    };

    Layer flash_;
    std::vector<TrackedLayer> tracked_;
    Lifetime fades_;
};

}  // namespace NSZentrova::scanner
