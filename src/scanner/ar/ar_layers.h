// How a tracked result looks: its outline, and a band with its text along the top edge.
#pragma once

#include <vector>

#include "scanner/ar/result_cache_item.h"
#include "scanner/images/frame_geometry.h"

namespace NSZentrova::scanner {

struct Edge {
    Point from;
    Point to;

    friend bool operator==(const Edge&, const Edge&) = default;
};

/// The edge that carries the header: the upper long edge, or for a square the one that the orientation favours.
Edge arTopEdge(const Quad& corners, InterfaceOrientation orientation);

/// The layer of `item` with its corners at `location`. `scale` multiplies every length in the settings.
Layer makeARLocationLayer(const ResultCacheItem& item, const Quad& location, const ZentrovaARConfig& settings,
                          double scale);

/// `shown`, which is what the geometry's container shows at any scale, with the items drawn where they were last read.
Bitmap renderAROverlayImage(const Bitmap& shown, const std::vector<const ResultCacheItem*>& items,
                            const ZentrovaARConfig& settings, FrameGeometry geometry);

}  // namespace NSZentrova::scanner
