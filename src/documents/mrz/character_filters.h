// The OCR engine sometimes reads one glyph twice, or a speck beside a line as a character. These take such extras out.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/point.h"

namespace NSZentrova {

struct ZVTessCharacter {
    char character = 0;
    ZVRectInt box;
    float confidence = 0;  // 0 to 100
    char runnerUp = 0;     // what else the recognizer took it for, most likely first; 0 for nothing
    float runnerUpConfidence = 0;
};

// Of two characters of like width in the same columns, drops the less certain, unless both are very certain. A
// character once dropped drops no other.
void ZVRemoveOverlappingCharacters(std::vector<ZVTessCharacter>& characters);

// Drops uncertain characters near the ends of a line that lie above or below it. Short lines are left alone.
void ZVRemoveOutOfLineCharacters(std::vector<ZVTessCharacter>& characters);

// Drops what the recognizer read beyond the ends of a line of a zone of `lines`: where the line is longer than a zone's
// line by one or two characters, those at one of its ends that it is less sure of than of print. Nothing is dropped
// where such characters may lie at either end.
void ZVRemoveMarksBeyondLine(std::vector<ZVTessCharacter>& characters, std::size_t lines);

// Whether line `line` of a zone of `lines` holds a character that the line network is unsure of in a field without a
// check digit: the document's type and issuer, the names, the nationality, the sex and the end of a visa's second line.
// A misread character there would pass the parser.
bool ZVHasUncheckedDoubt(std::span<const ZVTessCharacter> characters, std::size_t line, std::size_t lines);

// The same, but for characters read as O or 0, which the line network is most often unsure between and which the
// parser reads alike in those fields. Such a reading is no surer than one in doubt, but where it agrees with a sure
// reading of another sampling, the one doubt it most likely holds makes no difference.
bool ZVHasUncheckedDoubtBeyondRound(std::span<const ZVTessCharacter> characters, std::size_t line, std::size_t lines);

// For each character of line `line` of a zone of `lines`, the other letter or filler that the recognizer nearly read
// in its place in a field of letters without a check digit, or a blank. Print of OCR-B takes T for Y, S for R or K for
// N sure enough to pass, but then the letter printed is most often a close second; a digit there is no such second,
// since those fields hold none.
std::string ZVCloseLookAlikes(std::span<const ZVTessCharacter> characters, std::size_t line, std::size_t lines);

// Whether the line network cannot tell two letters apart at a character of `line`, a line of a zone as read:
// `lookAlikes` holds the close look-alikes of every reading of the line by the line network, and `shapes` every reading
// of it by the shape classifier. The line network reads the look-alikes that it misreads so alike in every preparation
// and sampling that nothing else contradicts them, however sure it is of each; but there its runner-up comes close in
// two readings of the line's length or more, and in half of them at least. It comes as close for letters that it reads
// right, though, so only where the shape classifier, which tells shapes otherwise, read another character there too.
bool ZVHasLookAlikeInDoubt(std::string_view line, std::span<const std::string> lookAlikes,
                           std::span<const std::string> shapes);

// Whether two readings of line `line` of a zone of `lines`, of the same length, differ in a field without a check digit
// as the parser reads them: it takes a digit there for the letter it looks like, a 0 for O.
bool ZVDifferUnchecked(std::string_view a, std::string_view b, std::size_t line, std::size_t lines);

// Reading `a` of line `line` of a zone of `lines` with the characters of `b`, of the same length, in the fields without
// a check digit: the line as it would be if `b` read those fields rightly.
std::string ZVWithUncheckedOf(std::string_view a, std::string_view b, std::size_t line, std::size_t lines);

}  // namespace NSZentrova
