#include "documents/id_document.h"

#include <future>
#include <thread>

#include "documents/detector/alignment.h"
#include "documents/detector/overlap.h"
#include "documents/mrz/zone_fit.h"
#include "documents/mrz/zone_reader.h"
#include "documents/outline/document_quad.h"
#include "foundation/geometry.h"
#include "model/options.h"

namespace NSZentrova {
namespace {

using DocumentDetection::ZVDetectDocumentQuad;

// An outline is believed when it overlaps the detector's box this much.
constexpr float kTrustedOverlap = 0.7f;

ZVModel* SmallModel() {
    static const auto& model = *new std::shared_ptr(ZVLoadModelWithName("n2_384x256_int8"));  // never destroyed
    return model.get();
}

ZVModel* LargeModel() {
    static const auto& model = *new std::shared_ptr(ZVLoadModelWithName("n2_512x384_int8"));
    return model.get();
}

// The large model sees more, but not everything that the small one sees, so it is followed by the small one: a higher
// speed must never read fewer zones than a lower one.
std::vector<ZVModel*> ModelsToTry(DecodingSpeed speed) {
    if (speed == 2 || speed == 3) return {LargeModel(), SmallModel()};
    return {SmallModel()};
}

void NoteLocation(BaseResult& result, const char* key, const ZVQuad& corners) {
    result.extra[key] = ZVEncodeZVPoints(corners.corners);
}

void NoteQuality(BaseResult& result, float overlap, float sharpness) {
    result.extra["document_location_quality"] = std::to_string(overlap * 100);
    result.extra["document_sharpness_quality"] = std::to_string(sharpness);
}

// `imageOnly` is the option's value: 1, or the overlap to demand in percent.
std::optional<BaseResult> LocateDocument(const ZVImage& grey, const ZVAngledBox& box, int imageOnly,
                                         Deadline deadline) {
    using enum DetectorClass;
    if (box.classId != kDocumentWithZoneAndFace && box.classId != kDocumentWithZone && box.classId != kDocumentWithFace)
        return std::nullopt;
    const auto outline = ZVDetectDocumentQuad(grey, box.imageCorners, options::decodeDocumentMinimumQuality, deadline);
    if (!outline.corners || deadline.Passed()) return std::nullopt;
    const float overlap = IOU::iou(*outline.corners, box.imageCorners);
    if (overlap < (imageOnly == 1 ? kTrustedOverlap : imageOnly * 0.01f)) return std::nullopt;

    BaseResult result{.location = StartingNearest(*outline.corners, {0, 0})};
    result.SetType(BarcodeType::kDocument);
    NoteLocation(result, "location_document", result.location);
    NoteQuality(result, overlap, outline.quality);
    return result;
}

// The places of the picture and the signature that go with a zone, and the document's box grown to hold them and the
// zone.
struct PartsOfDocument {
    std::optional<ZVQuad> face;
    std::optional<ZVQuad> signature;
    std::optional<ZVQuad> document;
};

PartsOfDocument PartsAround(const ZVQuad& zone, bool holdsZone, std::span<const ZVAngledBox> boxes) {
    PartsOfDocument found{.face = ZVFindAndAlignImageForMRZ(boxes, zone),
                          .signature = ZVFindAndAlignSignatureForMRZ(boxes, zone),
                          .document = ZVFindAndAlignDocumentForMRZ(boxes, zone)};
    if (!found.document) return found;
    std::vector<ZVQuad> parts;
    if (holdsZone) parts.push_back(zone);
    if (found.face) parts.push_back(*found.face);
    if (found.signature) parts.push_back(*found.signature);
    ZVexpandBoxToFitBoxes(*found.document, parts);
    return found;
}

// Adds where the picture, the signature and the document lie. False when the document is too blurred to report, or
// the deadline passed before its outline was found.
bool LocateAroundZone(BaseResult& zone, const ZVImage& grey, std::span<const ZVAngledBox> boxes, Deadline deadline) {
    const PartsOfDocument parts = PartsAround(zone.location, !zone.textualData.empty(), boxes);
    if (parts.face) NoteLocation(zone, "location_picture", *parts.face);
    if (parts.signature) NoteLocation(zone, "location_signature", *parts.signature);
    if (!parts.document) return true;

    ZVQuad document = *parts.document;
    const int minimumQuality = options::decodeDocumentMinimumQuality;
    const auto outline = ZVDetectDocumentQuad(grey, document, minimumQuality, deadline);
    if (deadline.Passed()) return false;
    if (outline.corners) {
        const float overlap = IOU::iou(*outline.corners, document);
        NoteQuality(zone, overlap, outline.quality);
        if (overlap >= kTrustedOverlap) document = StartingNearest(*outline.corners, document[0]);
    }
    NoteLocation(zone, "location_document", document);
    return outline.quality >= minimumQuality;
}

// A zone whose result would be withheld for its document's sharpness is not worth reading. Before it is read, the box
// fitted to the zone stands in for it; the document is measured again around the zone as read, and the margin keeps
// the zones whose document may then measure sharp enough.
bool MayBeSharpEnough(const ZVImage& grey, const ZVQuad& zone, std::span<const ZVAngledBox> boxes) {
    constexpr float kMargin = 0.8f;
    const int minimumQuality = options::decodeDocumentMinimumQuality;
    if (minimumQuality <= 0) return true;
    const auto document = PartsAround(zone, true, boxes).document;
    if (!document) return true;
    const auto sharpness = DocumentDetection::DocumentSharpness(grey, *document);
    return !sharpness || *sharpness >= kMargin * minimumQuality;
}

std::optional<BaseResult> ReadZone(const Config& config, const ZVImage& grey, const ZVAngledBox& box,
                                   std::span<const ZVAngledBox> boxes, Deadline deadline, RefusedZones& refused) {
    using enum DetectorClass;
    if (box.classId != kZoneOfTwoLines && box.classId != kZoneOfThreeLines) return std::nullopt;
    if (box.aspectRatio < kShortestZone || box.aspectRatio > kLongestZone) return std::nullopt;
    const int lines = box.classId == kZoneOfTwoLines ? 2 : 3;
    const auto effort =
        config.decodingSpeed >= 1 && config.decodingSpeed <= 3 ? ZVOCRSpeed::kAccurate : ZVOCRSpeed::kFast;
    // The fit that reaches along the text beyond the box is the likelier one, but where it holds a mark beside the zone
    // as well, the fit within the box reads what it did before.
    const std::vector<ZVQuad> fits = FitZoneToTextAlong(grey, box.imageCorners, lines, deadline);
    std::optional<BaseResult> unread;
    for (const ZVQuad& fitted : fits) {
        // The sharpness takes as long as the fit, and past the deadline no zone is read whatever it measures.
        if (deadline.Passed() || !MayBeSharpEnough(grey, fitted, boxes)) continue;
        BaseResult zone = MRZInterface::DecodeMRZFromImage(config, grey, fitted, effort, lines, deadline, &refused);
        if (zone.textualData.empty()) {
            unread = std::move(zone);
            continue;
        }
        if (!LocateAroundZone(zone, grey, boxes, deadline)) return std::nullopt;
        return zone;
    }
    // A zone that the deadline left unread may be one that would have been read.
    if (!unread || options::restultLocationPreview == 0 || deadline.Passed()) return std::nullopt;
    if (!LocateAroundZone(*unread, grey, boxes, deadline)) return std::nullopt;
    return unread;
}

}  // namespace

void ZVInitModel() {
    auto large = std::async(std::launch::async, LargeModel);
    SmallModel();
    large.wait();
}

void ZVInitModelInBackground() {
    // What the runtime sets up for its first load stays until the process ends, and must outlast the second load,
    // which the end of the process waits for.
    SmallModel();
    static const std::jthread kLoader(LargeModel);
}

std::optional<BaseResult> OCR::DecodeBoxes(const Config& config, const ZVImage& grey,
                                           std::span<const ZVAngledBox> boxes, Deadline deadline,
                                           RefusedZones* refused) {
    RefusedZones ofTheseBoxes;
    if (!refused) refused = &ofTheseBoxes;
    const int imageOnly = options::decodeDocumentImageOnly;
    for (const ZVAngledBox& box : boxes) {
        if (deadline.Passed()) break;
        if (auto result = imageOnly != 0 ? LocateDocument(grey, box, imageOnly, deadline)
                                         : ReadZone(config, grey, box, boxes, deadline, *refused))
            return result;
    }
    return std::nullopt;
}

std::optional<BaseResult> OCR::DecodeOCRImage(const Config& config, const ZVImage& grey, ZVRectInt area,
                                              Deadline deadline) {
    // On the first frame, which seldom shows a document yet, and not on the first that does.
    ZVInitTesseract();
    // The models often give a box each around the same zone.
    RefusedZones refused;
    for (ZVModel* model : ModelsToTry(config.decodingSpeed)) {
        if (deadline.Passed()) break;
        if (!model) continue;
        const ZVMultiArray candidates = ZVGetMultiArrayFromZVImage(grey, area, *model);
        // The network's pass cannot be cut short, but what is made of its candidates can be left undone.
        if (deadline.Passed()) break;
        const auto boxes = ZVGetBoxesFromMultiArray(candidates, model->info);
        if (auto result = DecodeBoxes(config, grey, boxes, deadline, &refused)) return result;
    }
    return std::nullopt;
}

}  // namespace NSZentrova
