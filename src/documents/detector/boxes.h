// The detector's table of candidates as oriented boxes in the frame.
#pragma once

#include <vector>

#include "documents/detector/model.h"
#include "foundation/point.h"

namespace NSZentrova {

// In the order of the detector's output.
enum class DetectorClass {
    kDocumentWithZoneAndFace = 0,
    kZoneOfTwoLines = 1,
    kZoneOfThreeLines = 2,
    kDocumentWithZone = 3,
    kDocumentWithFace = 4,
    kFace = 5,
    kVin = 6,
    kSignature = 7,
};

struct ZVAngledBox {
    DetectorClass classId{};
    float score = 0;
    ZVQuad imageCorners;    // clockwise
    float area = 0;         // in the model's input
    float aspectRatio = 1;  // the long side over the short one
};

// The candidates that score well enough, without duplicates, in order of first appearance. None when the table's shape
// does not fit the model.
std::vector<ZVAngledBox> ZVGetBoxesFromMultiArray(const ZVMultiArray& output, const ZVModelInfo& model);

// Appends the box unless one of its class overlaps it; then the better of the two has that one's place.
void ZVAddAngledBox(const ZVAngledBox& box, std::vector<ZVAngledBox>& boxes);

}  // namespace NSZentrova
