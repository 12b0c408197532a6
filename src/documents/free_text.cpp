#include "documents/free_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <regex>
#include <span>
#include <stdexcept>
#include <utility>

#include "foundation/geometry.h"
#include "foundation/vin.h"
#include "model/options.h"

namespace NSZentrova {
namespace {

using platform::OcrSymbol;

constexpr float kMinimumTextHeight = 0.02f;  // of the scan area

float CharactersIn(std::string_view utf8) {
    return std::ranges::count_if(utf8, [](char byte) { return (byte & 0xC0) != 0x80; });
}

bool Coincide(const ZVQuad& a, const ZVQuad& b, ZVPointInt pictureSize) {
    constexpr float kTolerance = 0.01f;
    return std::ranges::equal(a, b, [&](ZVPoint p, ZVPoint q) {
        return std::abs(p.x - q.x) < kTolerance * pictureSize.x && std::abs(p.y - q.y) < kTolerance * pictureSize.y;
    });
}

// For when the recognizer cannot place characters: takes them to be of one width.
ZVQuad ShareOfLine(const platform::TextObservation& line, ZVRange range) {
    const std::string_view text = line.text;
    const float from = CharactersIn(text.substr(0, range.start)) / CharactersIn(text);
    const float to = CharactersIn(text.substr(0, range.start + range.length)) / CharactersIn(text);
    const ZVQuad& whole = line.corners;
    return {Lerp(whole[0], whole[1], from), Lerp(whole[0], whole[1], to), Lerp(whole[3], whole[2], to),
            Lerp(whole[3], whole[2], from)};
}

constexpr std::size_t kVinLength = 17;
constexpr std::size_t kImportedVinLength = 18;  // with the I that marks an import

bool IsAlphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Where a window of a line may lie. A VIN that the line's word runs on beyond is one read with characters too many,
// and a window of it passes the check digit one time in eleven; but a word read again from a crop of the picture may
// begin with a piece of the print before it.
enum class Ends { kWholeWord, kWordEnd };

// The windows of a line as long as a VIN.
template <typename Visit>
void ForEachVinWindow(std::string_view text, Ends ends, Visit visit) {
    for (const std::size_t length : {kImportedVinLength, kVinLength}) {
        for (std::size_t start = 0; start + length <= text.size(); ++start) {
            const std::size_t end = start + length;
            const bool wordBefore = ends == Ends::kWholeWord && start > 0 && IsAlphanumeric(text[start - 1]);
            if (wordBefore || (end < text.size() && IsAlphanumeric(text[end]))) continue;
            if (!visit(start, length)) return;
        }
    }
}

// The window as the VIN test corrects it (an O read as 0 anywhere, an I, B or F at the serial number's digit end read
// as 1, 8 or 4); none where it fails.
std::optional<std::string> VinOf(std::string_view window) {
    const VIN vin(window, VIN::Mode::kCorrectOcr);
    return vin.isValid() ? std::optional(vin.getVin()) : std::nullopt;
}

// The first window of a line that the VIN test passes as it is given.
std::optional<ZVRange> FirstVin(std::string& line, std::string_view text, Ends ends) {
    std::optional<ZVRange> found;
    ForEachVinWindow(text, ends, [&](std::size_t start, std::size_t length) {
        const auto vin = VinOf(text.substr(start, length));
        if (!vin) return true;
        line.replace(start, length, *vin);
        found = ZVRange{start, length};
        return false;
    });
    return found;
}

// The line in capitals, with the Q that no VIN holds read as the 0 that it stands for, as O already is. An I before a
// serial number's last three characters may stand for a 1 or a J, which count the same in the check digit, so it stays
// a letter that no VIN passes with.
std::string WithoutLettersVinsLack(std::string_view line) {
    std::string text(line);
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == 'Q') c = '0';
    }
    return text;
}

