// From four corners to a parsed machine-readable zone.
#pragma once

#include "documents/mrz/line_recognition.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// Every text with one candidate from each line that has any, each followed by a line feed; the first line's vary
// slowest. Candidates too short for a zone are passed over.
std::vector<std::string> ZVCombineLines(const LineCandidates& candidates);

namespace MRZInterface {

// Reads the zone of two or three lines that lies within `zone` (clockwise, from any corner) in a one-byte frame. A zone
// that cannot be read gives a result without text.
BaseResult DecodeMRZFromImage(const Config& config, const ZVImage& grey, const ZVQuad& zone, ZVOCRSpeed speed,
                              int lines);

}  // namespace MRZInterface
}  // namespace NSZentrova
