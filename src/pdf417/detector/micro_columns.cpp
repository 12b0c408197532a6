#include "pdf417/detector/micro_columns.h"

#include <algorithm>
#include <limits>

#include "pdf417/detector/symbol_patterns.h"

namespace NSZentrova::pdf417 {
namespace {

using enum ZVMicroRAPType;

// One value for each kind of row address pattern.
template <typename T>
struct PerRap {
    std::array<T, 3> values{};

    T& operator[](ZVMicroRAPType type) { return values[static_cast<size_t>(type)]; }
    const T& operator[](ZVMicroRAPType type) const { return values[static_cast<size_t>(type)]; }
};

struct RapReading {
    ZVPDFSymbolResult symbol;
    int first;  // its first element
    bool ampleQuietZone;
};

// Readings of patterns with an ample quiet zone, and those of any quiet zone the symbology allows.
enum Tier { kAmple, kAny };
template <typename T>
using PerTier = std::array<T, 2>;

// How far the outermost runs of a scan line reach beyond its samples where the picture's edge cut it short, in
// samples; none at an end that lies inside the picture. The picture's edge counts as the quiet zone beyond.
struct CutEnds {
    std::optional<float> start;
    std::optional<float> end;
};

CutEnds CutByPicture(const ZVImage& image, const Segment& path, const ScanLine& line) {
    constexpr float kUncut = 0.01f;  // pixels
    // Pixel centres lie on whole coordinates, so the picture reaches half a pixel beyond them.
    const ZVRect picture{-0.5f, -0.5f, static_cast<float>(std::min(image.width, image.contentWidth)),
                         static_cast<float>(std::min(image.height, image.contentHeight))};
    Segment inside = path;
    if (line.isEmpty() || !ZVCropLineToRect(inside.start, inside.end, picture.Corners())) return {};
    const auto cut = [&](ZVPoint wanted, ZVPoint sampled, ZVPoint edge) -> std::optional<float> {
        if (Length(sampled - wanted) <= kUncut) return std::nullopt;
        return Length(sampled - edge) / line.step();
    };
    return {cut(path.start, line.startPoint(), inside.start), cut(path.end, line.endPoint(), inside.end)};
}

// The elements of a scan line, numbered in the direction of reading. Read backwards, or cut by the picture's edge,
// their widths are copied into `widths` in that order, so that a pattern's widths lie side by side either way.
class DirectedElements {
public:
    DirectedElements(const LineElements& elements, bool backwards, const CutEnds& cut, std::vector<float>& widths)
        : elements_(elements),
          backwards_(backwards),
          openStart_((backwards ? cut.end : cut.start).has_value()),
          openEnd_((backwards ? cut.start : cut.end).has_value()),
          widths_(Directed(elements.widths(), backwards, cut, widths)) {}

    // A symbol has quiet zones, so its outer patterns are among the first and the last few elements. Where the
    // picture's edge cuts the line, a pattern may begin or end with the line.
    PerTier<PerRap<std::optional<RapReading>>> ReadRaps() const {
        constexpr int kMaxClutter = 6;
        constexpr int kRightRapToEnd = kRapElements + 2;  // with the closing bar and the quiet zone
        constexpr int kCentreToRightRap = kRapElements + 2 * kCodewordElements;
        const int firstLeft = openStart_ ? 0 : 1;
        const int lastRight = elements_.count() - kRightRapToEnd + (openEnd_ ? 1 : 0);

        PerTier<PerRap<std::optional<RapReading>>> raps;
        const auto left = BestIn(kLeft, firstLeft, 1 + kMaxClutter);
        const auto right = BestIn(kRight, lastRight - kMaxClutter - 1, lastRight);
        for (const Tier tier : {kAmple, kAny}) {
            raps[tier][kLeft] = left[tier];
            raps[tier][kRight] = right[tier];
            const int centre = right[tier] ? right[tier]->first - kCentreToRightRap : 0;
            if (centre <= kRapElements) continue;
            // Mostly both tiers end in the same right pattern, and so share the centre one.
            const bool shared = tier == kAny && right[kAmple] && right[kAmple]->first == right[kAny]->first;
            raps[tier][kCentre] = shared ? raps[kAmple][kCentre] : ReadAt(kCentre, centre);
        }
        return raps;
    }

private:
    static std::span<const float> Directed(std::span<const float> widths, bool backwards, const CutEnds& cut,
                                           std::vector<float>& copy) {
        if (!backwards && !cut.start && !cut.end) return widths;
        copy.assign(widths.begin(), widths.end());
        if (!copy.empty()) {
            copy.front() += cut.start.value_or(0);
            copy.back() += cut.end.value_or(0);
        }
        if (backwards) std::ranges::reverse(copy);
        return copy;
    }

    int Index(int element) const { return backwards_ ? elements_.count() - 1 - element : element; }
    float Width(int element) const { return widths_[element]; }
    ZVPoint EdgeBefore(int element) const { return elements_.Point(Index(element) + (backwards_ ? 1 : 0)); }

