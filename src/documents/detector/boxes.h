// The detector's table of candidates as oriented boxes in the frame.
#pragma once

#include <string>
#include <vector>

#include "documents/detector/model.h"
#include "foundation/point.h"
#include "foundation/transform.h"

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

// One oriented box. Its size, centre and angle are in the model's input pixels; the angle turns clockwise on the
// screen, where y points down.
struct ZVAngledBox {
    float cx = 0;
    float cy = 0;
    float width = 0;
    float height = 0;
    float angle = 0;            // radians
    std::vector<float> scores;  // of every class, in class order
    DetectorClass classId{};
    std::string label;  // the model's name of the class
    float score = 0;
    ZVPoint modelSize;               // the model's input width and height
    ZVQuad modelCorners;             // clockwise, as shares of the model's input, so 0 to 1
    ZVQuad imageCorners;             // clockwise, in frame pixels
    float area = 0;                  // ZVQuadsArea of the model corners: it only breaks ties of score
    float aspectRatio = 1;           // the long side over the short one
    TransformationMatrix transform;  // from the model's input to the frame

    // The corners follow from the centre, size and angle; the score is that of the class, 0 for a class out of range.
    static ZVAngledBox Make(std::vector<float> scores, int classId, std::string label, float cx, float cy, float width,
                            float height, float angle, ZVPoint modelSize, const TransformationMatrix& transform);
};

// The candidates that score well enough, without duplicates, in order of first appearance. None when the table's shape
// does not fit the model.
std::vector<ZVAngledBox> ZVGetBoxesFromMultiArray(const ZVMultiArray& output, const ZVModelInfo& model);

// Appends the box unless one of its class overlaps it; then the better of the two has that one's place.
void ZVAddAngledBox(const ZVAngledBox& box, std::vector<ZVAngledBox>& boxes);

// The overlap of the two boxes' frame corners.
float ZVGetIoU(const ZVAngledBox& a, const ZVAngledBox& b);

}  // namespace NSZentrova
