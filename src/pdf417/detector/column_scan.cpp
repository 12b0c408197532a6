#include "pdf417/detector/column_scan.h"

#include <cmath>

#include "pdf417/detector/symbol_patterns.h"
#include "pdf417/outliers.h"

namespace NSZentrova::pdf417 {
namespace {

constexpr float kWorstError = 0.5f;
constexpr int kIndicatorValues = 30;
constexpr int kHighestEcLevel = 8;

using Parameter = int IndicatorParameters::*;
constexpr std::array<Parameter, 4> kParameters{&IndicatorParameters::rowsGroup, &IndicatorParameters::rowsRemainder,
                                               &IndicatorParameters::ecLevel, &IndicatorParameters::columnsMinusOne};

bool IsIndicator(ZVPDFSymbolType type) {
    return type == ZVPDFSymbolType::kLeftIndicator || type == ZVPDFSymbolType::kRightIndicator;
}

bool Contradicts(const IndicatorParameters& share, const IndicatorParameters& whole) {
    return std::ranges::any_of(kParameters, [&](Parameter parameter) {
        return share.*parameter != IndicatorParameters::kUnknown && share.*parameter != whole.*parameter;
    });
}

// Three rows in turn carry the three shares; the right column is one row behind the left.
IndicatorParameters ShareOf(const CodewordMatch& match, ZVPDFSymbolType type) {
    const int value = match.codeword % kIndicatorValues;
    switch ((match.cluster + (type == ZVPDFSymbolType::kRightIndicator ? 2 : 0)) % 3) {
        case 0: return {.rowsGroup = value};
        case 1: return {.rowsRemainder = value % 3, .ecLevel = value / 3};
        default: return {.columnsMinusOne = value};
    }
}

// The share of scan lines that must read a pattern. Row indicators vary from row to row, and so are read less often.
float MinHitRatio(const ColumnQuery& query) {
    constexpr float kFixedPatternHits = 0.2f;
    constexpr float kIndicatorHits = 0.1f;
    constexpr float kRestrictedIndicatorHits = 0.05f;
    if (!IsIndicator(query.type)) return kFixedPatternHits;
    return query.restrictions ? kRestrictedIndicatorHits : kIndicatorHits;
}

// Whether that many symbols on that many scan lines are enough for a column.
bool IsEnoughHits(size_t symbols, int scanCount, const ColumnQuery& query) {
    return static_cast<float>(symbols) / scanCount > MinHitRatio(query);
}

class ColumnScanner {
public:
    ColumnScanner(const PDFContainer& container, const Segment& first, const Segment& second, const ColumnQuery& query)
        : container_(container), query_(query), second_(second) {
        // The scan lines reach into the neighbouring columns, so that they hold both outer edges of the pattern.
        constexpr float kOverhang = 0.15f;            // of a column's width
        constexpr float kRestrictedOverhang = 0.06f;  // on the second, closer scan
        const float before = query.restrictions ? kRestrictedOverhang : kOverhang;
        const float after = before + (query.wideExtension ? 1 : 0);
        const Segment from = Lerp(first, second, -before);
        const Segment to = Lerp(from, second, 1 + after);
        top_ = {from.start, to.start};
        bottom_ = {from.end, to.end};
        height_ = from.Length();
        columnWidth_ = (Length(second.start - first.start) + Length(second.end - first.end)) / 2;
    }

    // One symbol for each scan line that reads one, and how many lines there were.
    std::pair<Symbols, int> Scan() {
        constexpr float kExtensionPixels = 30;
        if (!(height_ >= 1) || !Glance()) return {{}, query_.scanCount};
        const float extension = kExtensionPixels * query_.scanCount / height_;
        Symbols symbols;
        int count = query_.scanCount;
        for (int i = 0; i < count; ++i) {
            // A first search keeps its number of lines, so once the lines left could not make up the hits that the
            // column needs, it has failed.
            if (!query_.restrictions && !IsEnoughHits(symbols.size() + (count - i), count, query_)) break;
            const auto symbol = ReadLine(i);
            if (!symbol) continue;
            symbols.push_back(*symbol);
            if (query_.restrictions && count - i < extension) count += Truncate(extension);
        }
        return {std::move(symbols), count};
    }

private:
    std::optional<ZVPDFSymbolResult> ReadLine(int i) {
        constexpr float kOverhangPixels = 0.7f;
        auto symbol = Read(Lerp(top_, bottom_, ScanPosition(i)).Lengthened(kOverhangPixels));
        if (!symbol || !IsPlausible(symbol->parameters)) return std::nullopt;
        return symbol;
    }

