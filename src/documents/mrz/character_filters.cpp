#include "documents/mrz/character_filters.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace NSZentrova {
namespace {

bool ZVIsOverlapping(const ZVTessCharacter& a, const ZVTessCharacter& b) {
    constexpr int kSharedColumns = 3;
    constexpr float kVeryCertain = 95;
    if (std::max(a.box.width, b.box.width) > 2 * std::min(a.box.width, b.box.width)) return false;
    if (std::min(a.confidence, b.confidence) > kVeryCertain) return false;
    return std::min(a.box.x + a.box.width - b.box.x, b.box.x + b.box.width - a.box.x) >= kSharedColumns;
}

float MiddleRow(const ZVTessCharacter& character) { return character.box.y + character.box.height / 2.f; }

void KeepUnless(const std::vector<bool>& dropped, std::vector<ZVTessCharacter>& characters) {
    std::vector<ZVTessCharacter> kept;
    for (std::size_t i = 0; i < characters.size(); ++i)
        if (!dropped[i]) kept.push_back(characters[i]);
    characters = std::move(kept);
}

// The lines of a card's zone, then those of a passport's or a visa's, as laid out in their fields.
bool IsUnchecked(std::size_t position, std::size_t line, std::size_t lines) {
    constexpr std::size_t kCardLines = 3;
    if (lines == kCardLines) {
        if (line == 0) return position < 5;
        if (line == 1) return position == 7 || (position >= 15 && position <= 17);
        return true;
    }
    return line == 0 || (position >= 10 && position <= 12) || position == 20;
}

// The issuing state's code and the nationality's, which the parser takes only where they name a state.
bool IsStateCode(std::size_t position, std::size_t line, std::size_t lines) {
    constexpr std::size_t kCardLines = 3;
    const bool issuer = line == 0 && position >= 2 && position <= 4;
    if (lines == kCardLines) return issuer || (line == 1 && position >= 15 && position <= 17);
    return issuer || (line == 1 && position >= 10 && position <= 12);
}

// Those fields hold letters, and the parser reads a digit there as the letter it looks like.
char AsLetter(char c) {
    constexpr std::string_view kDigits = "01258";
    constexpr std::string_view kLetters = "OIZSB";
    const std::size_t digit = kDigits.find(c);
    return digit == std::string_view::npos ? c : kLetters[digit];
}

}  // namespace

void ZVRemoveOverlappingCharacters(std::vector<ZVTessCharacter>& characters) {
    std::vector<bool> dropped(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i)
        for (std::size_t j = i + 1; j < characters.size() && !dropped[i]; ++j)
            if (!dropped[j] && ZVIsOverlapping(characters[i], characters[j]))
                dropped[characters[i].confidence >= characters[j].confidence ? j : i] = true;
    KeepUnless(dropped, characters);
}

void ZVRemoveOutOfLineCharacters(std::vector<ZVTessCharacter>& characters) {
    constexpr std::size_t kShortLine = 10;
    constexpr std::size_t kEnd = 3;
    constexpr float kTolerance = 0.3f;  // of a character's height
    constexpr float kCertain = 90;
    const std::size_t count = characters.size();
    if (count <= kShortLine) return;
    float heightSum = 0;
    for (std::size_t i = 1; i + 1 < count; ++i) heightSum += characters[i].box.height;
    const auto strays = [&](std::size_t i, std::size_t reference) {
        const float offset = std::abs(MiddleRow(characters[i]) - MiddleRow(characters[reference]));
        return offset > kTolerance * heightSum / (count - 2) && characters[i].confidence < kCertain;
    };
    std::vector<bool> dropped(count);
    for (std::size_t i = 0; i < kEnd; ++i) {
        dropped[i] = strays(i, kEnd);
        dropped[count - 1 - i] = strays(count - 1 - i, count - 1 - kEnd);
    }
    KeepUnless(dropped, characters);
}

void ZVRemoveMarksBeyondLine(std::vector<ZVTessCharacter>& characters, std::size_t lines) {
    constexpr float kSureOfPrint = 95;
    constexpr std::size_t kMostMarks = 2;
    constexpr std::array<std::size_t, 1> kOfThreeLines{30};
    constexpr std::array<std::size_t, 2> kOfTwoLines{36, 44};
    const auto unsure = [&](std::size_t first, std::size_t end) {
        return std::all_of(characters.begin() + first, characters.begin() + end,
                           [](const ZVTessCharacter& each) { return each.confidence < kSureOfPrint; });
    };
    for (const std::size_t length : lines == 3 ? std::span<const std::size_t>(kOfThreeLines) : kOfTwoLines) {
        if (characters.size() <= length || characters.size() > length + kMostMarks) continue;
        const std::size_t marks = characters.size() - length;
        std::optional<std::size_t> before;  // of the marks, those before the line
        for (std::size_t first = 0; first <= marks; ++first) {
            if (!unsure(0, first) || !unsure(characters.size() - (marks - first), characters.size())) continue;
            if (before) return;  // they may lie at either end
            before = first;
        }
        if (!before) return;
        characters.erase(characters.end() - (marks - *before), characters.end());
        characters.erase(characters.begin(), characters.begin() + *before);
        return;
    }
}