std::optional<ZVRange> FindVin(std::string& line, Ends ends) {
    if (auto range = FirstVin(line, line, ends)) return range;
    // Only where the text as read holds no VIN, so that one that does is never second-guessed.
    const std::string lettersRead = WithoutLettersVinsLack(line);
    return FirstVin(line, lettersRead, ends);
}

}  // namespace

std::optional<ZVRange> findVINInText(std::string& line) { return FindVin(line, Ends::kWholeWord); }

std::optional<ZVRange> findRegexInText(std::string& line) {
    static const std::regex word(R"(\bena\w*)", std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_search(line, match, word)) return std::nullopt;
    return ZVRange{static_cast<std::size_t>(match.position(0)), static_cast<std::size_t>(match.length(0))};
}

std::optional<BaseResult> MatchObservation(const platform::TextObservation& line, TextMatcher matcher,
                                           ZVPointInt pictureSize) {
    std::string text = line.text;
    const auto range = matcher ? matcher(text) : ZVRange{0, text.size()};
    if (!range || range->start + range->length > text.size()) return std::nullopt;
    text = text.substr(range->start, range->length);
    const auto corners = line.CornersOf(range->start, range->length);
    if (!corners || !IsValidUtf8(AsBytes(text))) return std::nullopt;

    BaseResult result{.binaryData = {text.begin(), text.end()},
                      .textualData = text,
                      .location = Coincide(*corners, line.corners, pictureSize) ? ShareOfLine(line, *range) : *corners};
    result.SetType(BarcodeType::kOCRText);
    return result;
}

void OCRText::ZVOCRExceptionCheck() {
    if (options::enableOCRFunctionality != 1)
        throw std::runtime_error(
            "An error occurred: 'enable_ocr_functionality' custom option must be set to 1 in order to use OCRText "
            "decoder");
    if (!platform::PrepareTextRecognizer())
        throw std::runtime_error("OCR engine not available in this SDK version or on this device");
}

namespace {

// A VIN misread as a word of about its length, or run together with a label before it.
constexpr std::size_t kShortestVinWord = 15;
constexpr std::size_t kLongestVinWord = 24;
constexpr float kWordMargin = 0.6f;  // of the word's height, on every side

struct Word {
    std::size_t start = 0;  // in the line
    std::string text;
    ZVRectInt area;  // with room around it
};

// The words of a line about as long as a VIN, and pairs of shorter words of letters and digits that together are: a
// gap in blurred print may part a number, but one that holds other marks is more likely a date or a sum.
std::vector<Word> VinSizedWords(const platform::TextObservation& line, ZVPointInt pictureSize) {
    const std::string_view text = line.text;
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // start and end of each word
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) spans.emplace_back(start, end);
        start = end + 1;
    }
    const auto vinSized = [](std::size_t length) { return length >= kShortestVinWord && length <= kLongestVinWord; };
    std::vector<std::pair<std::size_t, std::size_t>> candidates;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto [start, end] = spans[i];
        if (vinSized(end - start)) candidates.emplace_back(start, end);
        if (i + 1 == spans.size()) continue;
        const auto [nextStart, nextEnd] = spans[i + 1];
        if (end - start < kShortestVinWord && nextEnd - nextStart < kShortestVinWord && vinSized(nextEnd - start) &&
            std::ranges::all_of(text.substr(start, nextEnd - start),
                                [](char c) { return c == ' ' || IsAlphanumeric(c); }))
            candidates.emplace_back(start, nextEnd);
    }
    std::vector<Word> words;
    for (const auto& [start, end] : candidates) {
        const auto corners = line.CornersOf(start, end - start);
        if (!corners) continue;
        const ZVRect box = ZVPointsToRectangle(*corners);
        const float margin = kWordMargin * Length(corners->Down());
        const int left = std::max(0, Truncate(box.x - margin));
        const int top = std::max(0, Truncate(box.y - margin));
        const int right = std::min(pictureSize.x, Round(box.x + box.width + margin));
        const int bottom = std::min(pictureSize.y, Round(box.y + box.height + margin));
        if (right > left && bottom > top)
            words.push_back(
                {start, std::string(text.substr(start, end - start)), {left, top, right - left, bottom - top}});
    }
    return words;
}

