// The "ID Document" decoder: the machine-readable zone of a passport, visa or identity card with the places of the
// document, its picture and its signature; or, when "decode_document_image_only" is set, just the document's outline.
#pragma once

#include <optional>
#include <span>

#include "documents/detector/boxes.h"
#include "documents/mrz/zone_reader.h"
#include "foundation/deadline.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// Loads the detector's models on the first call. Those that cannot be loaded are logged, and find nothing. A call
// while they are loading waits for them.
void ZVInitModel();

// Loads the small model now, and starts loading the large one on a thread of its own, which the end of the process
// waits for.
void ZVInitModelInBackground();

namespace OCR {

// Looks in `area` of a one-byte frame. Locations are pixels of the frame. A result that is not complete when the
// deadline passes is not given; nor does a pass of the detector, which cannot be cut short, start after it.
std::optional<BaseResult> DecodeOCRImage(const Config& config, const ZVImage& grey, ZVRectInt area,
                                         Deadline deadline = {});

// What follows detection: the result of the first box that gives one, as above with the deadline. `refused` holds the
// zones of the frame that earlier boxes left refused, and gains those that these leave so.
std::optional<BaseResult> DecodeBoxes(const Config& config, const ZVImage& grey, std::span<const ZVAngledBox> boxes,
                                      Deadline deadline = {}, RefusedZones* refused = nullptr);

}  // namespace OCR
}  // namespace NSZentrova