namespace {

// A visa's second line ends in optional data that no check digit covers, where a passport's and a card's are covered
// by the last. A line read alone cannot tell which it is, so a doubt there counts for every zone of two lines.
bool MayBeVisaOptionalData(std::size_t position, std::size_t line, std::size_t lines) {
    constexpr std::size_t kFirstOptional = 28;
    return lines == 2 && line == 1 && position >= kFirstOptional;
}

// Whether a character of a field without a check digit is one the line network was unsure of, unless `alike` says that
// its doubt makes no difference.
template <typename Alike>
bool HasDoubtIn(std::span<const ZVTessCharacter> characters, std::size_t line, std::size_t lines, Alike alike) {
    constexpr float kCertain = 94;
    for (std::size_t i = 0; i < characters.size(); ++i)
        if (characters[i].confidence < kCertain &&
            (IsUnchecked(i, line, lines) || MayBeVisaOptionalData(i, line, lines)) && !alike(characters[i], i))
            return true;
    return false;
}

constexpr std::string_view kRound = "O0";

bool IsRound(char c) { return c != 0 && kRound.find(c) != std::string_view::npos; }

}  // namespace

bool ZVHasUncheckedDoubt(std::span<const ZVTessCharacter> characters, std::size_t line, std::size_t lines) {
    // A state's code reads a 0 as the letter O, and is taken only where it is a state's, so a doubt only between the
    // two there makes no difference. In a name it may: print so small or soft that the line network doubts an O there
    // is often misread elsewhere in the names too, and sure of it.
    return HasDoubtIn(characters, line, lines, [&](const ZVTessCharacter& each, std::size_t position) {
        return IsRound(each.character) && IsRound(each.runnerUp) && each.runnerUp != each.character &&
               IsStateCode(position, line, lines);
    });
}

bool ZVHasUncheckedDoubtBeyondRound(std::span<const ZVTessCharacter> characters, std::size_t line, std::size_t lines) {
    return HasDoubtIn(characters, line, lines,
                      [](const ZVTessCharacter& each, std::size_t) { return IsRound(each.character); });
}

std::string ZVCloseLookAlikes(std::span<const ZVTessCharacter> characters, std::size_t line, std::size_t lines) {
    // The runner-up of a letter read right seldom comes so close; that of a misread letter most often does.
    constexpr float kCloseSecond = 70;
    std::string lookAlikes(characters.size(), ' ');
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const ZVTessCharacter& each = characters[i];
        const bool letter = (each.runnerUp >= 'A' && each.runnerUp <= 'Z') || each.runnerUp == '<';
        if (letter && each.runnerUpConfidence >= kCloseSecond && AsLetter(each.runnerUp) != AsLetter(each.character) &&
            IsUnchecked(i, line, lines))
            lookAlikes[i] = each.runnerUp;
    }
    return lookAlikes;
}

bool ZVHasLookAlikeInDoubt(std::string_view line, std::span<const std::string> lookAlikes,
                           std::span<const std::string> shapes) {
    constexpr std::size_t kFewestClose = 2;
    std::vector<std::size_t> close(line.size());
    std::size_t readings = 0;
    for (const std::string& each : lookAlikes) {
        if (each.size() != line.size()) continue;
        ++readings;
        for (std::size_t i = 0; i < each.size(); ++i) close[i] += each[i] != ' ';
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (close[i] < kFewestClose || 2 * close[i] < readings) continue;
        if (std::ranges::any_of(shapes, [&](const std::string& shape) {
                return shape.size() == line.size() && AsLetter(shape[i]) != AsLetter(line[i]);
            }))
            return true;
    }
    return false;
}

bool ZVDifferUnchecked(std::string_view a, std::string_view b, std::size_t line, std::size_t lines) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsLetter(a[i]) != AsLetter(b[i]) && IsUnchecked(i, line, lines)) return true;
    return false;
}

std::string ZVWithUncheckedOf(std::string_view a, std::string_view b, std::size_t line, std::size_t lines) {
    std::string taken(a);
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (IsUnchecked(i, line, lines)) taken[i] = b[i];
    return taken;
}

}  // namespace NSZentrova
