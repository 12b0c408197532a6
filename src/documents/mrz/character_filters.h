// The OCR engine sometimes reads one glyph twice, or a speck beside a line as a character. These take such extras out.
#pragma once

#include <vector>

#include "foundation/point.h"

namespace NSZentrova {

struct ZVTessCharacter {
    char character = 0;
    ZVRectInt box;
    float confidence = 0;  // 0 to 100
};

// Of two characters of like width in the same columns, drops the less certain, unless both are very certain.
void ZVRemoveOverlappingCharacters(std::vector<ZVTessCharacter>& characters);

// Drops uncertain characters near the ends of a line that lie above or below it. Short lines are left alone.
void ZVRemoveOutOfLineCharacters(std::vector<ZVTessCharacter>& characters);

}  // namespace NSZentrova