// Each character of the word first read is held to the VIN by KeepsTheCharactersOfVins.
std::optional<ZVRange> FindVinInWordReadAgain(std::string& line) { return FindVin(line, Ends::kWordEnd); }

bool InVins(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z' && c != 'I' && c != 'O' && c != 'Q'); }

// Whether a character that no VIN holds may be read again as `vin`. An I passes for the A, J and 1 of a VIN alike,
// which count the same in the check digit, so it may stand only for those it looks like.
bool MayStandFor(char read, char vin) { return read != 'I' || vin == '1' || vin == 'J'; }

// Whether a VIN read again is the word first read with only the characters that no VIN holds replaced or left out,
// and perhaps more of the word before or after it. Every character of a VIN that the first reading held stays as it
// was: a doubtful second reading that changes one of them passes the check digit by chance.
bool KeepsTheCharactersOfVins(std::string_view word, std::string_view vin) {
    // reached[j]: some start of the word read so far gives the first j characters of the VIN.
    std::vector<bool> reached(vin.size() + 1);
    reached[0] = true;
    for (const char read : word) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(read)));
        std::vector<bool> next(vin.size() + 1);
        next[0] = true;
        for (std::size_t j = 0; j <= vin.size(); ++j) {
            if (!reached[j]) continue;
            if (!InVins(c)) next[j] = true;  // left out
            if (j < vin.size() && (c == vin[j] || (!InVins(c) && MayStandFor(c, vin[j])))) next[j + 1] = true;
        }
        if (next[vin.size()]) return true;
        reached = std::move(next);
    }
    return reached[vin.size()];
}

// The line first read with each I of a word as the word read again gives it: the check digit counts a 1 and a J the
// same, so it does not choose between them, but the shape does. None where the word holds no I, or the reading again
// does not tell what one stands for.
std::optional<platform::TextObservation> WithItsIsReadAgain(const platform::TextObservation& line, const Word& word,
                                                            std::string_view again) {
    if (word.text.find_first_of("Ii") == std::string::npos) return std::nullopt;
    const auto standFor = CharactersForIs(word.text, again);
    if (!standFor) return std::nullopt;
    platform::TextObservation mended = line;
    std::size_t next = 0;
    for (std::size_t i = word.start; i < word.start + word.text.size(); ++i)
        if (mended.text[i] == 'I' || mended.text[i] == 'i') mended.text[i] = (*standFor)[next++];
    return mended;
}

// A reading that the recognizer set aside with at least this confidence (0 to 100) is one it nearly gave; below it,
// the others it lists are seldom more than noise.
constexpr float kCloseSecond = 30;
// In blurred or small print a 5 comes out as an S and a 1 as an L. The other way round, and between other letters and
// digits, the recognizer's second thought is no likelier to be right than its first, and a change that the check
// digit happens to pass would make a VIN of one that was read correctly.
constexpr std::array<std::pair<char, char>, 2> kDigitsReadAsLetters{{{'S', '5'}, {'L', '1'}}};

// A character of a line that the recognizer nearly read as one that a VIN may hold.
struct Doubt {
    std::size_t offset = 0;  // in the line's text
    char instead = 0;
};

bool Holds(ZVRange range, std::size_t offset) { return offset >= range.start && offset < range.start + range.length; }

// A character as the VIN test reads it: in capitals, with an O or a Q as 0.
char AsInVin(char c) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c == 'O' || c == 'Q' ? '0' : c;
}

// Whether a character read, in capitals, may have been the VIN character `instead` (or the O that the VIN test reads
// as 0): one that no VIN holds may have been any that it can stand for, one that a VIN holds only the digit that it
// often is.
bool MayHaveBeen(char read, char instead) {
    if (!InVins(instead) && instead != 'O') return false;
    if (!InVins(AsInVin(read))) return MayStandFor(read, instead);
    return std::ranges::find(kDigitsReadAsLetters, std::pair{read, instead}) != kDigitsReadAsLetters.end();
}