    // A pattern whose quiet zone is the picture's edge has an ample one only where no other has: beside a symbol that
    // the edge cuts, the cut element and those after it may look like one.
    PerTier<std::optional<RapReading>> BestIn(ZVMicroRAPType type, int from, int to) const {
        PerTier<std::optional<RapReading>> best;
        std::optional<RapReading> bestAtEdge;
        const auto keep = [](std::optional<RapReading>& kept, const RapReading& rap) {
            if (!kept || rap.symbol.error < kept->symbol.error) kept = rap;
        };
        for (int first = from; first <= to; ++first) {
            const auto match = Match(type, first);
            if (!match) continue;
            std::optional<RapReading>& ampleKept = IsBeyondLine(QuietZone(type, first)) ? bestAtEdge : best[kAmple];
            // Only a reading that is kept is worth its edges.
            const auto better = [&match](const std::optional<RapReading>& kept) {
                return !kept || match->error < kept->symbol.error;
            };
            const bool ample = match->ampleQuietZone && better(ampleKept);
            if (!ample && !better(best[kAny])) continue;
            const RapReading rap = Reading(*match, first);
            if (ample) ampleKept = rap;
            keep(best[kAny], rap);
        }
        if (!best[kAmple]) best[kAmple] = bestAtEdge;
        return best;
    }

    static int QuietZone(ZVMicroRAPType type, int first) {
        return type == kRight ? first + kRapElements + 1 : first - 1;
    }
    bool IsBeyondLine(int element) const { return element < 0 || element >= std::ssize(widths_); }

    std::optional<RapMatch> Match(ZVMicroRAPType type, int first) const {
        const int outside = QuietZone(type, first);
        // The picture's edge counts as light beyond it, which only a dark pattern has for its quiet zone.
        if (IsBeyondLine(outside) && !elements_.IsDark(Index(type == kRight ? outside - 1 : first)))
            return std::nullopt;
        return CheckIndicatorMicro(widths_.subspan(first).first<kRapElements>(), type,
                                   IsBeyondLine(outside) ? std::numeric_limits<float>::infinity() : Width(outside));
    }

    RapReading Reading(const RapMatch& match, int first) const {
        return RapReading{{{EdgeBefore(first), EdgeBefore(first + kRapElements)},
                           match.error,
                           !elements_.IsDark(Index(first)),
                           elements_.threshold(),
                           match.index},
                          first,
                          match.ampleQuietZone};
    }

    std::optional<RapReading> ReadAt(ZVMicroRAPType type, int first) const {
        const auto match = Match(type, first);
        if (!match) return std::nullopt;
        return Reading(*match, first);
    }

    const LineElements& elements_;
    bool backwards_;
    bool openStart_;  // the picture's edge cut the line before its first element, in the direction of reading
    bool openEnd_;
    std::span<const float> widths_;
};

template <typename T>
using PerDirection = std::array<PerRap<T>, 2>;

// Adds the line's best reading of each pattern, in each direction and tier, to its column. True when a pattern was
// read with no more than a tight quiet zone.
bool ReadLine(ScanLine& line, const CutEnds& cut, PerTier<PerDirection<Symbols>>& columns, std::vector<float>& widths) {
    constexpr int kThresholdStep = 16;
    constexpr int kThresholdRange = 48;
    constexpr int kMinElements = 20;
    constexpr int kMaxElements = 100;

    PerTier<PerDirection<std::optional<ZVPDFSymbolResult>>> best;
    bool anyTight = false;
    SearchThresholds(line, kThresholdStep, kThresholdRange, [&](int threshold) {
        if (line.GetElementsByThreshold(threshold, kMaxElements) < kMinElements) return false;
        bool improved = false;
        for (const bool backwards : {false, true}) {
            const auto raps = DirectedElements(line.elements(), backwards, cut, widths).ReadRaps();
            for (const Tier tier : {kAmple, kAny})
                for (const ZVMicroRAPType type : {kLeft, kRight, kCentre})
                    if (const auto& rap = raps[tier][type]) {
                        improved |= KeepBetter(best[tier][backwards][type], rap->symbol);
                        anyTight |= !rap->ampleQuietZone;
                    }
        }
        return improved;
    });
    for (const Tier tier : {kAmple, kAny})
        for (const bool backwards : {false, true})
            for (const ZVMicroRAPType type : {kLeft, kRight, kCentre})
                if (const auto& symbol = best[tier][backwards][type]) columns[tier][backwards][type].push_back(*symbol);
    return anyTight;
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

std::array<RapColumns, 4> GetMicroStartStopColumns(const ZVImage& image, const ZVQuad& box, int lineCount) {
    constexpr float kSampleStep = 0.5f;
    if (lineCount < 1) return {};
    const Segment top = Overshooting(box[0], box[1]);
    const Segment bottom = Overshooting(box[3], box[2]);
    PerTier<PerDirection<Symbols>> symbols;
    bool anyTight = false;
    ScanLine line;
    std::vector<float> widths;
    for (int i = 0; i < lineCount; ++i) {
        const Segment path = Lerp(top, bottom, (i + 0.5f) / lineCount);
        line.Construct(image, path.start, path.end, kSampleStep);
        anyTight |= ReadLine(line, CutByPicture(image, path, line), symbols, widths);
    }

    const float height = (Length(box[3] - box[0]) + Length(box[2] - box[1])) / 2;
    std::array<RapColumns, 4> columns;
    for (const Tier tier : {kAmple, kAny}) {
        if (tier == kAny && !anyTight) break;
        for (const bool backwards : {false, true}) {
            const auto column = [&](auto type) {
                return AsColumn(std::move(symbols[tier][backwards][type]), lineCount, height);
            };
            columns[2 * tier + (backwards ? 1 : 0)] = {column(kLeft), column(kRight), column(kCentre)};
        }
    }
    return columns;
}

}  // namespace NSZentrova::pdf417
