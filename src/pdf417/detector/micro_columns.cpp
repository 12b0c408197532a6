#include "pdf417/detector/micro_columns.h"

#include "pdf417/detector/symbol_patterns.h"

namespace NSZentrova::pdf417 {
namespace {

using enum ZVMicroRAPType;

// One value for each kind of row address pattern.
template <typename T>
struct PerRap {
    std::array<T, 3> values{};

    T& operator[](ZVMicroRAPType type) { return values[static_cast<size_t>(type)]; }
};

struct RapReading {
    ZVPDFSymbolResult symbol;
    int first;  // its first element
};

// The elements of a scan line, numbered in the direction of reading.
class DirectedElements {
public:
    DirectedElements(const LineElements& elements, bool backwards) : elements_(elements), backwards_(backwards) {}

    // A symbol has quiet zones, so its outer patterns are among the first and the last few elements.
    PerRap<std::optional<RapReading>> ReadRaps() const {
        constexpr int kMaxClutter = 6;
        constexpr int kRightRapToEnd = kRapElements + 2;  // with the closing bar and the quiet zone
        constexpr int kCentreToRightRap = kRapElements + 2 * kCodewordElements;
        const int lastRight = elements_.count() - kRightRapToEnd;

        PerRap<std::optional<RapReading>> raps;
        raps[kLeft] = BestIn(kLeft, 1, 1 + kMaxClutter);
        const auto& right = raps[kRight] = BestIn(kRight, lastRight - kMaxClutter - 1, lastRight);
        if (const int centre = right ? right->first - kCentreToRightRap : 0; centre > kRapElements)
            raps[kCentre] = ReadAt(kCentre, centre);
        return raps;
    }

private:
    int Index(int element) const { return backwards_ ? elements_.count() - 1 - element : element; }
    float Width(int element) const { return elements_.widths()[Index(element)]; }
    ZVPoint EdgeBefore(int element) const { return elements_.Point(Index(element) + (backwards_ ? 1 : 0)); }

    std::optional<RapReading> BestIn(ZVMicroRAPType type, int from, int to) const {
        std::optional<RapReading> best;
        for (int first = from; first <= to; ++first)
            if (auto rap = ReadAt(type, first); rap && (!best || rap->symbol.error < best->symbol.error)) best = rap;
        return best;
    }

    std::optional<RapReading> ReadAt(ZVMicroRAPType type, int first) const {
        std::array<float, kRapElements> widths;
        for (int i = 0; i < kRapElements; ++i) widths[i] = Width(first + i);
        const auto match =
            CheckIndicatorMicro(widths, type, Width(type == kRight ? first + kRapElements + 1 : first - 1));
        if (!match) return std::nullopt;
        return RapReading{{{EdgeBefore(first), EdgeBefore(first + kRapElements)},
                           match->error,
                           !elements_.IsDark(Index(first)),
                           elements_.threshold(),
                           match->index},
                          first};
    }

    const LineElements& elements_;
    bool backwards_;
};

template <typename T>
using PerDirection = std::array<PerRap<T>, 2>;

// Adds the line's best reading of each pattern, in each direction, to its column.
void ReadLine(ScanLine& line, PerDirection<Symbols>& columns) {
    constexpr int kThresholdStep = 16;
    constexpr int kThresholdRange = 48;
    constexpr int kMinElements = 20;
    constexpr int kMaxElements = 100;

    PerDirection<std::optional<ZVPDFSymbolResult>> best;
    SearchThresholds(line, kThresholdStep, kThresholdRange, [&](int threshold) {
        if (line.GetElementsByThreshold(threshold, kMaxElements) < kMinElements) return false;
        bool improved = false;
        for (const bool backwards : {false, true}) {
            auto raps = DirectedElements(line.elements(), backwards).ReadRaps();
            for (const ZVMicroRAPType type : {kLeft, kRight, kCentre})
                if (const auto& rap = raps[type]) improved |= KeepBetter(best[backwards][type], rap->symbol);
        }
        return improved;
    });
    for (const bool backwards : {false, true})
        for (const ZVMicroRAPType type : {kLeft, kRight, kCentre})
            if (const auto& symbol = best[backwards][type]) columns[backwards][type].push_back(*symbol);
}

// A symbol may fill only some of the box's height, so its hits are counted against the lines that cross it.
std::optional<ZVPDFColumnResult> AsColumn(Symbols symbols, int lineCount, float boxHeight) {
    constexpr float kMinScore = 0.3f;
    constexpr float kMinHeight = 4;
    float score = static_cast<float>(symbols.size()) / lineCount;
    if (symbols.size() >= 3) {
        const float height = symbols.front().DistanceFromLine(symbols.back().start);
        if (height > kMinHeight) score *= boxHeight / height;
    }
    if (!(score > kMinScore)) return std::nullopt;
    const bool inverted = 2 * CountInverted(symbols) > std::ssize(symbols);
    return ZVPDFColumnResult{.symbols = std::move(symbols), .hitRatio = score, .inverted = inverted};
}

Segment Overshooting(ZVPoint from, ZVPoint to) {
    constexpr float kOvershoot = 0.1f;
    from = Lerp(from, to, -kOvershoot);
    return {from, Lerp(from, to, 1 + kOvershoot)};
}

}  // namespace

std::array<RapColumns, 2> GetMicroStartStopColumns(const ZVImage& image, const ZVQuad& box, int lineCount) {
    constexpr float kSampleStep = 0.5f;
    if (lineCount < 1) return {};
    const Segment top = Overshooting(box[0], box[1]);
    const Segment bottom = Overshooting(box[3], box[2]);
    PerDirection<Symbols> symbols;
    ScanLine line;
    for (int i = 0; i < lineCount; ++i) {
        const Segment path = Lerp(top, bottom, (i + 0.5f) / lineCount);
        line.Construct(image, path.start, path.end, kSampleStep);
        ReadLine(line, symbols);
    }

    const float height = (Length(box[3] - box[0]) + Length(box[2] - box[1])) / 2;
    std::array<RapColumns, 2> columns;
    for (const bool backwards : {false, true}) {
        const auto column = [&](auto type) { return AsColumn(std::move(symbols[backwards][type]), lineCount, height); };
        columns[backwards] = {column(kLeft), column(kRight), column(kCentre)};
    }
    return columns;
}

}  // namespace NSZentrova::pdf417