// What else the recognizer nearly read a one-byte character as, that a VIN may hold.
std::optional<char> CloseSecond(char read, std::span<const OcrSymbol::Reading> others) {
    const char inCapitals = static_cast<char>(std::toupper(static_cast<unsigned char>(read)));
    for (const auto& [text, confidence] : others) {
        if (confidence < kCloseSecond) break;
        if (text.size() == 1 && MayHaveBeen(inCapitals, text[0])) return text[0];
    }
    return std::nullopt;
}

// The one-byte characters of a line that the recognizer nearly read as another that a VIN may hold.
std::vector<Doubt> DoubtsOf(const platform::TextObservation& line) {
    std::vector<Doubt> doubts;
    const std::string_view text = line.text;
    for (std::size_t i = 0; i < line.characters.size(); ++i) {
        const std::size_t offset = line.characters[i].offset;
        std::size_t end = i + 1 < line.characters.size() ? line.characters[i + 1].offset : text.size();
        if (end > offset + 1 && text[end - 1] == ' ') --end;  // the space before the next word
        if (end != offset + 1) continue;
        if (const auto instead = CloseSecond(text[offset], line.characters[i].others))
            doubts.push_back({offset, *instead});
    }
    return doubts;
}

// A VIN that rests on more second thoughts than this is more guessed than read.
constexpr std::size_t kMostDoubts = 2;
// A VIN that second thoughts make may pass the check digit only because another of its characters is read wrong as
// well; so no other may be one that the recognizer weighed, even a little, against a different VIN character.
constexpr float kLingeringDoubt = 20;

// Whether the recognizer weighed a character against another VIN character. An I stands for a 1 or a J, which the
// check digit does not tell apart, and is left to it.
bool InTwoMinds(char read, std::span<const OcrSymbol::Reading> others) {
    for (const auto& [text, confidence] : others) {
        if (confidence < kLingeringDoubt) break;
        if (text.size() != 1) continue;
        const char other = AsInVin(text[0]);
        if (InVins(other) && other != AsInVin(read)) return true;
    }
    return false;
}

}  // namespace

std::optional<platform::TextObservation> WithSecondThoughts(const platform::TextObservation& line) {
    const std::vector<Doubt> doubts = DoubtsOf(line);
    if (doubts.empty()) return std::nullopt;
    platform::TextObservation changed = line;
    for (const Doubt& doubt : doubts) changed.text[doubt.offset] = doubt.instead;
    std::string text = changed.text;
    const auto range = findVINInText(text);
    if (!range) return std::nullopt;
    const auto isChanged = [&](std::size_t offset) {
        return std::ranges::any_of(doubts, [&](const Doubt& doubt) { return doubt.offset == offset; });
    };
    const auto changes = std::ranges::count_if(doubts, [&](const Doubt& doubt) { return Holds(*range, doubt.offset); });
    if (changes == 0 || changes > std::ptrdiff_t{kMostDoubts}) return std::nullopt;
    const bool othersSure = std::ranges::none_of(line.characters, [&](const auto& character) {
        return Holds(*range, character.offset) && !isChanged(character.offset) &&
               InTwoMinds(line.text[character.offset], character.others);
    });
    return othersSure ? std::optional(std::move(changed)) : std::nullopt;
}

bool HoldsLetterForDigit(const platform::TextObservation& line, TextMatcher matcher) {
    std::string text = line.text;
    const auto range = matcher(text);
    return range && std::ranges::any_of(DoubtsOf(line), [&](const Doubt& doubt) {
               return Holds(*range, doubt.offset) && InVins(AsInVin(line.text[doubt.offset]));
           });
}

