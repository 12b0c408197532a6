#include <algorithm>
#include <array>
#include <cmath>

#include "linear/postal/australian_post.h"
#include "linear/postal/intelligent_mail.h"
#include "linear/postal/postal.h"
#include "linear/postal/postnet.h"
#include "linear/postal/royal_mail.h"

namespace NSZentrova::linear {
namespace {

using BarSet = std::array<bool, 5>;  // by bar type

// The outline, from where the bars that reach the first and the last side of the blocks end. None when too few do.
std::optional<ZVQuad> Outline(const SymbolCandidate& candidate, const ZVPostalBarsResult& measured) {
    BarSet startSide{};
    BarSet endSide{};
    if (measured.stateCount == 4) {
        startSide[ZVPostalBarTypeAscender] = startSide[ZVPostalBarTypeFull] = true;
        endSide[ZVPostalBarTypeDescender] = endSide[ZVPostalBarTypeFull] = true;
    } else if (std::ranges::count(measured.bars, ZVPostalBarTypeAscender) > 0) {
        startSide[ZVPostalBarTypeAscender] = true;
        endSide[ZVPostalBarTypeAscender] = endSide[ZVPostalBarTypeTracker] = true;
    } else {
        startSide[ZVPostalBarTypeDescender] = startSide[ZVPostalBarTypeTracker] = true;
        endSide[ZVPostalBarTypeDescender] = true;
    }
    // The line through the ends, on one side, of the first and last bars of the set.
    const auto sideLine = [&](const BarSet& set, ZVPoint BarLine::*end) -> std::optional<std::pair<ZVPoint, ZVPoint>> {
        std::optional<size_t> first;
        size_t last = 0;
        for (size_t k = 0; k < measured.bars.size(); ++k) {
            if (!set[measured.bars[k]]) continue;
            if (!first) first = k;
            last = k;
        }
        if (!first || *first == last) return std::nullopt;
        return std::pair(measured.lines[*first].*end, measured.lines[last].*end);
    };
    const auto top = sideLine(startSide, &BarLine::start);
    const auto bottom = sideLine(endSide, &BarLine::end);
    if (!top || !bottom) return std::nullopt;

    const ZVCharacterBlock& head = candidate.Block(0);
    const ZVCharacterBlock& tail = candidate.Block(candidate.positions.size() - 1);
    const auto corner = [](const ZVCharacterBlock& block, bool end, const std::pair<ZVPoint, ZVPoint>& side) {
        return end ? ZVLineIntersection(block.first.end, block.last.end, side.first, side.second)
                   : ZVLineIntersection(block.first.start, block.last.start, side.first, side.second);
    };
    const auto c0 = corner(head, false, *top);
    const auto c1 = corner(tail, true, *top);
    const auto c2 = corner(tail, true, *bottom);
    const auto c3 = corner(head, false, *bottom);
    if (!c0 || !c1 || !c2 || !c3) return std::nullopt;
    return ZVQuad(*c0, *c1, *c2, *c3);
}

std::vector<ZVPostalBarType> Exchanged(BarReading bars) {
    std::vector<ZVPostalBarType> exchanged(bars.begin(), bars.end());
    for (ZVPostalBarType& bar : exchanged) {
        if (bar == ZVPostalBarTypeAscender)
            bar = ZVPostalBarTypeDescender;
        else if (bar == ZVPostalBarTypeDescender)
            bar = ZVPostalBarTypeAscender;
    }
    return exchanged;
}

}  // namespace

ZVPostalBarsResult Postal::DecodeToBars(const SymbolCandidate& candidate) const {
    constexpr int kBins = 12;
    ZVPostalBarsResult result;
    float maxLength = 0;
    for (size_t i = 0; i < candidate.positions.size(); ++i) {
        const ZVCharacterBlock& block = candidate.Block(i);
        const bool lastOfSymbol = block.value < params().charElements;
        for (const BarLine& line : ZVGetBarsLinesFromBlock(context().image, block, lastOfSymbol, context().dilation)) {
            result.lines.push_back(line);
            maxLength = std::max(maxLength, line.Length());
        }
    }
    if (maxLength <= 0) return result;

    // The lengths fall into two or three classes, the peaks of their smoothed histogram.
    const auto scaled = [&](const BarLine& line) { return line.Length() * kBins / maxLength; };
    std::array<float, kBins + 1> histogram{};
    for (const BarLine& line : result.lines) histogram[std::min(Truncate(scaled(line) + 0.5f), kBins - 1)] += 1;
    std::array<float, kBins + 1> smooth{};
    for (int k = 1; k < kBins; ++k) smooth[k] = histogram[k] + (histogram[k - 1] + histogram[k + 1]) / 2;
    std::vector<int> peaks;
    int candidatePeak = -1;
    for (int k = 1; k <= kBins; ++k) {
        if (smooth[k] > smooth[k - 1]) {
            candidatePeak = k;
        } else if (candidatePeak >= 0) {
            peaks.push_back(candidatePeak);
            candidatePeak = -1;
        }
    }
    if (peaks.size() != 2 && peaks.size() != 3) return {};
    result.stateCount = peaks.size() == 2 ? 2 : 4;

    constexpr std::array kClasses{ZVPostalBarTypeTracker, ZVPostalBarTypeTall, ZVPostalBarTypeFull};
    for (const BarLine& line : result.lines) {
        size_t nearest = 0;
        for (size_t k = 1; k < peaks.size(); ++k)
            if (std::abs(scaled(line) - static_cast<float>(peaks[k])) <
                std::abs(scaled(line) - static_cast<float>(peaks[nearest])))
                nearest = k;
        result.bars.push_back(kClasses[nearest]);
    }

    // Trackers and full bars are centred on the symbol's middle line; the tall bars reach out to one side of it.
    const auto isCentred = [](ZVPostalBarType bar) {
        return bar == ZVPostalBarTypeTracker || bar == ZVPostalBarTypeFull;
    };
    const auto first = std::ranges::find_if(result.bars, isCentred);
    const auto last = std::find_if(result.bars.rbegin(), result.bars.rend(), isCentred);
    if (first == result.bars.end() || first == last.base() - 1) return {.stateCount = result.stateCount};
    const ZVPoint middleA = result.lines[first - result.bars.begin()].Middle();
    const ZVPoint middleB = result.lines[result.bars.rend() - last - 1].Middle();
    for (size_t k = 0; k < result.bars.size(); ++k) {
        if (result.bars[k] != ZVPostalBarTypeTall) continue;
        const BarLine& line = result.lines[k];
        result.bars[k] =
            ZVPointDistanceFromLine(line.start, middleA, middleB) <= ZVPointDistanceFromLine(line.end, middleA, middleB)
                ? ZVPostalBarTypeDescender
                : ZVPostalBarTypeAscender;
    }
    return result;
}

DecodedSymbol Postal::Decode(const SymbolCandidate& candidate) const {
    constexpr size_t kMinBars = 10;
    const ZVPostalBarsResult measured = DecodeToBars(candidate);
    if (measured.bars.size() < kMinBars) return std::nullopt;

    // Upright, and turned half round. Mirrored print is rare, and a code read mirrored can pass its checks with
    // other data, so those readings come last; a 2-state code shows which way up it is by its tall bars. Each reading
    // has the corner of the outline at which the symbol's own first row begins.
    struct Reading {
        std::vector<ZVPostalBarType> bars;
        std::array<int, 4> corners;
    };
    const std::vector<ZVPostalBarType>& asRead = measured.bars;
    std::vector<ZVPostalBarType> turned = Exchanged(asRead);
    std::ranges::reverse(turned);
    std::vector<Reading> readings;
    readings.push_back({asRead, {0, 1, 2, 3}});
    readings.push_back({std::move(turned), {2, 3, 0, 1}});
    if (measured.stateCount == 2) {
        const bool upright = std::ranges::count(asRead, ZVPostalBarTypeAscender) > 0;
        readings.erase(readings.begin() + (upright ? 1 : 0));
    } else {
        readings.push_back({{asRead.rbegin(), asRead.rend()}, {1, 0, 3, 2}});
        readings.push_back({Exchanged(asRead), {3, 2, 1, 0}});
    }
    for (const auto& [bars, corners] : readings) {
        DecodedSymbol symbol = ReadBars(bars, measured.stateCount);
        if (!symbol) continue;
        if (const auto outline = Outline(candidate, measured)) {
            symbol->location =
                ZVQuad((*outline)[corners[0]], (*outline)[corners[1]], (*outline)[corners[2]], (*outline)[corners[3]]);
            symbol->blockCorners.assign(symbol->location->corners.begin(), symbol->location->corners.end());
        }
        return symbol;
    }
    return std::nullopt;
}

// The codes' readers in a fixed order: the first that reads the bars has them.
DecodedSymbol Postal::ReadBars(BarReading bars, int stateCount) const {
    using RoyalMail::RMSubtype;
    const Config& settings = config();
    const auto inRange = [&](DecodedSymbol symbol) -> DecodedSymbol {
        if (symbol && !Settings(symbol->barcodeType).AcceptsLength(symbol->text.size())) return std::nullopt;
        return symbol;
    };
    if (settings.IsEnabled(DecoderType::kPostalIMB))
        if (auto symbol = inRange(PostalIMB::Decode(bars))) return symbol;
    if (stateCount == 2) {
        for (const auto& [type, planet] : {std::pair{DecoderType::kPostnet, false}, {DecoderType::kPlanet, true}})
            if (settings.IsEnabled(type))
                if (auto symbol = inRange(Postnet::Decode(bars, planet))) return symbol;
        return std::nullopt;
    }
    if (settings.IsEnabled(DecoderType::kAustralianPost))
        if (auto symbol = inRange(AustralianPost::Decode(bars))) return symbol;
    for (const auto& [type, subtype] : {std::pair{DecoderType::kRoyalMail, RMSubtype::kRoyalMail},
                                        {DecoderType::kKIX, RMSubtype::kKIX},
                                        {DecoderType::kJapanesePost, RMSubtype::kJapanesePost}})
        if (settings.IsEnabled(type))
            if (auto symbol = inRange(RoyalMail::Decode(bars, settings, subtype))) return symbol;
    return std::nullopt;
}

}  // namespace NSZentrova::linear
