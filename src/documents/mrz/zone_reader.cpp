#include "documents/mrz/zone_reader.h"

#include <allheaders.h>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>

#include "documents/detector/alignment.h"
#include "documents/mrz/character_filters.h"
#include "parsers/mrz/characters.h"
#include "parsers/mrz/config.h"
#include "parsers/mrz/mrz.h"

namespace NSZentrova {
namespace {

int StripHeight(int lines) {
    constexpr int kLineHeight = 24;
    const int gap = lines == 3 ? kLineHeight / 2 : kLineHeight;
    return lines * kLineHeight + (lines - 1) * gap;
}

bool HasShapeOfZone(const ZoneStrip& strip) {
    const int elongation = pixGetWidth(strip.pix.get()) / pixGetHeight(strip.pix.get());
    return elongation >= kShortestZone && elongation <= kLongestZone;
}

std::ptrdiff_t DigitsIn(std::string_view text) {
    return std::ranges::count_if(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a field in the parser's lines of "name: value", or none where the zone has no such field.
std::optional<std::string_view> FieldOf(std::string_view fields, std::string_view name) {
    for (std::size_t line = 0; line < fields.size();) {
        const std::size_t end = std::min(fields.find('\n', line), fields.size());
        const std::string_view text = fields.substr(line, end - line);
        if (text.starts_with(name) && text.substr(name.size()).starts_with(": ")) return text.substr(name.size() + 2);
        line = end + 1;
    }
    return std::nullopt;
}

// A zone gives its holder's sex as M, F, X or the filler; any other letter there is a misreading of the zone.
bool HasValidSex(std::string_view fields) {
    const std::string_view value = FieldOf(fields, "gender").value_or("");
    return value.empty() || value == "M" || value == "F" || value == "X" || value == "<";
}

// A zone gives its holder's nationality as the code of a state or an organisation, as it gives the issuing state, which
// the parser refuses where it knows no such code. Any other code is a misreading of the zone, and one that the check
// digits do not cover.
bool HasKnownNationality(std::string_view fields) {
    constexpr std::size_t kCodeLength = 3;
    const std::string_view value = FieldOf(fields, "nationality").value_or("");
    if (value.empty()) return true;
    const mrz::MRZConfig* config = mrz::BuiltInConfig().loadConfig();
    if (!config || value.size() > kCodeLength) return false;
    std::string code(value);
    code.resize(kCodeLength, mrz::kFiller);  // the parser gives it without its fillers
    return config->countries.contains(code);
}

// A zone parts the surname from the given names by two fillers and the parts of each by one, and fills the rest of the
// field after the last name. More fillers before a letter, which the parser leaves as blanks at the start of a name or
// two in a row within it, are letters that a reading took for fillers.
bool HasWellFormedNames(std::string_view fields) {
    for (const std::string_view name : {"first_name", "last_name"}) {
        const std::string_view value = FieldOf(fields, name).value_or("");
        if (value.starts_with(' ') || value.ends_with(' ') || value.find("  ") != std::string_view::npos) return false;
    }
    return true;
}

// The characters that a reading takes for one of the other kind: a letter for a digit or a digit for a letter.
constexpr std::string_view kConfusable = "01256789ODQILZSGB";

// Optional data has no check digit of its own; only the composite check digit covers it. Where that check fails while
// every other check holds, the fault most likely lies there, and a character of a kind that reads as another is in
// doubt: such a zone is no zone, rather than a guess.
bool HasConfusableOptionalData(std::string_view fields) {
    for (const std::string_view name : {"optional_data", "optional_data2"})
        if (FieldOf(fields, name).value_or("").find_first_of(kConfusable) != std::string_view::npos) return true;
    return false;
}

// Whether every layout of a zone of `lines` holds a date or a check digit at `position` of line `line`.
bool HoldsDigitsAlone(std::size_t position, std::size_t line, std::size_t lines) {
    constexpr std::size_t kCardLines = 3;
    if (lines == kCardLines)
        return (line == 0 && position == 14) || (line == 1 && (position <= 6 || (position >= 8 && position <= 14)));
    return line == 1 && (position == 9 || (position >= 13 && position <= 19) || (position >= 21 && position <= 27));
}

// A line as the parser reads it where only digits may stand: a letter there is the digit it looks like.
std::string AsDigitsWhereDigits(std::string_view text, std::size_t line, std::size_t lines) {
    std::string read(text);
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (!HoldsDigitsAlone(i, line, lines)) continue;
        std::string character(1, read[i]);
        mrz::applyReplacementRules(character, "digits");
        read[i] = character[0];
    }
    return read;
}

// The lines of a text, each ended by a line feed.
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// In the parser's lines of "name: value", with every reading of each line of `text` in turn by the engines, in
// `readings`: those of its length read the number where `text` holds it. A number that the parser joins from parts is
// found nowhere, and every look-alike letter of it stays in doubt.
bool HasDocumentNumberInDoubt(std::string_view text, std::string_view fields,
                              std::span<const std::vector<std::string_view>> readings) {
    const std::string_view number = FieldOf(fields, "document_number").value_or("");
    const std::vector<std::string_view> lines = LinesOf(text);
    std::vector<std::string_view> ofNumber;
    for (std::size_t line = 0; line < std::min(lines.size(), readings.size()) && ofNumber.empty(); ++line) {
        const std::size_t at = number.empty() ? std::string_view::npos : lines[line].find(number);
        if (at == std::string_view::npos) continue;
        for (const std::string_view reading : readings[line])
            if (reading.size() == lines[line].size()) ofNumber.push_back(reading.substr(at, number.size()));
    }
    return IsDocumentNumberInDoubt(number, FieldOf(fields, "document_number_check_digit").value_or(""), ofNumber);
}

// What the parser takes for a zone, whose fields without a check digit also hold what a zone may hold there.
bool CouldBeZone(const ZVMRZParserResultFull& parsed) {
    return parsed.success && HasValidSex(parsed.normalResult) && HasKnownNationality(parsed.normalResult) &&
           HasWellFormedNames(parsed.normalResult);
}

// In the parser's lines of "name: value".
bool HasDocumentNumberAsRead(std::string_view text, std::string_view fields) {
    return IsDocumentNumberAsRead(text, FieldOf(fields, "document_number").value_or(""));
}

// A text and what the parser makes of it.
struct Reading {
    std::string text;
    ZVMRZParserResultFull parsed;
};

// A visa's second line ends in optional data from this position on, which no check digit covers, not even a composite
// one; a 0 there reads as well as an O.
constexpr std::size_t kVisaOptionalData = 28;

bool DifferInVisaOptionalData(std::string_view a, std::string_view b) {
    return a.size() == b.size() && a.size() > kVisaOptionalData &&
           a.substr(kVisaOptionalData) != b.substr(kVisaOptionalData);
}

// The readings of one zone's strips so far. A preparation often leaves a strip as another left it, the bold levels
// above all where the strip-wide ones whitened no ink, and the same pixels read the same: such a strip is not read
// again. Nor is the way up, once a glance has told it, glanced at again; and a glance that read every line of a strip
// the right way up is the shape classifier's reading of it. Once the deadline has passed, every reading comes back
// empty.
class ReadingsSeen {
public:
    explicit ReadingsSeen(Deadline deadline) : deadline_(deadline) {}

    bool OutOfTime() const { return deadline_.Passed(); }
    Deadline Until() const { return deadline_; }  // for the work between readings

    // As ZVExtractTextFromImage.
    LineCandidates ReadAnyWayUp(ZoneStrip& strip, ZVOCRSpeed speed) {
        if (const Seen* seen = Find(strip.pix.get(), ReadBy(speed))) {
            if (seen->turned) {
                pixRotate180(strip.pix.get(), strip.pix.get());
                strip.corners = ZVPointsRotateClockwise(strip.corners, 2);
            }
            return seen->candidates;
        }
        PixPtr asCut(pixCopy(nullptr, strip.pix.get()));
        const ZVQuad corners = strip.corners;
        glanced_ = glanced_ || wayUp_ == WayUp::kUnknown || speed == ZVOCRSpeed::kFast;
        std::optional<LineCandidates> shapes;
        LineCandidates candidates = ZVExtractTextFromImage(strip, speed, wayUp_, allReadings_, deadline_, &shapes);
        if (shapes) seen_.push_back({PixPtr(pixCopy(nullptr, asCut.get())), Reader::kShapes, std::move(*shapes)});
        seen_.push_back({std::move(asCut), ReadBy(speed), candidates, strip.corners != corners});
        return candidates;
    }

    // As ReadUprightStrip: the readings believed, and those that may confirm another's.
    std::pair<LineCandidates, LineCandidates> ReadUpright(const ZoneStrip& strip) {
        if (const Seen* seen = Find(strip.pix.get(), Reader::kUpright)) return {seen->candidates, seen->confirming};
        LineCandidates confirming;
        LineCandidates candidates = ReadUprightStrip(strip, allReadings_, confirming, deadline_);
        seen_.push_back({PixPtr(pixCopy(nullptr, strip.pix.get())), Reader::kUpright, candidates, false, confirming});
        return {std::move(candidates), std::move(confirming)};
    }

    // Whether the line network read a line of `text` (combined from `candidates`) otherwise in a field without a check
    // digit, from any strip so far and believed or not; see IsContradictedBy.
    bool IsContradicted(std::string_view text, const LineCandidates& candidates, bool masterChecksum) const {
        return IsContradictedBy(text, OfLinesIn(candidates, allReadings_.texts), masterChecksum);
    }

    // Whether the readings so far of the lines of `text`, by both engines, leave a letter of its document number in
    // doubt; see IsDocumentNumberInDoubt.
    bool IsDocumentNumberInDoubt(std::string_view text, const LineCandidates& candidates,
                                 std::string_view fields) const {
        std::vector<std::vector<std::string_view>> readings;
        for (std::size_t position = 0; position < kMaxZoneLines; ++position) {
            if (candidates[position].empty()) continue;
            std::vector<std::string_view>& line = readings.emplace_back();
            for (const LineCandidates* by : {&allReadings_.texts, &allReadings_.shapes})
                line.insert(line.end(), (*by)[position].begin(), (*by)[position].end());
        }
        return HasDocumentNumberInDoubt(text, fields, readings);
    }

    // Whether the shape classifier has glanced at a strip and read next to nothing in every line, where a zone's lines
    // hold 30 to 44 characters: security print, a photograph or a page's texture, which each preparation would
    // glance at again, and which takes the recognizer longest.
    bool GlancedAtNoText() const {
        constexpr std::size_t kFewestCharacters = 10;
        if (!glanced_ || wayUp_ != WayUp::kUnknown) return false;
        for (const std::vector<std::string>& line : allReadings_.shapes)
            for (const std::string& reading : line)
                if (reading.size() >= kFewestCharacters) return false;
        return true;
    }

    // Whether the readings so far of the lines of `text` leave a letter of it in doubt; see IsInLookAlikeDoubt.
    bool IsInLookAlikeDoubt(std::string_view text, const LineCandidates& candidates) const {
        return NSZentrova::IsInLookAlikeDoubt(text, OfLinesIn(candidates, allReadings_.lookAlikes),
                                              OfLinesIn(candidates, allReadings_.shapes));
    }

private:
    // What read a strip: the shape classifier after a glance, the line network after one, or the line network alone.
    enum class Reader { kShapes, kLines, kUpright };

    // Of each line of a reading combined from `candidates`, in turn, what `readings` hold for it.
    static std::vector<std::span<const std::string>> OfLinesIn(const LineCandidates& candidates,
                                                               const LineCandidates& readings) {
        std::vector<std::span<const std::string>> lines;
        for (std::size_t position = 0; position < kMaxZoneLines; ++position)
            if (!candidates[position].empty()) lines.emplace_back(readings[position]);
        return lines;
    }

    static Reader ReadBy(ZVOCRSpeed speed) { return speed == ZVOCRSpeed::kFast ? Reader::kShapes : Reader::kLines; }

    struct Seen {
        PixPtr pix;  // as cut, before any turn
        Reader reader = Reader::kShapes;
        LineCandidates candidates;
        bool turned = false;
        LineCandidates confirming;  // kept for upright strips alone
    };

    const Seen* Find(Pix* pix, Reader reader) const {
        for (const Seen& seen : seen_) {
            l_int32 same = 0;
            // Leptonica would report strips of other sizes as unequal on the standard error.
            if (seen.reader != reader || pixGetWidth(seen.pix.get()) != pixGetWidth(pix) ||
                pixGetHeight(seen.pix.get()) != pixGetHeight(pix))
                continue;
            if (pixEqual(seen.pix.get(), pix, &same) == 0 && same != 0) return &seen;
        }
        return nullptr;
    }

    Deadline deadline_;
    std::vector<Seen> seen_;
    WayUp wayUp_ = WayUp::kUnknown;
    bool glanced_ = false;
    AllReadings allReadings_;
};

// Names and optional data carry no check digit, so a misread letter there would pass the parser. A reading is
// therefore believed only when another gives the same fields: the zone cut out of the frame afresh at another size, the
// way up that the first reading found, and read by the line network whatever the speed. A character in doubt seldom
// comes out the same from two samplings, and the shape classifier's readings are the least certain of all.
class OtherReadings {
public:
    OtherReadings(const ZVImage& grey, const ZVQuad& upright, int lines, Levelling levelling, bool masterChecksum,
                  ReadingsSeen& seen)
        : grey_(grey),
          upright_(upright),
          lines_(lines),
          levelling_(levelling),
          masterChecksum_(masterChecksum),
          seen_(seen) {}

    // The other reading that agrees with `first`, field for field; the samplings are read only as far as needed. A
    // reading whose only doubt lies between O and 0, which alone would not be believed, still confirms what a sure one
    // read. It confirms `first` as read, though, rather than standing for it.
    std::optional<Reading> Confirm(const Reading& first) {
        for (std::size_t i = 0; i < kSamplings.size(); ++i) {
            if (i == believed_.size()) {
                auto [believed, confirming] = Read(kSamplings[i]);
                believed_.push_back(ZVCombineLines(believed));
                confirming_.push_back(ZVCombineLines(confirming));
            }
            for (const std::string& text : believed_[i]) {
                if (text == first.text) return first;
                auto parsed = ZVparseMRZ(text, masterChecksum_);
                if (Agrees(text, parsed, first)) return Reading{text, std::move(parsed)};
            }
            for (const std::string& text : confirming_[i]) {
                if (text == first.text) return first;
                if (Agrees(text, ZVparseMRZ(text, masterChecksum_), first)) return first;
            }
        }
        return std::nullopt;
    }

private:
    static constexpr std::array kSamplings{0.85f, 1.2f};  // of the first reading's size

    static bool Agrees(std::string_view text, const ZVMRZParserResultFull& parsed, const Reading& first) {
        return parsed.success && ConfirmsFields(text, parsed.normalResult, first.parsed.normalResult);
    }

    std::pair<LineCandidates, LineCandidates> Read(float sampling) {
        if (seen_.OutOfTime()) return {};
        const auto strip = normalizeQuadToRect(grey_, upright_, static_cast<int>(StripHeight(lines_) * sampling),
                                               levelling_, seen_.Until());
        if (!strip || !HasShapeOfZone(*strip)) return {};
        return seen_.ReadUpright(*strip);
    }

    const ZVImage& grey_;
    ZVQuad upright_;
    int lines_;
    Levelling levelling_;
    bool masterChecksum_;
    ReadingsSeen& seen_;
    std::vector<std::vector<std::string>> believed_;    // the texts of each sampling read so far
    std::vector<std::vector<std::string>> confirming_;  // the same, of the readings that may confirm
};

// Reads the zone from a strip prepared one way into `result`, and adds the texts combined from its readings to `texts`.
// False when no reading of it is believed, or none was before the deadline passed.
bool ReadPrepared(const Config& config, const ZVImage& grey, const ZVQuad& zone, ZVOCRSpeed speed, int lines,
                  Levelling levelling, ReadingsSeen& seen, BaseResult& result, std::vector<std::string>& texts) {
    if (seen.OutOfTime()) return false;
    auto strip = normalizeQuadToRect(grey, zone, StripHeight(lines), levelling, seen.Until());
    if (!strip || !HasShapeOfZone(*strip)) return false;

    const ZVQuad asCut = strip->corners;
    std::optional<ZoneStrip> uncut;  // at the lowest speed, for the line network to read too
    if (speed == ZVOCRSpeed::kFast) uncut = ZoneStrip{PixPtr(pixCopy(nullptr, strip->pix.get())), asCut};
    const LineCandidates candidates = seen.ReadAnyWayUp(*strip, speed);
    const bool turned = strip->corners != asCut;  // the reading turns them when it finds the zone upside down
    result.location = strip->corners;
    const bool masterChecksum = config[DecoderType::kIDDocument].masterChecksum == 1;
    OtherReadings others(grey, turned ? ZVPointsRotateClockwise(zone, 2) : zone, lines, levelling, masterChecksum,
                         seen);
    const std::vector<std::string> combined = ZVCombineLines(candidates);
    texts.insert(texts.end(), combined.begin(), combined.end());
    for (const std::string& text : combined) {
        Reading first{text, ZVparseMRZ(text, masterChecksum)};
        if (!CouldBeZone(first.parsed) || seen.IsDocumentNumberInDoubt(text, candidates, first.parsed.normalResult) ||
            !HasDocumentNumberAsRead(text, first.parsed.normalResult))
            continue;
        if (!masterChecksum && HasConfusableOptionalData(first.parsed.normalResult) && !ZVparseMRZ(text, true).success)
            continue;
        if (seen.IsContradicted(text, candidates, masterChecksum)) continue;
        auto confirmed = others.Confirm(first);
        // Once the deadline has passed, a later text that the readings so far confirm may not be the one that all of
        // them would have.
        if (!confirmed && seen.OutOfTime()) return false;
        if (!confirmed) continue;
        // The shape classifier's reading is believed only where the line network's of the same strip, which a higher
        // speed reads first and which the next preparation would read anyway, does not contradict it.
        if (uncut) {
            seen.ReadAnyWayUp(*uncut, ZVOCRSpeed::kAccurate);
            uncut.reset();  // read, and perhaps turned
        }
        // Nor is any reading believed that the samplings read for its confirmation contradict, in which they came close
        // to another letter where no check digit tells, or which read a letter of its document number as a digit.
        if (seen.IsContradicted(text, candidates, masterChecksum) || seen.IsInLookAlikeDoubt(text, candidates) ||
            seen.IsDocumentNumberInDoubt(text, candidates, first.parsed.normalResult))
            continue;
        const Reading& chosen =
            PrefersOtherReading(first.text, confirmed->text, first.parsed.normalResult) ? *confirmed : first;
        const ZVMRZParserResultFull& parsed = chosen.parsed;
        result.textualData = parsed.formattedResult.empty() ? parsed.normalResult : parsed.formattedResult;
        result.binaryData.assign(chosen.text.begin(), chosen.text.end());
        result.extra = {{"non-formatted", parsed.normalResult}, {"raw", parsed.rawResult}, {"JSON", parsed.jsonResult}};
        return true;
    }
    return false;
}

}  // namespace

bool IsDocumentNumberInDoubt(std::string_view number, std::string_view checkDigit,
                             std::span<const std::string_view> readings) {
    // Letters that a reading takes for digits, and those digits; the first two whatever the readings.
    constexpr std::string_view kDigitLikeLetters = "OQDB";
    constexpr std::string_view kTheirDigits = "0008";
    constexpr std::size_t kAlwaysInDoubt = 2;
    constexpr std::array kWeights{7, 3, 1};
    constexpr int kMostLookAlikes = 12;
    if (!mrz::validateChecksum(number, kWeights, checkDigit)) return false;
    const auto readAsDigit = [&](std::size_t i, char digit) {
        return readings.empty() ||
               std::ranges::any_of(readings, [&](std::string_view r) { return r.size() > i && r[i] == digit; });
    };
    std::vector<std::size_t> lookAlikes;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const std::size_t letter = kDigitLikeLetters.find(number[i]);
        if (letter < kAlwaysInDoubt || (letter != std::string_view::npos && readAsDigit(i, kTheirDigits[letter])))
            lookAlikes.push_back(i);
    }
    if (lookAlikes.size() < 2 || lookAlikes.size() > kMostLookAlikes) return false;
    for (unsigned swaps = 1; swaps < 1u << lookAlikes.size(); ++swaps) {
        if (std::popcount(swaps) < 2) continue;
        std::string read(number);
        for (std::size_t k = 0; k < lookAlikes.size(); ++k)
            if (swaps >> k & 1) read[lookAlikes[k]] = kTheirDigits[kDigitLikeLetters.find(number[lookAlikes[k]])];
        if (mrz::validateChecksum(read, kWeights, checkDigit)) return true;
    }
    return false;
}

bool IsContradictedBy(std::string_view text, std::span<const std::span<const std::string>> others,
                      bool masterChecksum) {
    const std::vector<std::string_view> lines = LinesOf(text);
    const bool visa = text.starts_with('V');
    for (std::size_t line = 0; line < std::min(lines.size(), others.size()); ++line) {
        for (const std::string& other : others[line]) {
            if (visa && line == 1 && DifferInVisaOptionalData(lines[line], other)) return true;
            if (!ZVDifferUnchecked(lines[line], other, line, lines.size())) continue;
            std::string otherwise(text);
            otherwise.replace(lines[line].data() - text.data(), lines[line].size(),
                              ZVWithUncheckedOf(lines[line], other, line, lines.size()));
            if (CouldBeZone(ZVparseMRZ(otherwise, masterChecksum))) return true;
        }
    }
    return false;
}

bool IsInLookAlikeDoubt(std::string_view text, std::span<const std::span<const std::string>> lookAlikes,
                        std::span<const std::span<const std::string>> shapes) {
    const std::vector<std::string_view> lines = LinesOf(text);
    for (std::size_t line = 0; line < std::min({lines.size(), lookAlikes.size(), shapes.size()}); ++line)
        if (ZVHasLookAlikeInDoubt(lines[line], lookAlikes[line], shapes[line])) return true;
    return false;
}

bool ConfirmsFields(std::string_view other, std::string_view otherFields, std::string_view fields) {
    return otherFields == fields && HasDocumentNumberAsRead(other, otherFields);
}

bool PrefersOtherReading(std::string_view text, std::string_view other, std::string_view fields) {
    return DigitsIn(other) > DigitsIn(text) && HasDocumentNumberAsRead(other, fields);
}

bool IsDocumentNumberAsRead(std::string_view text, std::string_view number) {
    if (text.find(number) != std::string_view::npos) return true;
    for (std::size_t o = number.find('O'); o != std::string_view::npos; o = number.find('O', o + 1)) {
        std::string asRead(number);
        asRead[o] = '0';
        if (text.find(asRead) != std::string_view::npos) return false;
    }
    return true;
}

std::vector<std::string> ZVCombineLines(const LineCandidates& candidates) {
    constexpr std::size_t kShortestLine = 20;
    std::vector<std::string> texts{""};
    for (const auto& line : candidates) {
        if (line.empty()) continue;
        std::vector<std::string> longer;
        for (const std::string& text : texts)
            for (const std::string& candidate : line)
                if (candidate.size() >= kShortestLine) longer.push_back(text + candidate + '\n');
        texts = std::move(longer);
    }
    return texts;
}

BaseResult MRZInterface::DecodeMRZFromImage(const Config& config, const ZVImage& grey, const ZVQuad& zone,
                                            ZVOCRSpeed speed, int lines, Deadline deadline, RefusedZones* refused) {
    BaseResult result{.location = zone};
    result.SetType(BarcodeType::kMRZ);
    // Levelled locally, the strokes under glare keep their ink, but so does the security print between them; with more
    // ink, small print keeps its thin strokes, but characters run together; with the gaps of print lower than its pitch
    // narrowed, the line network tells its 0s from Os. Those preparations are for the zones that the strip-wide levels
    // leave unread.
    // The shape classifier misreads small and blurred print far more often than the line network, so at the lowest
    // speed its reading of the first strip is tried first, and where that is not believed the line network reads the
    // zone as at the higher speeds. A higher speed reads what the lowest does too: where none of the line network's
    // readings is believed, it takes the shape classifier's, confirmed and weighed against them as the lowest speed
    // does. Its glance at the first strip has most often read it already.
    // A box in which a glance at the first strip read no text is given up: no preparation makes a zone of it. Nor is a
    // box whose strip reads as a zone of the frame that every preparation left refused.
    ReadingsSeen seen(deadline);
    std::vector<std::string> texts;
    bool byShapes = false;
    bool byLines = false;
    const auto readAs = [&](ZVOCRSpeed by, Levelling levelling) {
        std::vector<std::string> ofStrip;
        const bool read = ReadPrepared(config, grey, zone, by, lines, levelling, seen, result, ofStrip);
        const bool refusedBefore = refused && refused->Hold(ofStrip);
        (by == ZVOCRSpeed::kFast ? byShapes : byLines) |= !ofStrip.empty();
        texts.insert(texts.end(), std::make_move_iterator(ofStrip.begin()), std::make_move_iterator(ofStrip.end()));
        // Read, given up, or neither.
        return read ? std::optional(true) : refusedBefore ? std::optional(false) : std::nullopt;
    };
    if (speed == ZVOCRSpeed::kFast && readAs(speed, Levelling::kStripWide).has_value()) return result;
    for (const Levelling levelling :
         {Levelling::kStripWide, Levelling::kLocal, Levelling::kStripWideBold, Levelling::kStripWideCloser}) {
        if (readAs(ZVOCRSpeed::kAccurate, levelling).has_value()) return result;
        if (seen.GlancedAtNoText()) return result;
    }
    if (speed != ZVOCRSpeed::kFast) readAs(ZVOCRSpeed::kFast, Levelling::kStripWide);
    if (!refused || !result.textualData.empty() || seen.OutOfTime()) return result;
    // A misreading seldom comes out the same from both engines and every preparation; a check digit printed wrong does.
    // Where they read otherwise, another box's strip, cut a little otherwise, may read the zone.
    if (!byShapes || !byLines ||
        !std::ranges::all_of(texts, [&](const std::string& text) { return ReadAlikeWhereChecked(text, texts[0]); }))
        return result;
    // Only the texts whose check digits fail: a later box may yet confirm one that passes them.
    const bool masterChecksum = config[DecoderType::kIDDocument].masterChecksum == 1;
    std::erase_if(texts, [&](const std::string& text) { return ZVparseMRZ(text, masterChecksum).success; });
    refused->Add(std::move(texts));
    return result;
}

bool ReadAlikeWhereChecked(std::string_view a, std::string_view b) {
    const std::vector<std::string_view> ofA = LinesOf(a);
    const std::vector<std::string_view> ofB = LinesOf(b);
    if (ofA.empty() || ofA.size() != ofB.size()) return false;
    for (std::size_t line = 0; line < ofA.size(); ++line)
        if (ofA[line].size() != ofB[line].size() ||
            AsDigitsWhereDigits(ZVWithUncheckedOf(ofA[line], ofB[line], line, ofA.size()), line, ofA.size()) !=
                AsDigitsWhereDigits(ofB[line], line, ofA.size()))
            return false;
    return true;
}

void RefusedZones::Add(std::vector<std::string> texts) {
    texts_.insert(texts_.end(), std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
}

bool RefusedZones::Hold(std::span<const std::string> texts) const {
    return !texts.empty() && std::ranges::all_of(texts, [&](const std::string& text) {
        return std::ranges::any_of(texts_,
                                   [&](const std::string& other) { return ReadAlikeWhereChecked(text, other); });
    });
}

}  // namespace NSZentrova
