/*
 * Decodes a row of four-state bars into a format code, a delivery point identifier and an optional
 * customer field. The length and the frame bars are checked first, then the bars become values
 * from 0 to 3 and Reed-Solomon decoding corrects them in place. All digits and characters are read
 * from those corrected values, so the correction has to come before any of them. A wrong length or
 * frame, a failed correction or a disallowed format yields nothing, whereas an unreadable customer
 * field is merely left out of the text.
 */
#include "linear/postal/australian_post.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "ecc/reed_solomon.h"
#include "linear/postal/measured_tables.h"

namespace NSZentrova::linear::AustralianPost {
namespace {

// A character's place here is its index in kAustralianCharacterPatterns, so the two must keep the
// same order.
constexpr std::string_view kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 #";
// Without the four frame bars these leave 33, 48 and 63 bars, which divide evenly into 11, 16 and
// 21 symbols.
constexpr std::array kBarCounts{37, 52, 67};
constexpr int kFrameBars = 2;    // at each end: an ascender and a tracker
// Two frame bars, four for the two digits of the format and sixteen for the eight digits of the
// identifier.
constexpr int kHeaderBars = 22;  // frame, format control code and delivery point identifier
constexpr int kParityBars = 12;  // four symbols of three bars
constexpr int kMinCustomerBars = 16;
constexpr int kParitySymbols = 4;
constexpr int kFiller = 10;  // the digit of the pair of trackers that fills the customer field
constexpr int kNoDigit = -1;

// A bar's value in the code's tables.
constexpr int ValueOf(ZVPostalBarType bar) {
    switch (bar) {
        case ZVPostalBarTypeFull: return 0;
        case ZVPostalBarTypeAscender: return 1;
        case ZVPostalBarTypeDescender: return 2;
        // Any type other than the three above counts as a tracker.
        default: return 3;
    }
}
constexpr int ValueOf(char state) {
    return ValueOf(state == 'F'   ? ZVPostalBarTypeFull
                   : state == 'A' ? ZVPostalBarTypeAscender
                   : state == 'D' ? ZVPostalBarTypeDescender
                                  : ZVPostalBarTypeTracker);
}

// A digit is two bars: its value divided by three and its remainder, 9 being two trackers over a full bar.
int GetDigit(std::span<const int> values, int index) {
    const int first = values[index];
    const int second = values[index + 1];
    // Bars 2 and 1 give 7, 3 and 0 give 9, and 1 and 3 are no digit. Two trackers must be caught
    // first, because the next line would call them no digit.
    if (first == 3 && second == 3) return kFiller;
    if (first == 3) return second == 0 ? 9 : kNoDigit;
    return second < 3 ? 3 * first + second : kNoDigit;
}

int CharacterIndex(std::span<const int> values, int index) {
    for (size_t k = 0; k < kAustralianCharacterPatterns.size(); ++k) {
        const std::string_view pattern = kAustralianCharacterPatterns[k];
        // Three bars must remain from `index` on; the callers' loop bounds see to that.
        if (std::ranges::equal(values.subspan(index, 3), pattern, {}, {}, [](char c) { return ValueOf(c); }))
            return static_cast<int>(k);
    }
    return -1;
}

// The symbols are the bars between the frames, three to a symbol, the last four of them parity. Corrects the data
// symbols in place.
bool Correct(std::vector<int>& values) {
    std::vector<int> symbols;
    // The subtraction is unsigned, so there must be at least two values; Decode has already
    // limited the count to 37, 52 or 67.
    for (size_t k = kFrameBars; k + 3 <= values.size() - kFrameBars; k += 3)
        symbols.push_back(values[k] << 4 | values[k + 1] << 2 | values[k + 2]);
    const auto decoded = ReedSolomonZV(GaloisField::AUSTRALIAN_POST_FIELD_64).decode(symbols, kParitySymbols);
    if (!decoded) return false;
    for (size_t s = 0; s < decoded->message.size(); ++s) {
        const int symbol = decoded->message[s];
        values[kFrameBars + 3 * s] = symbol >> 4;
        values[kFrameBars + 3 * s + 1] = symbol >> 2 & 3;
        values[kFrameBars + 3 * s + 2] = symbol & 3;
    }
    return true;
}

bool IsFormatAllowed(int format, int bars) {
    constexpr int kStandard = 11;
    constexpr int kCustomer2 = 59;
    constexpr int kCustomer3 = 62;
    // Format 0 goes with any length, while the others are tied to one: 59 is refused unless there
    // are 52 bars.
    return format == 0 || (format == kStandard && bars == 37) || (format == kCustomer2 && bars == 52) ||
           (format == kCustomer3 && bars == 67);
}

std::string AlphanumericField(std::span<const int> values, int bars) {
    std::string text;
    for (int k = 0; k + 3 <= bars; k += 3) {
        const int index = CharacterIndex(values, kHeaderBars + k);
        // One unknown group of three voids the whole field. Bars left over at the end are ignored:
        // 16 bars hold five characters and one spare bar.
        if (index < 0) return {};
        text += kCharacters[index];
    }
    return text;
}

// Digits fill the field from its start, and trackers the rest of it. Alphanumeric data often begins with bars that
// read as digits, but not with trackers after them.
std::string NumericField(std::span<const int> values, int bars) {
    constexpr int kTracker = 3;
    std::string text;
    for (int k = 0; k + 2 <= bars; k += 2) {
        const int digit = GetDigit(values, kHeaderBars + k);
        if (digit == kFiller) {
            // The rest includes the odd bar at the end of the field, which the pairs themselves
            // never reach. With a filler at the very start the result is empty, just as for a
            // field that is not numeric.
            const auto rest = values.subspan(kHeaderBars + k, bars - k);
            return std::ranges::all_of(rest, [](int value) { return value == kTracker; }) ? text : std::string();
        }
        if (digit == kNoDigit) return {};
        text += static_cast<char>('0' + digit);
    }
    return text;
}

}  // namespace

DecodedSymbol Decode(BarReading bars) {
    const auto count = static_cast<int>(bars.size());
    if (std::ranges::find(kBarCounts, count) == kBarCounts.end()) return std::nullopt;
    for (const int frame : {0, count - kFrameBars})
        if (bars[frame] != ZVPostalBarTypeAscender || bars[frame + 1] != ZVPostalBarTypeTracker) return std::nullopt;

    std::vector<int> values(count);
    std::ranges::transform(bars, values.begin(), [](ZVPostalBarType bar) { return ValueOf(bar); });
    if (!Correct(values)) return std::nullopt;
    const int high = GetDigit(values, 2);
    const int low = GetDigit(values, 4);
    // The filler has the value 10 and a bad pair -1, so both bounds are needed to keep them out of
    // the format code.
    if (high < 0 || high > 9 || low < 0 || low > 9 || !IsFormatAllowed(10 * high + low, count)) return std::nullopt;

    std::string text{static_cast<char>('0' + high), static_cast<char>('0' + low)};
    for (int pair = 6; pair < kHeaderBars; pair += 2) {
        const int digit = GetDigit(values, pair);
        // A bad pair here does not stop decoding: it is shown as '/' and a filler as ':', the
        // characters on either side of '0' to '9' in ASCII.
        text += digit == kFiller ? ':' : digit == kNoDigit ? '/' : static_cast<char>('0' + digit);
    }
    // 37 bars leave 1 here, 52 leave 16 and 67 leave 31, so the shortest length has no customer
    // field to read.
    const int customerBars = count - kHeaderBars - kParityBars - kFrameBars;
    std::string numeric;
    std::string alphanumeric;
    if (customerBars >= kMinCustomerBars) {
        // The same bars may read both ways. The numeric reading then goes into the text, and the
        // other is kept under customer_info_alpha.
        alphanumeric = AlphanumericField(values, customerBars);
        numeric = NumericField(values, customerBars);
    }
    // Has to be taken before the customer data is appended, while the text holds only the format
    // code and the identifier.
    const std::string dpid = text.substr(2);
    text += numeric.empty() ? alphanumeric : numeric;

    ZVOnedDetectorResult result{
        .barcodeType = BarcodeType::kAustralianPost, .name = "Australian Post", .bytes = text, .text = text};
    result.extras.emplace("fcc", text.substr(0, 2));
    result.extras.emplace("dpid", dpid.substr(0, 8));
    if (!numeric.empty()) {
        result.extras.emplace("customer_info", numeric);
        if (!alphanumeric.empty()) result.extras.emplace("customer_info_alpha", alphanumeric);
    } else if (!alphanumeric.empty()) {
        result.extras.emplace("customer_info", alphanumeric);
    }
    if (customerBars >= kMinCustomerBars) {
        // The corrected bar values as digits from 0 to 3, including the spare last bar. They are
        // given even when neither reading succeeded.
        std::string raw;
        for (int k = 0; k < customerBars; ++k) raw += static_cast<char>('0' + values[kHeaderBars + k]);
        result.extras.emplace("customer_info_raw", raw);
    }
    return result;
}

}  // namespace NSZentrova::linear::AustralianPost
