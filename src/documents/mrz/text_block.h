// Finds the text in an evenly lit strip, and cuts it into lines.
#pragma once

#include <optional>
#include <vector>

#include "documents/mrz/pix.h"

namespace NSZentrova {

struct TextBlock {
    PixPtr pix;      // the text alone, in a white border
    ZVRectInt ink;   // where the text itself lies in the strip
    ZVRectInt area;  // where that lies in the strip
};

// The characters, darker than `threshold`, that hang together with those in the middle of the strip.
std::optional<TextBlock> CropTextRegion(Pix* strip, int threshold);

// A document may print a rule across a zone's line, which joins its characters into one piece of ink that is no
// character: this takes out, in place, the thin runs of ink darker than `threshold` that are far longer than any
// character is wide, keeping the strokes that they cross where ink lies on both sides of the rule.
void RemoveRules(Pix* strip, int threshold);

// The same, sized by the characters that hold most of the ink and reaching across gaps of a character's size: for
// strips where specks, characters run together by blur or lines printed far apart break the text into pieces.
std::optional<TextBlock> CropTextOfCharacterSize(Pix* strip, int threshold);

// A zone's text grown along its lines towards the length of a line, and what it still lacks at either end of the strip.
struct ZoneLineReach {
    ZVRectInt text;
    float lackingBefore = 0;  // in pixels, beyond the strip's start, where the text reaches it
    float lackingAfter = 0;   // the same beyond its end
};

// Each line of a zone has a fixed count of characters, so text found shorter than that lacks some. Glare bleaches a run
// of characters and the text found stops at the gap, or the detector's box stops short of the zone's ends: this takes
// in the characters beyond the gap that lie in the rows of the text's own, as far as the line's length allows, and
// tells how far the strip would have to reach further where the text runs to its end.
ZoneLineReach ReachZoneLength(Pix* strip, ZVRectInt text, int lines, int threshold);

// The text within a white border, with the pixel of soft edge that a threshold leaves outside its boxes.
TextBlock TextWithBorder(Pix* strip, ZVRectInt text);

// Machines print a zone's characters lower than their pitch, some by a seventh, with the gaps between them that much
// wider, and the line network then reads most 0s as Os: OCR-B's 0 is taller than its O by about 7%, and in lower print
// it stands no higher against the pitch than an O as high as its pitch. The block with each line's gaps narrowed to
// those of such print, where they are mostly that wide; else none.
PixPtr WithCharactersCloser(Pix* block);

// How many lines splitPixByValleys cuts a text block into, without cutting them out.
std::size_t CountLines(Pix* block);

// The lines of a text block from the top, each overlapping its neighbours by a few rows that are cleared of their ink,
// with the rows beyond its own print whitened.
std::vector<ZVImage> splitPixByValleys(Pix* block);

}  // namespace NSZentrova
