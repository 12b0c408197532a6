#include "linear/upc_ean/upc_ean.h"

#include <algorithm>
#include <array>

#include "linear/characters.h"
#include "linear/gtin.h"
#include "linear/upc_ean/symbol_match.h"
#include "linear/upc_ean/tables.h"
#include "model/options.h"

namespace NSZentrova::linear {
namespace {

using enum BarcodeType;

constexpr OnedParams kParams{.charElements = 4,
                             .startElements = 3,
                             .stopElements = 3,
                             .charsAfterStart = 3,
                             .startRunsNeeded = 3,
                             .quietZone = 1,
                             .addOnAfterStop = true,
                             .addOnGapChars = 1,
                             .useShouldCancel = true,
                             .measureBarsAngle = false};

// Positions of guards within a symbol.
constexpr int kEan8Centre = 5;
constexpr int kEan13Centre = 7;  // also the end of a UPC-E
constexpr int kEan8End = 10;
constexpr int kEan13End = 14;
constexpr size_t kMaxCharacters = 25;

// A layout spells a symbol with a letter for each character: a digit's number set, or one of these for a guard.
constexpr std::string_view kGuardLetters = "|:]<.";  // by UpcEanSymbolType

char LetterOf(int value) {
    if (value >= kFirstGuard) return kGuardLetters[value - kFirstGuard];
    return value >= kSetB ? 'B' : 'A';
}

struct Layout {
    constexpr Layout() = default;
    constexpr Layout(BarcodeType barcodeType, std::string_view leftSets, std::string_view rest, int digit = 0)
        : type(barcodeType), impliedDigit(static_cast<char>('0' + digit)) {
        letters[size++] = '|';
        for (const char set : leftSets) letters[size++] = type == kUpcE1 ? static_cast<char>('A' + 'B' - set) : set;
        for (const char letter : rest) letters[size++] = letter;
    }

    // Whether the values and the layout agree as far as both go.
    bool Allows(std::span<const int> values) const {
        const size_t common = std::min(size, values.size());
        return std::ranges::equal(std::span(letters).first(common), values.first(common), {}, {}, LetterOf);
    }

    // The same symbol read from its end guard back to its start: each digit then reads in the other number set.
    constexpr Layout Reversed() const {
        Layout reversed = *this;
        reversed.isReversed = true;
        for (size_t i = 0; i < size; ++i) {
            const char letter = letters[size - 1 - i];
            reversed.letters[i] = letter == 'A' ? 'B' : letter == 'B' ? 'A' : letter;
        }
        return reversed;
    }

