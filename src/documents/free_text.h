// The "OCR Text" decoder: every line of text in a frame or, with VIN restrictions, the vehicle identification numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/config.h"
#include "model/result.h"
#include "platform/recognition/text_recognizer.h"

namespace NSZentrova {

// Bytes of a line's UTF-8 text.
struct ZVRange {
    std::size_t start = 0;
    std::size_t length = 0;
};

// Picks the part of a line that is to be reported, and may correct that part in place.
using TextMatcher = std::optional<ZVRange> (*)(std::string& line);

// The first VIN with an import mark, or else the first without, freed of the usual OCR confusions.
std::optional<ZVRange> findVINInText(std::string& line);

// The first word that begins with "ena": a matcher that looks for a word rather than a VIN. The decoder itself
// does not use it.
std::optional<ZVRange> findRegexInText(std::string& line);

// The characters that a word read again gives for each I of the word first read, from the left: the two readings
// aligned with the fewest characters changed, left out or added, an I matching a 1 or a J, which it may stand for.
// None where an I is changed or left out.
std::optional<std::string> CharactersForIs(std::string_view word, std::string_view again);

// The line with each character that the recognizer nearly read as another that a VIN may hold read so, where that
// makes a VIN that rests on one or two such changes, and no other character of it was weighed against a different
// one. A 5 may thus be read where the first reading has an S, a 1 where it has an L, and a VIN character for one that
// no VIN holds; an I only as a 1 or a J. The characters keep their boxes.
std::optional<platform::TextObservation> WithSecondThoughts(const platform::TextObservation& line);

// Whether the VIN that `matcher` finds in a line holds an S or an L that the recognizer nearly read as a 5 or a 1. Such
// a VIN passed the check digit by chance; WithSecondThoughts reads the digit in its place.
bool HoldsLetterForDigit(const platform::TextObservation& line, TextMatcher matcher);

// The result for one recognised line, located in the recognised picture. Without a matcher it is the whole line.
std::optional<BaseResult> MatchObservation(const platform::TextObservation& line, TextMatcher matcher,
                                           ZVPointInt pictureSize);

namespace OCRText {

// Throws std::runtime_error when the decoder has not been allowed by its option, or has no recognizer.
void ZVOCRExceptionCheck();

// Looks in `area` of a one-byte frame. Locations are pixels of the frame. Once the deadline has passed, no reading
// starts, and a reading that it cuts short gives no line.
std::vector<BaseResult> DecodeOCRTextImage(const Config& config, const ZVImage& grey, ZVRectInt area,
                                           Deadline deadline = {});

}  // namespace OCRText
}  // namespace NSZentrova
