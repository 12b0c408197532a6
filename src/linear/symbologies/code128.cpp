#include "linear/symbologies/code128.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/text.h"
#include "linear/characters.h"

namespace NSZentrova::linear {
namespace {

// The stop's final bar is not in the table.
constexpr std::array<ModularPattern, 107> ZV128_WIDTHS{
    212222, 222122, 222221, 121223, 121322, 131222, 122213, 122312, 132212, 221213, 221312, 231212, 112232, 122132,
    122231, 113222, 123122, 123221, 223211, 221132, 221231, 213212, 223112, 312131, 311222, 321122, 321221, 312212,
    322112, 322211, 212123, 212321, 232121, 111323, 131123, 131321, 112313, 132113, 132311, 211313, 231113, 231311,
    112133, 112331, 132131, 113123, 113321, 133121, 313121, 211331, 231131, 213113, 213311, 213131, 311123, 311321,
    331121, 312113, 312311, 332111, 314111, 221411, 431111, 111224, 111422, 121124, 121421, 141122, 141221, 112214,
    112412, 122114, 122411, 142112, 142211, 241211, 221114, 413111, 241112, 134111, 111242, 121142, 121241, 114212,
    124112, 124211, 411212, 421112, 421211, 212141, 214121, 412121, 111143, 111341, 131141, 114113, 114311, 411113,
    411311, 113141, 114131, 311141, 411131, 211412, 211214, 211232, 233111};

constexpr int kFnc3 = 96;  // the first value that is no character in sets A and B
constexpr int kShift = 98;
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;  // FNC4 in set B itself
constexpr int kCodeA = 101;  // FNC4 in set A itself
constexpr int kFnc1 = 102;
constexpr int kStartA = 103;
constexpr int kStop = 106;
constexpr std::array kStarts{kStartA, kStartA + 1, kStartA + 2};
constexpr int kModulus = 103;

constexpr OnedParams kParams{.charElements = 6,
                             .startElements = 6,
                             .stopElements = 6,
                             .charsAfterStart = 1,
                             .startRunsNeeded = 6,
                             .quietZone = 1,
                             .finalBarInStops = 2.f / 11};
constexpr ModularTable kTable{.patterns = ZV128_WIDTHS,
                              .index = IndexPatterns(ZV128_WIDTHS),
                              .patternModules = 11,
                              .startValues = kStarts,
                              .stopValue = kStop,
                              .maxCharError = 1.63f};

// Turns data values into bytes. A code set is named by the value that switches to it.
class Message {
public:
    explicit Message(int start) : codeSet_(kCodeA - (start - kStartA)) {}

    void Add(int value) {
        const int codeSet = std::exchange(shifted_, false) ? kCodeA + kCodeB - codeSet_ : codeSet_;
        endsWithSwitch = false;
        if (value == kFnc1)
            AddFnc1();
        else if (codeSet == kCodeC && value < kCodeB)
            bytes += TwoDigits(value);
        else if (value < kFnc3)
            AddCharacter(codeSet == kCodeA && value >= 64 ? value - 64 : value + ' ');
        else if (value == kShift)
            shifted_ = true;
        else if (value == codeSet)
            AddFnc4();
        else if (value >= kCodeC)
            SwitchTo(value);
    }

    std::string bytes;
    bool gs1 = false;
    bool endsWithSwitch = false;

private:
    void AddFnc1() {
        if (bytes.empty())
            gs1 = true;
        else
            bytes += kGroupSeparator;
    }

    // One FNC4 toggles the upper half of the bytes for a character, two in a row until further notice.
    void AddFnc4() {
        upperLatched_ = upperLatched_ != upperToggled_;
        upperToggled_ = !upperToggled_;
    }

    void AddCharacter(int ascii) {
        bytes += static_cast<char>(ascii + (upperLatched_ != std::exchange(upperToggled_, false) ? 128 : 0));
    }

    void SwitchTo(int codeSet) {
        codeSet_ = codeSet;
        endsWithSwitch = true;
    }

    int codeSet_;
    bool shifted_ = false;
    bool upperLatched_ = false;
    bool upperToggled_ = false;
};

}  // namespace

Code128::Code128(const ScanContext& context) : OnedModular(context, kParams, kTable) {}

DecodedSymbol Code128::Decode(const SymbolCandidate& candidate) const {
    const std::vector<int>& values = candidate.values;
    if (values.size() < 4 || std::ranges::count(kStarts, values.front()) == 0 || values.back() != kStop)
        return std::nullopt;

    const std::span<const int> data = candidate.Data().first(values.size() - 3);
    Message message(values.front());
    int checksum = values.front();
    for (int weight = 1; const int value : data) {
        if (value >= kStartA) return std::nullopt;
        checksum = (checksum + value * weight++) % kModulus;
        message.Add(value);
    }
    if (checksum != candidate.Data().back() || message.bytes.empty()) return std::nullopt;

    DecodedSymbol symbol = ResultInRange(BarcodeType::kCode128, "Code 128", std::move(message.bytes));
    if (symbol) {
        symbol->gs1 = message.gs1;
        // A switch with nothing after it announces the 2D component of a composite.
        symbol->link = message.gs1 && message.endsWithSwitch;
    }
    return symbol;
}

}  // namespace NSZentrova::linear