    BarcodeType type{};
    char impliedDigit = '0';
    std::array<char, kEan13End + 1> letters{};
    size_t size = 0;
    bool isReversed = false;
};

// An EAN-13 that begins with 0 is a UPC-A. Each symbol may also be read from its end.
constexpr auto kLayouts = [] {
    std::array<Layout, 52> layouts{Layout(kEan8, "AAAA", ":AAAA|")};
    for (int digit = 0; digit < 10; ++digit) {
        layouts[1 + digit] = {digit == 0 ? kUpcA : kEan13, EanCharacterSets[digit], ":AAAAAA|", digit};
        layouts[11 + digit] = {kUpcE, UpcESets[digit], "]", digit};
        layouts[21 + digit] = {kUpcE1, UpcESets[digit], "]", digit};
    }
    layouts[31] = layouts[0].Reversed();
    for (int digit = 0; digit < 10; ++digit) layouts[32 + digit] = layouts[1 + digit].Reversed();
    // A UPC-E read from its end begins with its end guard and ends with its start guard. Number system 1 is not read
    // so: the left half of an EAN-13 read backwards from its centre has the number sets of one.
    for (int digit = 0; digit < 10; ++digit) layouts[42 + digit] = layouts[11 + digit].Reversed();
    return layouts;
}();

std::string_view NameOf(BarcodeType type) {
    constexpr std::array<std::string_view, 5> kNames{"UPC-A", "UPC-E", "UPC-E1", "EAN-13", "EAN-8"};
    return kNames[static_cast<int>(type) - static_cast<int>(kUpcA)];
}

std::string PrintedDigits(std::span<const int> values) {
    std::string digits;
    for (const int value : values)
        if (value < kFirstGuard) digits += kDigits[value % kSetB];
    return digits;
}

std::string AllDigits(const Layout& layout, std::span<const int> values) {
    std::string digits = PrintedDigits(values.first(layout.size));
    if (layout.type == kEan13) return layout.impliedDigit + digits;
    if (layout.type == kUpcE || layout.type == kUpcE1)
        return (layout.type == kUpcE ? '0' : '1') + digits + layout.impliedDigit;
    return digits;
}

float QuietZoneSize(const SymbolCandidate& candidate, size_t character) {
    return std::max(candidate.Block(character).quietZoneBefore, candidate.Block(character).quietZoneAfter);
}

// A short symbol looks like a part of a longer one, so it must be seen to stand alone.
bool HasQuietZones(const Layout& layout, const SymbolCandidate& candidate) {
    if (layout.type == kEan13 || layout.type == kUpcA) return true;
    const float modules = layout.type == kEan8 ? 2 : 3;
    return QuietZoneSize(candidate, 0) >= modules && QuietZoneSize(candidate, layout.size - 1) >= modules;
}

// The digits of the characters from `first` on: empty when there are none, and none when they are no add-on.
std::optional<std::string> ReadAddOn(const SymbolCandidate& candidate, size_t first) {
    constexpr float kTwoDigitQuietZone = 2;
    constexpr std::array<std::string_view, 4> kTwoDigitSets{"AA", "AB", "BA", "BB"};
    const auto values = std::span(candidate.values).subspan(first);
    std::string digits = PrintedDigits(values);
    if (values.size() != 2 * digits.size()) return std::nullopt;
    std::string sets;
    for (size_t i = 1; i < values.size(); i += 2) sets += LetterOf(values[i]);

    const bool valid = digits.empty() ||
                       (digits.size() == 5 && sets == Addon5Sets[3 * AlternatingSum(digits, 1) % 10]) ||
                       (digits.size() == 2 && sets == kTwoDigitSets[std::stoi(digits) % 4] &&
                        QuietZoneSize(candidate, candidate.values.size() - 1) >= kTwoDigitQuietZone);
    if (!valid) return std::nullopt;
    return digits;
}

// The pattern that a character of this kind has, if a symbol can have one at that position.
std::optional<UpcEanSymbolType> PatternOf(ZVCharacterType kind, int position) {
    const auto at = [position](std::initializer_list<int> positions, UpcEanSymbolType type) {
        return std::ranges::count(positions, position) > 0 ? std::optional(type) : std::nullopt;
    };
    switch (kind) {
        case ZVCharacterTypeData: return UpcEanDigit;
        // A UPC-E read from its end ends where an EAN-13 has its centre.
        case ZVCharacterTypeStop: return at({kEan13Centre, kEan8End, kEan13End}, UpcEanGuard);
        case ZVCharacterTypeCentreGuard: return at({kEan8Centre, kEan13Centre}, UpcEanCentreGuard);
        case ZVCharacterTypeUpcEEnd: return at({kEan13Centre}, UpcEanUpceEndGuard);
        case ZVCharacterTypeAddOnStart: return at({kEan13Centre + 1, kEan8End + 1, kEan13End + 1}, UpcEanAddOnStart);
        case ZVCharacterTypeAddOnSeparator: return UpcEanAddOnSeparator;
        default: return std::nullopt;
    }
}

ZVOnedCharResult ToResult(const UpcEanSymbolMatch& match, RunCursor runs, ZVCharacterType kind, int position) {
    ZVOnedCharResult result = runs.Match(match.value, kind, position, match.elementCount);
    result.error = match.error;
    result.quietZoneBefore = runs[-1] / match.moduleWidth;
    result.quietZoneAfter = runs[match.elementCount] / match.moduleWidth;
    result.quietZoneOk = result.quietZoneAfter > kParams.quietZone;
    return result;
}

// Whether a start may begin at the runs: a guard, and a digit of about its scale after it. A cheap test that every
// start passes and most runs fail; the slack is for rounding.
bool MayStart(RunCursor runs) {
    constexpr float kMostDeviation = kMaxModuleDeviation + 0.01f;
    constexpr float kGuardModules = 3;
    constexpr float kDigitModules = 7;
    if (!MayBeGuard(runs)) return false;
    // A UPC-E read from its end begins with two guards' runs.
    for (const int guardRuns : {kParams.startElements, 2 * kParams.startElements}) {
        if (!runs.Has(guardRuns + kParams.charElements)) return false;
        if (guardRuns > kParams.startElements && !MayBeGuard(runs + kParams.startElements)) return false;
        const float guard = runs.Sum(kParams.startElements) * kDigitModules;
        const float digit = (runs + guardRuns).Sum(kParams.charElements) * kGuardModules;
        if (digit <= kMostDeviation * guard && guard <= kMostDeviation * digit) return true;
    }
    return false;
}

// Whether an add-on may stand behind the start of a reading that began at the symbol's end: beyond the guard's outer
// bar, a gap no wider than an add-on's and then narrow bars and spaces, on one of a few lines across the guard. Any
// such print counts, read or not, as the add-on's digits may not read where the symbol's do; the lines are sampled
// as finely as the decoding speeds sample, as an add-on's bars are thin.
bool MayHaveAddOnBehind(const ScanContext& context, const ZVCharacterBlock& start, float guardBeyond) {
    constexpr int kRows = 3;
    constexpr float kStep = 0.5f;       // pixels
    constexpr float kWidestGap = 14;    // modules: an add-on's twelve, and blur
    constexpr float kWidestRun = 4.5f;  // modules: of an add-on's bars and spaces
    constexpr int kRunsOfAddOn = 5;     // its guard and the first runs of its first digit
    constexpr float kReach = kWidestGap + kRunsOfAddOn * kWidestRun;
    constexpr int kThresholdStep = 16;
    const float module = start.first.Width() / static_cast<float>(kParams.startElements);
    ScanLine line;
    for (int row = 0; row < kRows; ++row) {
        const CharacterSpan span = start.Row((static_cast<float>(row) + 0.5f) / kRows);
        const ZVPoint outward = Normalized(span.start - span.end);
        const ZVPoint outer = span.start + outward * (guardBeyond * module);
        // From inside the guard's outer bar: run 0 is what is left of it, and run 1 the gap.
        if (!context.Sample(line, outer - outward * (module / 2), outer + outward * (kReach * module), context.sharpen,
                            kStep))
            continue;
        const float samplesPerModule = module / kStep;
        for (const int k : {0, -1, 1}) {
            const auto threshold = static_cast<float>(start.bestThreshold + k * kThresholdStep);
            if (line.GetElementsByThreshold(threshold, 0, context.dilation) < 2 + kRunsOfAddOn + 1) continue;
            const RunCursor runs(line.elements(), 1, 1);
            if (runs[0] > kWidestGap * samplesPerModule) continue;
            bool narrow = true;
            for (int run = 1; run <= kRunsOfAddOn; ++run) narrow = narrow && runs[run] <= kWidestRun * samplesPerModule;
            if (narrow) return true;
        }
    }
    return false;
}

// Read from its end, a symbol has its add-on, if any, behind the start of the reading, so the reading stands only where
// none is there. Turned round, with each digit in the other number set, it is the symbol read from its start. A UPC-E's
// start block is the inner half of its end guard, and the outer half lies as far again beyond it.
DecodedSymbol DecodeReversed(const Layout& layout, const SymbolCandidate& candidate, const ScanContext& context) {
    const bool isUpcE = layout.type == kUpcE;
    const ZVCharacterBlock& start = candidate.Block(0);
    if (candidate.values.size() != layout.size ||
        MayHaveAddOnBehind(context, start, isUpcE ? static_cast<float>(kParams.startElements) : 0))
        return std::nullopt;
    std::vector<int> values(candidate.values.rbegin(), candidate.values.rend());
    for (int& value : values)
        if (value < kFirstGuard) value = value >= kSetB ? value - kSetB : value + kSetB;
    DecodedSymbol symbol = UpcEan::FromDigits(layout.type, AllDigits(layout, values), context.config);
    if (!symbol) return std::nullopt;
    symbol->readFromEnd = true;
    if (isUpcE) {
        const ZVCharacterBlock& stop = candidate.Block(layout.size - 1);
        const auto outer = [](const CharacterSpan& side) { return side.start + (side.start - side.end); };
        symbol->location = ZVQuad{outer(start.first), stop.first.end, stop.last.end, outer(start.last)};
    }
    return symbol;
}

// A UPC-E read from its end: its end guard, a quiet zone beyond it that no digit's space is as wide as, and digits.
// Its start is the guard's inner three runs, which have the width of the other starts, and the value of the end guard.
Match CheckUpcEEndStart(RunCursor runs, const MatchQuery& query) {
    constexpr float kQuietZone = 5;  // modules: a digit's widest space is four
    constexpr int kGuardRuns = 6;
    const auto guard = CheckSymbol(UpcEanUpceEndGuard, runs);
    if (!guard) return std::nullopt;
    const float quietZone = runs.Has(-1) ? runs[-1] / guard->moduleWidth : 0;
    if (!query.assumeQuietZone && quietZone < kQuietZone) return std::nullopt;
    const RunCursor inner = runs + kParams.startElements;
    auto innerHalf = CheckSymbol(UpcEanGuard, inner);
    if (!innerHalf) return std::nullopt;
    int firstDigit = kNoValue;
    float moduleWidth = guard->moduleWidth;
    for (int k = 0; k < kParams.charsAfterStart; ++k) {
        const auto digit = CheckSymbol(UpcEanDigit, runs + kGuardRuns + k * kParams.charElements, moduleWidth);
        if (!digit) return std::nullopt;
        if (k == 0) firstDigit = digit->value;
        moduleWidth = digit->moduleWidth;
    }
    innerHalf->value = kFirstGuard + UpcEanUpceEndGuard;
    ZVOnedCharResult start = ToResult(*innerHalf, inner, ZVCharacterTypeStart, 0);
    start.neighbourValue = firstDigit;
    start.span.outerStart = runs.Edge(0);
    start.span.outerEnd = runs.Edge(kGuardRuns + kParams.charsAfterStart * kParams.charElements);
    start.quietZoneBefore = quietZone;
    start.quietZoneAfter = 0;
    return start;
}

}  // namespace

UpcEan::UpcEan(const ScanContext& context) : OnedBase(context, kParams) {}

void UpcEan::CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const {
    CheckStartsWhere(line, cache, [](RunCursor runs) { return MayStart(runs); });
}

Match UpcEan::CheckStart(RunCursor runs, const MatchQuery& query) const {
    // Where the start is the inner half of a UPC-E's end guard, the outer half is before it.
    if (runs.Has(-kParams.startElements))
        if (Match reversed = CheckUpcEEndStart(runs - kParams.startElements, query)) return reversed;
    if (!query.assumeQuietZone && runs[-1] < kParams.quietZone * runs[0]) return std::nullopt;
    const auto guard = CheckSymbol(UpcEanGuard, runs);
    if (!guard) return std::nullopt;

    int firstDigit = kNoValue;
    float moduleWidth = guard->moduleWidth;
    for (int k = 0; k < kParams.charsAfterStart; ++k) {
        const auto digit =
            CheckSymbol(UpcEanDigit, runs + kParams.startElements + k * kParams.charElements, moduleWidth);
        if (!digit) return CheckUpcEEndStart(runs, query);
        if (k == 0) firstDigit = digit->value;
        moduleWidth = digit->moduleWidth;
    }
    ZVOnedCharResult start = ToResult(*guard, runs, ZVCharacterTypeStart, 0);
    start.neighbourValue = firstDigit;
    start.span.outerEnd = runs.Edge(kParams.startElements + kParams.charsAfterStart * kParams.charElements);
    start.quietZoneAfter = 0;
    return start;
}

Match UpcEan::CheckStop(RunCursor runs, const MatchQuery& query) const {
    const auto guard = CheckSymbol(UpcEanGuard, runs);
    if (!guard) return std::nullopt;
    if (!query.assumeQuietZone && runs[guard->elementCount] < kParams.quietZone * runs[guard->elementCount - 1])
        return std::nullopt;
    return ToResult(*guard, runs, ZVCharacterTypeStop, query.position);
}

Match UpcEan::CheckCharacter(RunCursor runs, const MatchQuery& query) const {
    constexpr float kMinAddOnGap = 0.5f;  // over the first bar
    const auto type = PatternOf(query.kind, query.position);
    const auto match = type ? CheckSymbol(*type, runs) : std::nullopt;
    if (!match) return std::nullopt;
    if (query.kind == ZVCharacterTypeAddOnStart && runs[-1] < kMinAddOnGap * runs[0]) return std::nullopt;
    // These two are so plain that only a digit after them makes them believable.
    if ((query.kind == ZVCharacterTypeAddOnStart || query.kind == ZVCharacterTypeAddOnSeparator) &&
        !CheckSymbol(UpcEanDigit, runs + match->elementCount))
        return std::nullopt;
    return ToResult(*match, runs, query.kind, query.position);
}

bool UpcEan::ShouldCancel(std::span<const int> values) const {
    return values.size() > kMaxCharacters ||
           std::ranges::none_of(kLayouts, [&](const Layout& layout) { return layout.Allows(values); });
}

bool UpcEan::IsStopExpectedAtPosition(int position) const {
    return position == kEan13Centre || position == kEan8End || position == kEan13End;
}

DecodedSymbol UpcEan::Decode(const SymbolCandidate& candidate) const {
    const auto* layout = std::ranges::find_if(
        kLayouts, [&](const Layout& l) { return l.size <= candidate.values.size() && l.Allows(candidate.values); });
    if (layout == kLayouts.end() || !HasQuietZones(*layout, candidate)) return std::nullopt;
    if (layout->isReversed) return DecodeReversed(*layout, candidate, context());
    if (layout->type == kUpcE1 && !StandsApartFromAnEan13(candidate, layout->size - 1)) return std::nullopt;

    const auto addOn = ReadAddOn(candidate, layout->size);
    DecodedSymbol symbol = FromDigits(layout->type, AllDigits(*layout, candidate.values), config());
    if (!addOn || !symbol) return std::nullopt;
    symbol->bytes += *addOn;
    symbol->text = symbol->bytes;
    return symbol;
}

// An EAN-13's left half has the number sets of a UPC-E1, and its centre guard with the bar after it looks like a
// UPC-E's end guard: where its right half does not read, or the picture cuts it off, what is left passes for a UPC-E1
// whose check digit holds one time in ten. No space of an EAN-13's right half is wider than four modules, and blur
// widens one by a module at most, so a UPC-E1 needs six modules of paper behind its end guard, where its printers
// leave seven, and seen in the picture: the picture's edge may cut a symbol off just there.
bool UpcEan::StandsApartFromAnEan13(const SymbolCandidate& candidate, size_t end) const {
    constexpr float kLeastPaper = 6;  // modules
    return candidate.Block(end).quietZoneAfter >= kLeastPaper && !LeansOnPictureEdge(candidate, kLeastPaper);
}

DecodedSymbol UpcEan::FromDigits(BarcodeType type, std::string digits, const Config& config) {
    const SpecificConfig& settings = config[DecoderTypeOf(type)];
    const auto full = type == kUpcE || type == kUpcE1 ? UpceToUpca(digits) : digits;
    if (!settings.enabled || !full || GtinCheckDigit(full->substr(0, full->size() - 1)) != full->back())
        return std::nullopt;
    if (settings.expandToUPCA)
        digits = *full;
    else if (type == kUpcE && options::upceLeadingZero == 0)
        digits.erase(0, 1);
    return MakeResult(type, NameOf(type), std::move(digits));
}

std::optional<std::string> UpcEan::UpceToUpca(std::string_view upce) {
    constexpr size_t kLength = 8;
    if (upce.size() != kLength || upce.find_first_not_of(kDigits) != std::string_view::npos) return std::nullopt;
    // The last data digit tells where the zeros were left out. Letters are the eight digits in order.
    constexpr std::array<std::string_view, 6> kExpansions{"abcg0000defh", "abcg0000defh", "abcg0000defh",
                                                          "abcd00000efh", "abcde00000fh", "abcdef0000gh"};
    std::string upca(kExpansions[std::min(upce[6] - '0', 5)]);
    for (char& digit : upca)
        if (digit != '0') digit = upce[digit - 'a'];
    return upca;
}

}  // namespace NSZentrova::linear
