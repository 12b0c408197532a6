// Finds and reads English text anywhere in a picture. One recognizer serves the process, one picture at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "foundation/transform.h"
#include "platform/recognition/ocr_engine.h"

namespace NSZentrova::platform {

// One line of text. Positions are pixels of the picture.
struct TextObservation {
    struct Character {
        std::size_t offset = 0;  // of its first byte in `text`
        ZVRect box;
        std::vector<OcrSymbol::Reading> others;  // what else the recognizer took it for, most likely first
    };

    std::string text;                   // UTF-8
    ZVQuad corners;                     // clockwise from the top left
    std::vector<Character> characters;  // boxes in the picture as it was read, which may be turned and scaled
    TransformationMatrix toPicture{{1, 0, 0, 0, 1, 0, 0, 0, 1}};  // from there into the picture

    // The corners of a range of bytes in the picture, along the line; none when no character starts in it.
    std::optional<ZVQuad> CornersOf(std::size_t start, std::size_t length) const;
};

// Makes the recognizer on the first call. False when that failed.
bool PrepareTextRecognizer();

// What the recognizer may take a character for.
enum class Characters {
    kAny,
    kOfVins,  // digits and capitals, without I, O and Q
};

// How sure of a line's characters the recognizer must be to report it.
enum class Certainty {
    kSure,
    kAny,  // for a caller that tests what is read by other means
};

// The lines of a one-byte image that are at least `minimumHeight` pixels high and read with the certainty asked for. A
// failure is logged and gives none. So, without the log, does a deadline that passes before every word is read.
// `inkHeight`, when not 0, is the height in pixels that the image is scaled to give its lines' ink before it is read;
// otherwise only small print is enlarged.
std::vector<TextObservation> RecognizeText(const ZVImage& grey, float minimumHeight,
                                           Characters characters = Characters::kAny,
                                           Certainty certainty = Certainty::kSure, Deadline deadline = {},
                                           float inkHeight = 0);

}  // namespace NSZentrova::platform
