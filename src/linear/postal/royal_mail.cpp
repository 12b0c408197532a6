/*
 * Reads rows of 4-state bars as Royal Mail, KIX or Japan Post text. `Decode` picks one of two
 * readers by subtype: Royal Mail and KIX share the one that looks up four bars at a time in a 6 by
 * 6 table, while Japan Post turns three bars at a time into values, checks their sum and only then
 * spells the text. Each reader tests the number of bars before it indexes them, and one unknown
 * group rejects the whole row.
 */
#include "linear/postal/royal_mail.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>
#include <vector>

#include "linear/postal/measured_tables.h"

namespace NSZentrova::linear::RoyalMail {
namespace {

// A character's row says which of its four bars have ascenders, its column which have descenders.
constexpr std::string_view ZVRoyalMail_CHARS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The six ways to set two of four bits. A pattern's place here is its row or column number, so the
// order is tied to that of `ZVRoyalMail_CHARS`.
constexpr std::array<int, 6> kRowOrColumnBars{0b0011, 0b0101, 0b0110, 0b1001, 0b1010, 0b1100};
constexpr int kBarsPerCharacter = 4;
constexpr int kCheckModulus = 6;

// The index of the four bars from `first` in the character table, or -1.
int CharacterIndex(BarReading bars, size_t first) {
    // A full bar sets its bit in both numbers, a tracker in neither. Two ascenders followed by two
    // descenders give 0b1100 and 0b0011, so row 5, column 0, index 30, the letter U.
    int ascenders = 0;
    int descenders = 0;
    for (const ZVPostalBarType bar : bars.subspan(first, kBarsPerCharacter)) {
        ascenders = ascenders << 1 | (bar == ZVPostalBarTypeAscender || bar == ZVPostalBarTypeFull);
        descenders = descenders << 1 | (bar == ZVPostalBarTypeDescender || bar == ZVPostalBarTypeFull);
    }
    const auto row = std::ranges::find(kRowOrColumnBars, ascenders);
    const auto column = std::ranges::find(kRowOrColumnBars, descenders);
    if (row == kRowOrColumnBars.end() || column == kRowOrColumnBars.end()) return -1;
    return static_cast<int>(row - kRowOrColumnBars.begin()) * 6 + static_cast<int>(column - kRowOrColumnBars.begin());
}

int MinimumCharacters(const Config& config, DecoderType type, int fewest) {
    // The configured length can raise the code's own minimum but not lower it.
    return std::max(config[type].minimumLength, fewest);
}

std::optional<std::string> ReadRoyalMail(BarReading bars, const Config& config, bool kix) {
    const int minimum =
        kix ? MinimumCharacters(config, DecoderType::kKIX, 6) : MinimumCharacters(config, DecoderType::kRoyalMail, 4);
    const auto count = static_cast<int>(bars.size());
    // For Royal Mail the 6 are the two frame bars and the four of the check character, so 4
    // characters need at least 22 bars.
    if (count < kBarsPerCharacter * minimum + 6 || count % kBarsPerCharacter != (kix ? 0 : 2)) return std::nullopt;
    // The frame also settles which way up the symbol is: turned half round, it would end in a
    // descender, not a full bar.
    if (!kix && (bars.front() != ZVPostalBarTypeAscender || bars.back() != ZVPostalBarTypeFull)) return std::nullopt;

    // The check character's row and column are the sums of those of the data, counted from 1, less one.
    std::string text;
    // Starting at 5 is the same as starting at -1 modulo 6. Four characters 0 bring each sum to 9,
    // so the check is row 3, column 3, the letter L.
    int rowSum = kCheckModulus - 1;
    int columnSum = kCheckModulus - 1;
    const int first = kix ? 0 : 1;
    const int end = kix ? count : count - 1;
    for (int group = first; group < end; group += kBarsPerCharacter) {
        const int index = CharacterIndex(bars, group);
        if (index < 0) return std::nullopt;
        // The last four bars before the closing frame bar are the check character, which is
        // compared but not added to the text.
        if (!kix && group == count - 5) {
            if ((rowSum % kCheckModulus) * 6 + columnSum % kCheckModulus != index) return std::nullopt;
            continue;
        }
        text += ZVRoyalMail_CHARS[index];
        rowSum += (index / 6 + 1) % kCheckModulus;
        columnSum += (index % 6 + 1) % kCheckModulus;
    }
    return text;
}

// Japan Post values: digits, 10 the hyphen, 11 to 18 the control codes CC1 to CC8.
constexpr int kHyphen = 10;
constexpr int kFirstLetterCode = 11;  // CC1, CC2 and CC3 followed by a digit stand for A to J, K to T and U to Z
constexpr int kLastLetterCode = 13;
constexpr int kJapanModulus = 19;
constexpr int kJapanBarsPerCharacter = 3;

int JapanValue(BarReading bars, size_t first) {
    constexpr std::string_view kStates = "TADF?";  // in the order of the bar types
    for (size_t value = 0; value < kJapanPostPatterns.size(); ++value) {
        const std::string_view pattern = kJapanPostPatterns[value];
        // A pattern's place in the table is the value that the check sum and the spelling use.
        if (std::ranges::equal(bars.subspan(first, kJapanBarsPerCharacter), pattern, {},
                               [&](ZVPostalBarType bar) { return kStates[bar]; }))
            return static_cast<int>(value);
    }
    return -1;
}

std::optional<std::string> SpellJapanPost(std::span<const int> values) {
    constexpr std::array kFirstLetters{'A', 'K', 'U'};
    std::string text;
    for (size_t k = 0; k < values.size(); ++k) {
        // Values 14 to 18 add nothing to the text, nor does a letter code that comes last with no
        // value after it.
        const int value = values[k];
        if (value < kHyphen) {
            text += static_cast<char>('0' + value);
        } else if (value == kHyphen) {
            text += '-';
        } else if (value <= kLastLetterCode && k + 1 < values.size()) {
            // A control code takes a digit; anything else after it would spell no letter of the alphabet.
            const int letter = kFirstLetters[value - kFirstLetterCode] + values[++k];
            // `k` already points at the value after the code. 11 and 3 spell D; 13 takes only 0 to
            // 5, since 6 would go past Z.
            if (values[k] >= kHyphen || letter > 'Z') return std::nullopt;
            text += static_cast<char>(letter);
        }
    }
    return text;
}

std::optional<std::string> ReadJapanPost(BarReading bars) {
    constexpr int kMinBars = 31;
    const auto count = static_cast<int>(bars.size());
    // Two frame bars at each end and three bars a character leave a remainder of 1. The shortest
    // row, 31 bars, holds 9 characters, the last of them the check.
    if (count < kMinBars || count % kJapanBarsPerCharacter != 1) return std::nullopt;
    // Turned half round, the descenders beside the full bars would be ascenders, so only the
    // upright reading passes.
    if (bars[0] != ZVPostalBarTypeFull || bars[1] != ZVPostalBarTypeDescender ||
        bars[count - 2] != ZVPostalBarTypeDescender || bars[count - 1] != ZVPostalBarTypeFull)
        return std::nullopt;
    std::vector<int> values;
    int check = 0;
    for (int group = 2; group < count - 2; group += kJapanBarsPerCharacter) {
        const int value = JapanValue(bars, group);
        if (value < 0) return std::nullopt;
        // The check character takes the three bars just before the closing pair and is kept out of
        // the values to be spelled.
        if (group == count - 5)
            check = value;
        else
            values.push_back(value);
    }
    // The sum runs over the raw values, where a letter counts as two, so it has to come before the
    // spelling. Values that add up to 25 need the check 13, making 38.
    if ((std::accumulate(values.begin(), values.end(), 0) + check) % kJapanModulus != 0) return std::nullopt;
    return SpellJapanPost(values);
}

}  // namespace

DecodedSymbol Decode(BarReading bars, const Config& config, RMSubtype subtype) {
    const auto text = subtype == RMSubtype::kJapanesePost ? ReadJapanPost(bars)
                                                          : ReadRoyalMail(bars, config, subtype == RMSubtype::kKIX);
    if (!text) return std::nullopt;
    constexpr std::array kTypes{BarcodeType::kRoyalMail, BarcodeType::kKIX, BarcodeType::kJapanesePost};
    constexpr std::array<std::string_view, 3> kNames{"Royal Mail", "PostNL KIX", "Japanese Post"};
    // The subtype's number indexes both arrays, so they must stay in the order of `RMSubtype`.
    const auto index = static_cast<size_t>(subtype);
    return ZVOnedDetectorResult{.barcodeType = kTypes[index], .name = kNames[index], .bytes = *text, .text = *text};
}

}  // namespace NSZentrova::linear::RoyalMail