    // A column that holds the pattern shows it on a good share of its lines, so a column scanned by many lines shows it
    // on some of every fourth of them. Most candidates that are not symbols at all have no such column, and a glance
    // at those lines spares the rest. A closer scan follows a column that was found, and takes no glance.
    bool Glance() {
        constexpr int kLeastLines = 40;
        constexpr int kStep = 4;
        if (query_.restrictions || query_.scanCount < kLeastLines) return true;
        for (int i = 0; i < query_.scanCount; i += kStep)
            if (ReadLine(i)) return true;
        return false;
    }

    // Where scan line `i` crosses the column, as a share of its height. Each line keeps to its own even share, but a
    // first search for an indicator column moves it about within that share: the three kinds of indicator take turns
    // from row to row, and lines exactly three rows apart would all read the same kind and never learn the size.
    float ScanPosition(int i) const {
        constexpr float kGoldenRatio = 1.618034f;
        const bool voting = IsIndicator(query_.type) && !query_.restrictions;
        const float withinShare = voting ? Fraction(0.5f + i * kGoldenRatio) : 0.5f;
        return (i + withinShare) / query_.scanCount;
    }

    static float Fraction(float value) { return value - std::floor(value); }

    bool IsPlausible(const IndicatorParameters& share) const {
        return share.ecLevel <= kHighestEcLevel && !(query_.restrictions && Contradicts(share, *query_.restrictions));
    }

    std::optional<ZVPDFSymbolResult> Read(const Segment& path) {
        constexpr int kThresholdStep = 32;
        std::optional<ZVPDFSymbolResult> best;
        line_.Construct(container_.image, path.start, path.end, 1);
        SearchThresholds(line_, kThresholdStep, EffortAt(container_.speed).thresholdRange, [&](int threshold) {
            const auto symbol = ReadAt(threshold);
            return symbol && KeepBetter(best, *symbol);
        });
        return best;
    }

    std::optional<ZVPDFSymbolResult> ReadAt(int threshold) {
        constexpr int kMinElements = kCodewordElements + 2;
        constexpr int kMaxElements = 14;
        const int count = line_.GetElementsByThreshold(threshold, kMaxElements);
        if (count < kMinElements || count > kMaxElements) return std::nullopt;

        const LineElements& elements = line_.elements();
        const int lastStart = std::min(query_.restrictions ? 2 : 3, count - kCodewordElements);
        std::optional<ZVPDFSymbolResult> best;
        for (int first = 1; first <= lastStart; ++first) {
            ZVPDFSymbolResult symbol;
            symbol.inverted = !elements.IsDark(first);
            if (symbol.inverted != query_.inverted.value_or(symbol.inverted)) continue;
            symbol.start = elements.Point(first);
            symbol.end = elements.Point(first + kCodewordElements);
            symbol.threshold = threshold;
            const CodewordWidths widths = elements.widths().subspan(first).first<kCodewordElements>();
            if (IsIndicator(query_.type) ? MatchIndicator(widths, symbol) : MatchGuard(widths, symbol))
                KeepBetter(best, symbol);
        }
        return best;
    }

    bool MatchGuard(CodewordWidths widths, ZVPDFSymbolResult& symbol) const {
        constexpr float kTolerance = 0.75f;
        const Guard guard = query_.type == ZVPDFSymbolType::kStart ? Guard::kStart : Guard::kStop;
        const auto error = CheckStartStop(widths, guard, kTolerance);
        symbol.error = error.value_or(0);
        return error.has_value();
    }

    // Most runs of eight elements are some codeword, so an indicator must also end on the column's edge.
    bool MatchIndicator(CodewordWidths widths, ZVPDFSymbolResult& symbol) const {
        const float maxDeviation = query_.restrictions ? 0.1f : 0.5f;  // in quarters of a column
        const float deviation = 4 * second_.DistanceFromLine(symbol.end) / columnWidth_;
        if (!(deviation <= maxDeviation)) return false;
        const auto match = CheckSymbol(widths);
        if (!match) return false;
        symbol.error = std::min((deviation + 1) * match->error, kWorstError);
        symbol.rowNumber = 3 * (match->codeword / kIndicatorValues) + match->cluster;
        symbol.parameters = ShareOf(*match, query_.type);
        return true;
    }

