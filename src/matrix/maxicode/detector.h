// Locating the modules of a MaxiCode symbol around its bull's-eye, and reading them. Positions are pixels of the image
// in which the bull's-eye was found; module positions are in the module frame of module_map.h.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "foundation/transform.h"
#include "matrix/dots/dots_detector.h"
#include "matrix/locator/finders/finder.h"
#include "matrix/maxicode/module_map.h"

namespace NSZentrova::maxicode {

// The working record of one attempt on one bull's-eye. Borrows the image and the finder.
struct MaxiCodeContainer {
    const ZVImage& image;
    const ZVFinder& finder;
    int decodingSpeed = 2;    // any value; 0 to 3 are the documented ones
    Deadline deadline;        // after which no placement is found
    ZVQuad corners;           // of the symbol as last sampled: its top left, top right, bottom right and bottom left
    std::vector<ZVDot> dots;  // every dot measured while sampling, which the later candidates of the attempt reuse
};

// A placement of the module grid that the orientation modules agree with.
struct ZVMaxiOM {
    int rotation = -1;  // the edge point of the bull's-eye taken as the direction (-1, 0) of the module frame
    float score = 0;
    bool inverted = false;           // light modules on a dark ground
    TransformationMatrix transform;  // from the module frame to the image; a reflection for a mirrored symbol
    float scale = 0;                 // the bull's-eye's assumed radius over 4.5 modules
};

struct ZVMaxiGridCell {
    ZVPoint dotPosition;     // where a dot was found at the module, if one was
    ZVPoint samplePosition;  // the module's centre under the transform in force when it was sampled
    bool bit = false;        // dark in the symbol's colours
    float grey = 0;          // at samplePosition; 0 outside the image
};

// Indexed by row and column, like kModuleMap.
using ZVMaxiGrid = std::array<std::array<ZVMaxiGridCell, kColumns>, kRows>;

class MaxiCodeDetector {
public:
    explicit MaxiCodeDetector(MaxiCodeContainer& container) : container_(container) {}

    // Every rotation of the grid around the bull's-eye, at two or three sizes of it, at which the six clusters of
    // orientation modules show their pattern, read forward or mirrored. Unsorted.
    std::vector<ZVMaxiOM> FindOrientationModules() const;

    // The 144 codewords under a placement. On the way out from the bull's-eye the transform is refitted to dots of the
    // symbol itself. Writes the container's corners and adds to its dots.
    std::vector<int> SampleGrid(const ZVMaxiOM& candidate, ZVMaxiGrid& grid);

private:
    MaxiCodeContainer& container_;
};

// Measures the dot of a dark module (in the symbol's colours) that should lie at a point, as both stages do. Above
// kGoodDot it is taken for the module's true place.
constexpr float kGoodDot = 0.8f;
std::optional<ZVDot> MeasureDot(const ZVImage& image, const ZVFinder& finder, float longestRun, ZVPoint at);

}  // namespace NSZentrova::maxicode
