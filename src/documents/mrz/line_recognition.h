// Reads the lines of a zone's strip with Tesseract. The engines serve the whole process, one strip at a time.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "documents/mrz/strip.h"
#include "foundation/deadline.h"

namespace NSZentrova {

enum class ZVOCRSpeed {
    kFast = 0,      // the shape classifier alone
    kAccurate = 1,  // it only tells which way up the strip is, and the line network reads
};

inline constexpr std::size_t kMaxZoneLines = 3;

// For each line its possible texts, likeliest first; none for a line that is absent or unread.
using LineCandidates = std::array<std::vector<std::string>, kMaxZoneLines>;

// Every reading of each line by the line network, believed or not, and in step with each text the letters that it
// nearly read in its place (see ZVCloseLookAlikes); and every reading by the shape classifier of a strip that lay the
// right way up.
struct AllReadings {
    LineCandidates texts;
    LineCandidates lookAlikes;
    LineCandidates shapes;
};

// Makes the engines on the first call. Those that cannot be made are logged, and read nothing.
void ZVInitTesseract();

// Which way up the strips of one zone lie, as far as a glance at one of them told.
enum class WayUp { kUnknown, kUpright, kUpsideDown };

// Turns the strip, with its corners, when it proves to be upside down. Where `wayUp` is known from another strip of the
// zone, the line network reads the strip that way up without a glance of its own; where it is not, a glance that tells
// sets it. Every reading of a line by the line network, also one left out for doubt, and every glance at a strip that
// lay the right way up are added to `allReadings`. Once the deadline has passed, no line is read further and none is
// given. Where the line network reads and the glance read every line of a strip that it did not find upside down,
// `shapes` is given that reading, which is what the shape classifier alone would read.
LineCandidates ZVExtractTextFromImage(ZoneStrip& strip, ZVOCRSpeed speed, WayUp& wayUp, AllReadings& allReadings,
                                      Deadline deadline = {}, std::optional<LineCandidates>* shapes = nullptr);

// Reads a strip that is known to be upright with the line network alone; as above with `allReadings` and the deadline.
// The readings that may confirm another's, those believed and those whose only doubt lies between O and 0, are added
// to `confirming`.
LineCandidates ReadUprightStrip(const ZoneStrip& strip, AllReadings& allReadings, LineCandidates& confirming,
                                Deadline deadline = {});

}  // namespace NSZentrova
