// From four corners to a parsed machine-readable zone.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/mrz/line_recognition.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// Every text with one candidate from each line that has any, each followed by a line feed; the first line's vary
// slowest. Candidates too short for a zone are passed over.
std::vector<std::string> ZVCombineLines(const LineCandidates& candidates);

// A check digit tells a letter from the digit it looks like, O from 0 or B from 8, but not always two or more such
// swaps: two at weights 3 and 7 keep the sum. True when `checkDigit` passes `number` and would still pass it with two
// or more of its O, D, Q and B read as digits, so that the reading of those letters is in doubt. The line network reads
// the 0s of print lower than its pitch as O in every reading alike, so an O or a Q is always in doubt; a B or a D it
// seldom reads so for 8 or 0, so that one is in doubt only where one of `readings`, every reading of the number at its
// length, read the digit there, or where none is given.
bool IsDocumentNumberInDoubt(std::string_view number, std::string_view checkDigit,
                             std::span<const std::string_view> readings = {});

// The parser reads a zero of a document number as the letter O where only that passes the number's check digit. Such a
// number is not what was read but a guess, which a zone printed with a wrong check digit passes one time in ten. False
// when `number` is found in `text` only with one of its O read as 0. A number that the parser joins from parts is
// found in the text neither way, and is taken as read.
bool IsDocumentNumberAsRead(std::string_view text, std::string_view number);

// Whether another reading of a line of `text` (one ended by a line feed each), of the same length, reads a field
// without a check digit otherwise, or a visa's optional data, which nothing covers; `others` holds those of each line
// in turn. Where readings differ there, the one that passes is no surer than the others, however sure its own reading
// was. But another reading of those fields that no zone could hold, a code of no state or a sex of no person, tells
// only that it is wrong itself: it contradicts nothing.
bool IsContradictedBy(std::string_view text, std::span<const std::span<const std::string>> others, bool masterChecksum);

// Whether the line network cannot tell two letters apart at a character of a line of `text` (one ended by a line feed
// each) in a field without a check digit; see ZVHasLookAlikeInDoubt. `lookAlikes` and `shapes` hold, for each line in
// turn, the close look-alikes of every reading of it by the line network and every reading of it by the shape
// classifier.
bool IsInLookAlikeDoubt(std::string_view text, std::span<const std::span<const std::string>> lookAlikes,
                        std::span<const std::span<const std::string>> shapes);

// Whether another reading `other`, of which the parser made `otherFields`, confirms a reading that gave `fields`: the
// same fields, with the document number as read. Where the parser passed the other's number only by reading a 0 of it
// as the letter O, the two agree only through that guess, and the guess is what a zone printed with a wrong check
// digit passes one time in ten.
bool ConfirmsFields(std::string_view other, std::string_view otherFields, std::string_view fields);

// Of two readings that give the same fields, whether `other` is more likely the zone as printed than `text`. Readings
// with the same fields differ only where the parser reads a letter as a digit, O for 0 above all, and a zone has far
// more digits than such letters; but where the parser restores a document number's letter O, the zone keeps the 0 as
// read, so a reading with that 0 is not preferred.
bool PrefersOtherReading(std::string_view text, std::string_view other, std::string_view fields);

// Whether two texts (lines ended by a line feed each) read the same characters wherever a check digit covers them,
// with lines of the same lengths, as the parser reads them: they differ, if at all, in fields without a check digit,
// or by a letter for the digit it looks like in a date or a check digit.
bool ReadAlikeWhereChecked(std::string_view a, std::string_view b);

// The texts, failing their check digits, of a frame's zones that every preparation was read in and none gave a zone,
// where both engines and every preparation read alike wherever a check digit tells. The detectors often give two boxes
// around one zone, and a zone printed with a wrong check digit is refused after every preparation of each. A later box
// whose strip reads as one of these wherever a check digit tells is the same print read the same way, failing the
// same check digits, and its further preparations are not tried.
class RefusedZones {
public:
    void Add(std::vector<std::string> texts);
    // True when every text, and at least one, reads alike where checked with one refused already.
    bool Hold(std::span<const std::string> texts) const;

private:
    std::vector<std::string> texts_;
};

namespace MRZInterface {

// Reads the zone of two or three lines that lies within `zone` (clockwise, from any corner) in a one-byte frame. A zone
// that cannot be read, or that is not read and confirmed before the deadline passes, gives a result without text.
// `refused`, where given, holds the zones of the frame refused so far, and gains this one's texts if it is refused in
// turn.
BaseResult DecodeMRZFromImage(const Config& config, const ZVImage& grey, const ZVQuad& zone, ZVOCRSpeed speed,
                              int lines, Deadline deadline = {}, RefusedZones* refused = nullptr);

}  // namespace MRZInterface
}  // namespace NSZentrova