std::optional<std::string> CharactersForIs(std::string_view word, std::string_view again) {
    std::string first;
    for (const char c : word)
        if (IsAlphanumeric(c)) first += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string second;
    for (const char c : again)
        if (c != ' ') second += c;
    const std::size_t rows = first.size() + 1;
    const std::size_t columns = second.size() + 1;
    const auto same = [&](std::size_t i, std::size_t j) {
        return first[i] == second[j] || (first[i] == 'I' && MayStandFor('I', second[j]));
    };
    // changes[i * columns + j]: the fewest changes that align the first i characters with the first j.
    std::vector<std::size_t> changes(rows * columns);
    for (std::size_t i = 0; i < rows; ++i) changes[i * columns] = i;
    for (std::size_t j = 0; j < columns; ++j) changes[j] = j;
    for (std::size_t i = 1; i < rows; ++i)
        for (std::size_t j = 1; j < columns; ++j)
            changes[i * columns + j] = std::min({changes[(i - 1) * columns + j - 1] + (same(i - 1, j - 1) ? 0 : 1),
                                                 changes[(i - 1) * columns + j] + 1, changes[i * columns + j - 1] + 1});
    std::string standFor;
    for (std::size_t i = rows - 1, j = columns - 1; i > 0;) {
        const std::size_t here = changes[i * columns + j];
        if (j > 0 && here == changes[(i - 1) * columns + j - 1] + (same(i - 1, j - 1) ? 0 : 1)) {
            if (first[i - 1] == 'I') {
                if (!same(i - 1, j - 1)) return std::nullopt;
                standFor.insert(standFor.begin(), second[j - 1]);
            }
            --i;
            --j;
        } else if (here == changes[(i - 1) * columns + j] + 1) {
            if (first[i - 1] == 'I') return std::nullopt;
            --i;
        } else {
            --j;
        }
    }
    return standFor;
}

namespace {

// Beside letters, Tesseract reads a 5 as an S so often that the check digit, which counts them differently, is often
// passed by chance; read alone, without letters around it to lean on, a 5 comes out as one. An S is read as a 5 only
// where readings at both of these heights of its ink agree, since a single reading is swayed by its neighbours' edges.
constexpr std::array<float, 2> kCharacterHeights{24, 32};  // pixels
constexpr float kCharacterMargin = 0.3f;                   // of the character's height, on every side

// What a reading of one character's crop, which may hold pieces of its neighbours, read it as: 5, S or neither.
char FiveOrS(const std::vector<platform::TextObservation>& lines) {
    const auto holds = [&](char c) {
        return std::ranges::any_of(lines, [&](const auto& line) { return line.text.find(c) != std::string::npos; });
    };
    if (holds('5') == holds('S')) return 0;
    return holds('5') ? '5' : 'S';
}

// What a character of the line, read alone at each of kCharacterHeights, is read as alike: 5, S or neither.
char ReadAlone(const platform::TextObservation& line, const platform::TextObservation::Character& character,
               const ZVImage& picture, Deadline deadline) {
    const ZVRect box = ZVPointsToRectangle(line.toPicture(character.box.Corners()));
    const float margin = kCharacterMargin * box.height;
    const int left = Truncate(box.x - margin), top = Truncate(box.y - margin);
    const ZVRectInt around{left, top, Round(box.x + box.width + margin) - left,
                           Round(box.y + box.height + margin) - top};
    const ZVImage alone = ZVGetCroppedImage(picture, around);
    if (alone.width == 0 || alone.height == 0) return 0;
    char agreed = 0;
    for (const float inkHeight : kCharacterHeights) {
        const char read = FiveOrS(platform::RecognizeText(alone, 0, platform::Characters::kOfVins,
                                                          platform::Certainty::kAny, deadline, inkHeight));
        if (read == 0 || (agreed != 0 && read != agreed)) return 0;
        agreed = read;
    }
    return agreed;
}

// The line with the S of each word of about a VIN's length read as 5 where that character read alone is one, and every
// other S of the word is one: where an S cannot be told, the word may hold more misreadings than its Ss, and a word
// changed is a new chance for those to pass the check digit.
platform::TextObservation WithFivesReadAlone(const platform::TextObservation& line, const ZVImage& picture,
                                             Deadline deadline) {
    platform::TextObservation mended = line;
    for (const Word& word : VinSizedWords(line, {picture.width, picture.height})) {
        std::vector<std::size_t> fives;
        bool told = true;
        for (const auto& character : line.characters) {
            if (character.offset < word.start || character.offset >= word.start + word.text.size() ||
                line.text[character.offset] != 'S')
                continue;
            const char read = ReadAlone(line, character, picture, deadline);
            if (read == '5') fives.push_back(character.offset);
            told = told && read != 0;
        }
        if (told)
            for (const std::size_t offset : fives) mended.text[offset] = '5';
    }
    return mended;
}

}  // namespace

