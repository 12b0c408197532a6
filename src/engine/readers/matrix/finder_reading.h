// The symbols that announce themselves by a finder pattern.
#pragma once

#include <optional>
#include <vector>

#include "engine/frame.h"
#include "matrix/locator/finders/finder.h"

namespace NSZentrova {

// An image of some part of the frame: a pyramid level or a patch.
struct FrameView {
    const ZVImage& image;
    ZVPoint origin;       // where its first pixel lies in the frame
    float pixelSize = 1;  // in pixels of the frame

    // A pixel of a level is the mean of `scale` pixels each way, so its centre lies between theirs.
    static FrameView OfLevel(const ZVImage& level, int scale) {
        return {level, ToPoint({scale - 1, scale - 1}) / 2, static_cast<float>(scale)};
    }

    ZVPoint ToFrame(ZVPoint p) const { return origin + p * pixelSize; }
};

// Hands in a reading, if there is one, that is located in the view. True if there was.
bool Report(Frame& frame, const FrameView& view, std::optional<BaseResult> reading);

// The finders of the symbologies that the frame still wants.
FinderKinds WantedFinders(const Frame& frame);

// Reads what it can from finders found in the view, and retires those that a result covers. The bull's-eyes are read
// in `bullseyes`, a view of the same pixels that may reach further.
void ReadFinders(Frame& frame, const FrameView& view, std::vector<ZVFinder>& finders, const FrameView& bullseyes);
inline void ReadFinders(Frame& frame, const FrameView& view, std::vector<ZVFinder>& finders) {
    ReadFinders(frame, view, finders, view);
}

}  // namespace NSZentrova
