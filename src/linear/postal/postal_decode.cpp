#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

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

// A reading of the bars, with the corners of the outline in the symbol's own order.
struct Reading {
    std::vector<ZVPostalBarType> bars;
    std::array<int, 4> corners;
};

// Whether the bars, in the order read and with their start sides on top, show the print mirrored. Upright and read
// from left to right, the bars run along x and from their start side to their end side along y; in image coordinates
// (y down) that turns clockwise.
bool IsMirrorImage(const ZVPostalBarsResult& measured) {
    const ZVPoint along = measured.lines.back().Middle() - measured.lines.front().Middle();
    ZVPoint across{};
    for (const BarLine& line : measured.lines) across = across + (line.end - line.start);
    return along.x * across.y - along.y * across.x < 0;
}

// A Dutch address begins with the four digits of its postcode, the first of them not 0.
bool HasKixAddressForm(std::string_view text) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    return text.size() >= 4 && text[0] != '0' && std::all_of(text.begin(), text.begin() + 4, isDigit);
}

// KIX has no frame and no check, so its characters read as well the other way up, with other data. The bars read
// one way are its symbol only where the other way gives the same text, or where this way alone reads as an address.
DecodedSymbol ReadKix(BarReading bars, BarReading turned, const Config& config) {
    using RoyalMail::RMSubtype;
    DecodedSymbol symbol = RoyalMail::Decode(bars, config, RMSubtype::kKIX);
    if (!symbol) return std::nullopt;
    const DecodedSymbol other = RoyalMail::Decode(turned, config, RMSubtype::kKIX);
    if (!other || other->text == symbol->text) return symbol;
    if (HasKixAddressForm(symbol->text) && !HasKixAddressForm(other->text)) return symbol;
    return std::nullopt;
}

}  // namespace

ZVPostalBarsResult Postal::DecodeToBars(const SymbolCandidate& candidate) const {
    constexpr int kBins = 12;
    ZVPostalBarsResult result;
    float maxLength = 0;
    for (size_t i = 0; i < candidate.positions.size(); ++i) {
        const ZVCharacterBlock& block = candidate.Block(i);
        const bool lastOfSymbol = block.value < params().charElements;
        const bool edgesArePicture = context().imageEdges == ImageEdges::kPictureEdges;
        for (const BarLine& line :
             ZVGetBarsLinesFromBlock(context().image, block, lastOfSymbol, context().dilation, edgesArePicture)) {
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

    // Print that is not mirrored reads in one of two ways, upright or turned half round; which two the bars' order
    // and sides give depends on the way the scan crossed them. Mirrored readings are never tried: a code without a
    // frame or check, and some with one, pass them with other data when read mirrored. Each reading has the corner
    // of the outline at which the symbol's own first row begins.
    const std::vector<ZVPostalBarType>& asRead = measured.bars;
    std::vector<ZVPostalBarType> reversed(asRead.rbegin(), asRead.rend());
    std::vector<ZVPostalBarType> turned = Exchanged(reversed);
    std::vector<ZVPostalBarType> exchanged = Exchanged(asRead);
    std::array<Reading, 2> readings =
        IsMirrorImage(measured)
            ? std::array{Reading{std::move(reversed), {1, 0, 3, 2}}, Reading{std::move(exchanged), {3, 2, 1, 0}}}
            : std::array{Reading{asRead, {0, 1, 2, 3}}, Reading{std::move(turned), {2, 3, 0, 1}}};
    // A 2-state code shows which way up it is: its tall bars reach up.
    if (measured.stateCount == 2 && std::ranges::count(readings[0].bars, ZVPostalBarTypeAscender) == 0)
        std::swap(readings[0], readings[1]);
    const size_t readingCount = measured.stateCount == 2 ? 1 : 2;

    for (size_t k = 0; k < readingCount; ++k) {
        DecodedSymbol symbol = ReadBars(readings[k].bars, readings[1 - k].bars, measured.stateCount);
        if (!symbol) continue;
        const auto outline = Outline(candidate, measured);
        // KIX has neither frame nor check: where the picture's edge is near, the symbol may go on to it, or beyond it,
        // in bars that the reading did not take in (those cut by the edge, and a few whole ones before them), and be
        // longer than the bars read.
        constexpr float kQuietZoneBars = 2.5f;
        if (symbol->barcodeType == BarcodeType::kKIX &&
            (!outline || LeansOnPictureEdge(*outline, kQuietZoneBars * Length((*outline)[1] - (*outline)[0]) /
                                                          static_cast<float>(asRead.size()))))
            return std::nullopt;
        if (outline) {
            const auto& corners = readings[k].corners;
            symbol->location =
                ZVQuad((*outline)[corners[0]], (*outline)[corners[1]], (*outline)[corners[2]], (*outline)[corners[3]]);
            symbol->blockCorners.assign(symbol->location->corners.begin(), symbol->location->corners.end());
        }
        return symbol;
    }
    return std::nullopt;
}

// The codes' readers in a fixed order: the first that reads the bars has them. `turned` are the same bars read the
// other way up, which only KIX needs to see.
DecodedSymbol Postal::ReadBars(BarReading bars, BarReading turned, int stateCount) const {
    using RoyalMail::RMSubtype;
    const Config& settings = config();
    if (settings.IsEnabled(DecoderType::kPostalIMB))
        if (auto symbol = PostalIMB::Decode(bars)) return symbol;
    if (stateCount == 2) {
        for (const auto& [type, planet] : {std::pair{DecoderType::kPostnet, false}, {DecoderType::kPlanet, true}})
            if (settings.IsEnabled(type))
                if (auto symbol = Postnet::Decode(bars, planet)) return symbol;
        return std::nullopt;
    }
    if (settings.IsEnabled(DecoderType::kAustralianPost))
        if (auto symbol = AustralianPost::Decode(bars)) return symbol;
    if (settings.IsEnabled(DecoderType::kRoyalMail))
        if (auto symbol = RoyalMail::Decode(bars, settings, RMSubtype::kRoyalMail)) return symbol;
    if (settings.IsEnabled(DecoderType::kKIX))
        if (auto symbol = ReadKix(bars, turned, settings)) return symbol;
    if (settings.IsEnabled(DecoderType::kJapanesePost))
        if (auto symbol = RoyalMail::Decode(bars, settings, RMSubtype::kJapanesePost)) return symbol;
    return std::nullopt;
}

}  // namespace NSZentrova::linear
