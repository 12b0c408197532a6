// How a family of symbologies takes part in decoding a frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/frame.h"

namespace NSZentrova {

// Lives for one frame, on one thread. The dispatch runs three stages, each for every family before the next, and stops
// as soon as the frame is finished; a reader that makes several attempts asks Frame::IsFinished between them.
class Reader {
public:
    virtual ~Reader() = default;

    // First, searches that need no region, such as those for finder patterns.
    virtual void ReadScanArea(Frame& /*frame*/) {}
    // Then each region of the region finder, best first, unless a result covers it by then.
    virtual void ReadRegion(Frame& /*frame*/, ZVRegion& /*region*/) {}
    // Last, costly attempts on what is still unread, and searches beside what was read.
    virtual void ReadRemainder(Frame& /*frame*/) {}
};

struct Family {
    std::vector<DecoderType> types;  // it takes part when one of these is wanted
    std::unique_ptr<Reader> (*makeReader)();
    // Only the kinds of region that some family reads are searched for. A reader is offered every kind that was.
    bool readsBarRegions = true;     // kLinear and kUndecided
    bool readsMatrixRegions = true;  // kMatrix
    bool readsEdgeImages = false;    // the angles and magnitudes of the pyramid levels
};

// Every family, in the order in which they get their turn.
const std::vector<Family>& Families();

}  // namespace NSZentrova
