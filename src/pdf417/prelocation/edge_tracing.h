#pragma once

#include <cstdint>
#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "foundation/region.h"
#include "pdf417/prelocation/magnitude_line.h"

namespace NSZentrova::pdf417 {

// A grey image with its gradient images, all of one size.
struct EdgeImages {
    const ZVImage& grey;
    const ZVImage& angles;
    const ZVImage& magnitudes;
};

// What following the edges from the seeds of a middle probe gave. A later search of the same region that lays that
// probe alone takes those traces again rather than follow the same edges once more; only seeds whose traces the
// earlier search left off, where they met an edge it already knew, are followed anew.
class MiddleProbeTraces {
public:
    bool IsRecorded() const { return !traces_.empty(); }

private:
    friend class Tracer;

    enum class Outcome : uint8_t { kUntold, kNoLine, kLine };
    struct Trace {
        Outcome outcome = Outcome::kUntold;
        bool polarity = false;
        std::vector<ZVPoint> points;
    };

    Segment probe_;
    float minLength_ = 0;
    int barBin_ = 0;
    std::vector<Trace> traces_;  // by position on the probe; empty until a search records them
};

// Follows the edges that `probeCount` probes meet on their way across the bars of the region, and returns those longer
// than `minLength` pixels. In a stacked symbol the longest are the boundaries of its columns, as every codeword ends
// in a space and begins with a bar. The region is in the pixels of the images. With `middle`, a search with an odd
// number of probes records the traces of its middle one there, and a search with one probe takes them from there.
// None when the deadline passes first, and then nothing is recorded.
MagnitudeLines ZVFindNormalLines(const EdgeImages& images, const ZVRegion& region, int probeCount, float minLength,
                                 MiddleProbeTraces* middle = nullptr, Deadline deadline = {});

}  // namespace NSZentrova::pdf417
