#pragma once

#include "scanner/names.h"

namespace NSZentrova::scanner {

/// Marks the region of interest: a shade around it, a border and, when the engine reads along a single line, that line.
/// It draws from the settings as they are at that moment.
class ZentrovaRoiView {
public:
    /// The line is shown until decoding is first reported to have ended.
    void setDecoderActive(bool active) { decoderActive_ = active; }

    void Draw(Canvas& canvas, Size viewSize, const ZentrovaConfig& settings) const;

private:
    void drawScanningIndicator(Canvas& canvas, const Rect& region, const ZentrovaConfig& settings) const;

    bool decoderActive_ = true;
    MainLoop::Time blinkStart_ = MainLoop::now();
};

}  // namespace NSZentrova::scanner