    const PDFContainer& container_;
    const ColumnQuery& query_;
    Segment second_;
    Segment top_, bottom_;  // the scan lines lie evenly between these
    float height_;
    float columnWidth_;
    ScanLine line_;
};

// Row numbers grow in proportion to the distance along the column.
void RemoveMisplacedRows(Symbols& symbols) {
    constexpr size_t kMinSymbols = 5;
    constexpr int kMaxRemoved = 10;
    constexpr float kMaxDistance = 1.5f;
    std::vector<ZVPoint> points;
    for (int removed = 0; symbols.size() >= kMinSymbols && removed < kMaxRemoved; ++removed) {
        const auto plot = [origin = symbols.front().start](const ZVPDFSymbolResult& symbol) {
            return ZVPoint{Length(symbol.start - origin), static_cast<float>(symbol.rowNumber)};
        };
        points.resize(symbols.size());
        std::ranges::transform(symbols, points.begin(), plot);
        const auto line = ZVLineFromPointsArray(points, FitAxis::kOverX);
        const auto error = [&](const auto& s) { return ZVPointDistanceFromLine(plot(s), line->start, line->end); };
        if (!line || !EraseWorst(symbols, kMaxDistance, error)) return;
    }
}

// The value with the most weight among those read at least twice.
std::optional<int> Vote(const Symbols& symbols, Parameter parameter) {
    constexpr int kMinVotes = 2;
    std::array<int, kIndicatorValues> votes{};
    std::array<float, kIndicatorValues> weights{};
    for (const ZVPDFSymbolResult& symbol : symbols) {
        const int value = symbol.parameters.*parameter;
        if (value == IndicatorParameters::kUnknown) continue;
        ++votes[value];
        weights[value] += kWorstError - symbol.error;
    }
    for (int value = 0; value < kIndicatorValues; ++value)
        if (votes[value] < kMinVotes) weights[value] = 0;
    const auto best = std::ranges::max_element(weights);
    if (*best <= 0) return std::nullopt;
    return static_cast<int>(best - weights.begin());
}

// The symbol's size by vote; the readings that disagree with it are removed.
std::optional<IndicatorParameters> GetInfoFromIndicators(Symbols& symbols) {
    RemoveMisplacedRows(symbols);
    IndicatorParameters voted;
    for (const Parameter parameter : kParameters) {
        const auto value = Vote(symbols, parameter);
        if (!value) return std::nullopt;
        voted.*parameter = *value;
    }
    std::erase_if(symbols, [&](const ZVPDFSymbolResult& symbol) { return Contradicts(symbol.parameters, voted); });
    return voted;
}

// None when the row numbers go both ways.
std::optional<bool> RowsDescend(const Symbols& symbols) {
    constexpr float kMinDominance = 3;
    float rising = 0, falling = 0;
    int lastStep = 0;
    for (size_t i = 1; i < symbols.size(); ++i) {
        const int step = symbols[i].rowNumber - symbols[i - 1].rowNumber;
        if (step != 0) lastStep = step;
        if (lastStep == 0) continue;
        const float weight = kWorstError - std::max(symbols[i].error, symbols[i - 1].error);
        (lastStep > 0 ? rising : falling) += step != 0 ? weight : weight / std::abs(lastStep);
    }
    const auto [weaker, stronger] = std::minmax(rising, falling);
    if (stronger <= 0 || stronger < kMinDominance * weaker) return std::nullopt;
    return falling > rising;
}

// None unless one polarity is read twice as often as the other.
std::optional<bool> IsInverted(const Symbols& symbols) {
    const int inverted = CountInverted(symbols);
    const int normal = static_cast<int>(symbols.size()) - inverted;
    if (std::max(inverted, normal) < 2 * std::min(inverted, normal)) return std::nullopt;
    return inverted > normal;
}

}  // namespace

std::optional<ZVPDFColumnResult> CheckColumnForType(const PDFContainer& container, const ZVPDFPreLocation& preLocation,
                                                    int lineIndex, const ColumnQuery& query) {
    if (!preLocation.HasColumn(lineIndex)) return std::nullopt;
    const std::vector<Segment>& lines = preLocation.columnLines;
    auto [symbols, scanCount] = ColumnScanner(container, lines[lineIndex], lines[lineIndex + 1], query).Scan();
    const auto inverted = IsInverted(symbols);
    if (!inverted) return std::nullopt;

    ZVPDFColumnResult column{.inverted = *inverted};
    if (IsIndicator(query.type)) {
        const auto parameters = GetInfoFromIndicators(symbols);
        const auto descend = RowsDescend(symbols);
        if (!parameters || !descend) return std::nullopt;
        column.parameters = *parameters;
        column.rowsDescend = *descend;
    }
    if (!IsEnoughHits(symbols.size(), scanCount, query)) return std::nullopt;
    column.hitRatio = static_cast<float>(symbols.size()) / scanCount;
    for (const ZVPDFSymbolResult& symbol : symbols) column.averageSymbolWidth += symbol.Length() / symbols.size();
    column.symbols = std::move(symbols);
    return column;
}

}  // namespace NSZentrova::pdf417