std::vector<BaseResult> OCRText::DecodeOCRTextImage(const Config& config, const ZVImage& grey, ZVRectInt area,
                                                    Deadline deadline) {
    ZVOCRExceptionCheck();
    if (area.Empty()) return {};
    const TextMatcher matcher = config.enableVINRestrictions ? findVINInText : nullptr;
    const ZVImage picture = ZVGetCroppedImage(grey, area);
    const float minimumHeight = kMinimumTextHeight * area.height;
    // The results of the lines read in `part` of the picture, located in the frame.
    const auto matches = [&](const std::vector<platform::TextObservation>& lines, ZVRectInt part, TextMatcher pick) {
        std::vector<BaseResult> results;
        for (const auto& line : lines) {
            if (pick && HoldsLetterForDigit(line, pick)) continue;  // passed the check digit by chance
            auto result = MatchObservation(line, pick, {part.width, part.height});
            if (!result) continue;
            result->location = result->location + ToPoint({area.x + part.x, area.y + part.y});
            results.push_back(std::move(*result));
        }
        return results;
    };
    const ZVRectInt whole{0, 0, area.width, area.height};
    auto lines = platform::RecognizeText(picture, minimumHeight, platform::Characters::kAny, platform::Certainty::kSure,
                                         deadline);
    if (matcher)
        for (auto& line : lines) line = WithFivesReadAlone(line, picture, deadline);
    auto results = matches(lines, whole, matcher);
    if (!results.empty() || !matcher) return results;
    // Where no VIN was found, the words that may be one misread are read again alone, the recognizer choosing among
    // the characters that a VIN may hold: beside other words it is less sure of them.
    for (const auto& line : lines) {
        for (const Word& word : VinSizedWords(line, {area.width, area.height})) {
            const auto again =
                platform::RecognizeText(ZVGetCroppedImage(picture, word.area), minimumHeight,
                                        platform::Characters::kOfVins, platform::Certainty::kAny, deadline);
            const std::size_t found = results.size();
            for (BaseResult& result : matches(again, word.area, FindVinInWordReadAgain))
                if (KeepsTheCharactersOfVins(word.text, result.textualData)) results.push_back(std::move(result));
            // Nor may the second reading change a character of the first, but it may tell what the first read as an
            // I stands for.
            for (std::size_t i = 0; i < again.size() && results.size() == found; ++i)
                if (const auto mended = WithItsIsReadAgain(line, word, again[i].text))
                    std::ranges::move(matches({*mended}, whole, matcher), std::back_inserter(results));
        }
    }
    if (!results.empty()) return results;
    // Where no word read again gives one either, the recognizer may still have weighed the right character of a VIN
    // and set it aside.
    for (const auto& line : lines)
        if (const auto changed = WithSecondThoughts(line))
            std::ranges::move(matches({*changed}, whole, matcher), std::back_inserter(results));
    if (!results.empty()) return results;
    return matches(platform::RecognizeText(picture, minimumHeight, platform::Characters::kOfVins,
                                           platform::Certainty::kSure, deadline),
                   whole, matcher);
}

}  // namespace NSZentrova
