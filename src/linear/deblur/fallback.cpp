#include "linear/deblur/fallback.h"

#include <cmath>
#include <limits>

#include "linear/upc_ean/upc_ean.h"

namespace NSZentrova::linear {
namespace {

using namespace Templates;

constexpr std::size_t kLeastAgreeingLines = 3;

// The types that the templates try, in the order in which they are tried.
std::vector<BarcodeType> EnabledRetailTypes(const Config& config) {
    using enum BarcodeType;
    std::vector<BarcodeType> types;
    for (const BarcodeType type : {kUpcA, kEan13, kUpcE, kUpcE1, kEan8})
        if (config.IsEnabled(DecoderTypeOf(type))) types.push_back(type);
    return types;
}

// Spanned by the two readings that begin farthest apart. A pair farther apart replaces the best by a whole pixel
// more than its distance, to the pixel below, so that of pairs almost as far apart the first stays.
ZVQuad GetLocationFromTMResults(std::span<const TMLineScanResult> readings) {
    ZVQuad widest;
    float widestDistance = 0;
    for (const TMLineScanResult& a : readings)
        for (const TMLineScanResult& b : readings)
            if (const float distance = Length(a.startPoint - b.startPoint); distance > std::trunc(widestDistance)) {
                widest = {a.startPoint, a.endPoint, b.endPoint, b.startPoint};
                widestDistance = distance;
            }
    return widest;
}

// Empty as soon as two lines disagree.
std::vector<TMLineScanResult> AgreeingReadings(std::span<const ScanLine> lines, std::vector<BarcodeType> types,
                                               MatchBudget& budget) {
    std::vector<TMLineScanResult> readings;
    for (const ScanLine& line : lines) {
        LineHints hints;
        if (!readings.empty()) hints.accumulated = &readings.back();
        if (readings.size() > 1) hints.outline = GetLocationFromTMResults(readings);
        auto reading = TMDecodeLine(line, types, hints, budget);
        if (!reading) continue;
        if (!readings.empty() && reading->symbol.digits != readings.back().symbol.digits) return {};
        types = {reading->symbol.barcodeType};
        readings.push_back(*std::move(reading));
    }
    return readings;
}

ScanLine Between(const ZVImage& image, const ScanLine& a, const ScanLine& b, bool sharpen) {
    return {image, ZVMiddlePoint(a.startPoint(), b.startPoint()), ZVMiddlePoint(a.endPoint(), b.endPoint()), a.step(),
            sharpen};
}

// Clockwise from the symbol's start.
ZVQuad Oriented(ZVQuad q, bool reversed) {
    if (reversed) q = {q[1], q[0], q[3], q[2]};
    return ZVIsClockwise(q) ? q : ZVQuad(q[3], q[2], q[1], q[0]);
}

}  // namespace

std::optional<BaseResult> ReadByTemplates(const ZVImage& image, std::span<const ScanLine> lines, const Config& config) {
    MatchBudget unbounded(std::numeric_limits<int>::max(), Deadline());
    return ReadByTemplates(image, lines, config, unbounded);
}

std::optional<BaseResult> ReadByTemplates(const ZVImage& image, std::span<const ScanLine> lines, const Config& config,
                                          MatchBudget& budget, bool sharpened) {
    std::vector<TMLineScanResult> readings = AgreeingReadings(lines, EnabledRetailTypes(config), budget);
    if (readings.empty()) return std::nullopt;
    const TMLineScanResult first = readings.front();
    const std::array type{first.symbol.barcodeType};
    const auto add = [&](const ScanLine& line, const LineHints& hints, bool onlyAgreeing) {
        auto reading = TMDecodeLine(line, type, hints, budget);
        if (reading && (!onlyAgreeing || reading->symbol.digits == first.symbol.digits))
            readings.push_back(*std::move(reading));
    };

    if (lines.size() > 1) add(Between(image, lines[0], lines[1], sharpened), {.accumulated = &first}, true);
    if (readings.size() < kLeastAgreeingLines) return std::nullopt;
    // With the digits settled, lines too poor to be read still show how far the symbol reaches: what they find is the
    // symbol of those digits.
    const LineHints known{&first, GetLocationFromTMResults(readings), true};
    for (const ScanLine& line : lines) add(line, known, false);
    // Lines left unread would leave the outline short.
    if (budget.IsPastDeadline()) return std::nullopt;

    const auto symbol = UpcEan::FromDigits(first.symbol.barcodeType, first.symbol.digits, config);
    if (!symbol) return std::nullopt;
    BaseResult result{.binaryData = {symbol->bytes.begin(), symbol->bytes.end()},
                      .textualData = symbol->text,
                      .location = Oriented(GetLocationFromTMResults(readings), first.symbol.reversed),
                      .templateMatching = true};
    result.SetType(symbol->barcodeType);
    result.barcodeTypeName = symbol->name;
    return result;
}

}  // namespace NSZentrova::linear
