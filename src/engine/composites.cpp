#include "engine/composites.h"

#include <algorithm>
#include <array>

#include "engine/readers/linear_reader.h"
#include "engine/readers/pdf417_reader.h"
#include "foundation/text.h"
#include "linear/upc_ean/upc_ean.h"
#include "model/options.h"

namespace NSZentrova {
namespace {

bool IsComponent(const BaseResult& result) { return result.linkageFlag && !IsLinear(result.barcodeType); }

// UPC and EAN have no linkage flag, so any of them may carry a component.
bool MayCarryComponent(const BaseResult& result) {
    return IsLinear(result.barcodeType) && (result.linkageFlag || IsRetail(result.barcodeType));
}

// The corners of a component are in the order of reading, so its last row tells where the linear symbol must be.
bool IsBelow(const BaseResult& linear, const BaseResult& component) {
    constexpr float kWidestGap =
        0.25f;  // of the component's width; the bars may have been read over part of their height
    const ZVQuad& upper = component.location;
    const ZVPoint foot = ZVMiddlePoint(upper[3], upper[2]);
    const ZVPoint down = Normalized(foot - ZVMiddlePoint(upper[0], upper[1]));
    const ZVPoint reach = foot + down * (kWidestGap * Length(upper[2] - upper[3]));
    ZVPoint from = foot, to = reach;
    return Dot(linear.location.Centre() - foot, down) > 0 && ZVCropLineToRect(from, to, linear.location);
}

// The strip that adjoins the side from `a` to `b` of an outline, `depth` pixels along the bars, which point `outwards`.
ZVRegion RegionBeside(ZVPoint a, ZVPoint b, ZVPoint outwards, float depth, ZVRegionType type) {
    const ZVPoint bars = Normalized(outwards) * depth;
    ZVQuad corners{a, b, b + bars, a + bars};
    if (!ZVIsClockwise(corners)) corners = {b, a, a + bars, b + bars};
    return {.corners = corners, .type = type, .angle = WrapAngle(-AngleOf(bars), kPi), .score = 1};
}

// A short GS1-128 or a DataBar is about as wide as its component, a long GS1-128 several times wider.
void SeekLinearSymbol(const BaseResult& component, const RegionDecoder& decodeRegion) {
    constexpr float kDepth = 0.2f;
    constexpr float kOverhangPercent = 100;
    const ZVQuad& upper = component.location;
    ZVPoint left = upper[3], right = upper[2];
    const float depth = kDepth * Length(right - left);
    ZVExpandLine(left, right, kOverhangPercent);
    ZVRegion region =
        RegionBeside(left, right, upper[3] - upper[0] + upper[2] - upper[1], depth, ZVRegionType::kBelowStacked);
    decodeRegion(region);
}

// A component has 3 to 90 rows, and must fill a third of a strip to be found in it.
// The ends of the bars that a linear symbol's outline gives, on the side from `a` to `b`, squared to the bars: its
// sides give their direction more surely than its ends do where those were found on few lines, and a row a few
// pixels high is lost to lines that slant across it. None where that changes nothing.
std::optional<std::pair<ZVPoint, ZVPoint>> SquaredToBars(ZVPoint a, ZVPoint b, ZVPoint down) {
    constexpr float kLeastShift = 0.5f;  // pixels
    const ZVPoint along = Normalized(Perpendicular(down)) * (Cross(down, b - a) > 0 ? -1.f : 1.f);
    const ZVPoint middle = ZVMiddlePoint(a, b);
    const ZVPoint half = along * (Dot(b - a, along) / 2);
    if (Length(middle + half - b) < kLeastShift) return std::nullopt;
    return std::pair(middle - half, middle + half);
}

// A component lies above its linear symbol or, turned, below it, as deep as a part of the symbol's width. The strips
// are laid along the outline's ends and, where they slant across the bars, square to the bars too.
std::optional<BaseResult> SearchStrips(Frame& frame, const BaseResult& linear, StackedLook look) {
    constexpr std::array kDepthsInWidths{0.12f, 0.3f, 0.05f, 0.75f, 1.8f};
    const pdf417::Variants variants{.standard = linear.barcodeType == BarcodeType::kCode128};  // CC-C
    const ZVQuad& bars = linear.location;
    const ZVPoint down = bars[3] - bars[0] + bars[2] - bars[1];
    std::vector<std::pair<ZVPoint, ZVPoint>> tops{{bars[0], bars[1]}};
    std::vector<std::pair<ZVPoint, ZVPoint>> bottoms{{bars[3], bars[2]}};
    if (const auto top = SquaredToBars(bars[0], bars[1], down)) tops.push_back(*top);
    if (const auto bottom = SquaredToBars(bars[3], bars[2], down)) bottoms.push_back(*bottom);
    for (const float share : kDepthsInWidths) {
        const float depth = share * Length(bars[1] - bars[0]);
        std::vector<ZVRegion> strips;
        for (size_t k = 0; k < std::max(tops.size(), bottoms.size()); ++k) {
            if (k < tops.size())
                strips.push_back(RegionBeside(tops[k].first, tops[k].second, -down, depth, ZVRegionType::kAboveLinear));
            if (k < bottoms.size())
                strips.push_back(
                    RegionBeside(bottoms[k].first, bottoms[k].second, down, depth, ZVRegionType::kBelowLinear));
        }
        for (const ZVRegion& region : strips) {
            if (frame.Images().deadline.Passed()) return std::nullopt;
            auto found = ReadStackedSymbol(frame, region, variants, look);
            if (found && IsComponent(*found) && IsBelow(linear, *found)) return found;
        }
    }
    return std::nullopt;
}

// Most retail symbols have no component, so they are not worth the same effort.
bool IsWorthEffort(const BaseResult& linear, const Config& config) { return linear.linkageFlag || config.Speed() >= 2; }

// Whether the strip beside the outline's side from `a` to `b`, `depth` pixels deep towards `outwards`, is as busy with
// edges as the rows of a component are. Paper is not, nor is most of what is printed beside a retail symbol.
bool IsBusyBeside(Frame& frame, ZVPoint a, ZVPoint b, ZVPoint outwards, float depth) {
    constexpr int kSamples = 16;  // each way
    constexpr float kBusyShare = 0.3f;
    const ZVImage& edges = frame.Images().Magnitudes(1);
    const ZVPoint across = Normalized(outwards) * depth;
    int busy = 0;
    int seen = 0;
    for (int i = 0; i < kSamples; ++i)
        for (int j = 0; j < kSamples; ++j) {
            const ZVPoint point = Lerp(a, b, (i + 0.5f) / kSamples) + across * ((j + 0.5f) / kSamples);
            const int x = Round(point.x);
            const int y = Round(point.y);
            if (x < 0 || y < 0 || x >= edges.width || y >= edges.height) continue;
            ++seen;
            busy += edges.At(x, y) != 0 ? 1 : 0;
        }
    return seen > 0 && static_cast<float>(busy) >= kBusyShare * static_cast<float>(seen);
}

// Composites were asked for, and what lies beside the symbol may be one.
bool MayHaveComponentBeside(Frame& frame, const BaseResult& linear) {
    constexpr float kDepth = 0.12f;  // of the symbol's width: the shallowest components
    if (!frame.config.enableComposite) return false;
    const ZVQuad& bars = linear.location;
    const ZVPoint down = bars[3] - bars[0] + bars[2] - bars[1];
    const float depth = kDepth * Length(bars[1] - bars[0]);
    return IsBusyBeside(frame, bars[0], bars[1], -down, depth) || IsBusyBeside(frame, bars[3], bars[2], down, depth);
}

std::optional<BaseResult> SeekComponent(Frame& frame, const BaseResult& linear) {
    using enum StackedLook;
    const bool worthEffort = IsWorthEffort(linear, frame.config) || MayHaveComponentBeside(frame, linear);
    for (const StackedLook look : {kAsFound, kSharpened, kEnlarged}) {
        if (auto component = SearchStrips(frame, linear, look)) return component;
        if (!worthEffort) break;
    }
    return std::nullopt;
}

// AI (01) with the symbol's digits, less any add-on, as a GTIN-14.
std::string RetailElementString(const BaseResult& result, const Config& config) {
    constexpr size_t kGtinLength = 14;
    std::string digits(AsText(result.binaryData));
    const bool isShortForm = result.barcodeType == BarcodeType::kUpcE || result.barcodeType == BarcodeType::kUpcE1;
    if (isShortForm && !config[result.decoderType].expandToUPCA) {
        if (result.barcodeType == BarcodeType::kUpcE && options::upceLeadingZero == 0) digits.insert(0, 1, '0');
        digits = linear::UpcEan::UpceToUpca(digits.substr(0, 8)).value_or(digits);
    }
    const size_t length = result.barcodeType == BarcodeType::kEan8    ? 8
                          : result.barcodeType == BarcodeType::kEan13 ? 13
                                                                      : 12;
    digits.resize(length);
    return "01" + std::string(kGtinLength - length, '0') + digits;
}

// The length of an element, with its AI, where GS1 has fixed it by the first two digits; these need no separator.
std::optional<size_t> PredefinedLength(std::string_view element) {
    struct Range {
        std::string_view first, last;
        size_t length;
    };
    constexpr std::array<Range, 7> kRanges{{{"00", "00", 20},
                                            {"01", "03", 16},
                                            {"04", "04", 18},
                                            {"11", "19", 8},
                                            {"20", "20", 4},
                                            {"31", "36", 10},
                                            {"41", "41", 16}}};
    const std::string_view prefix = element.substr(0, 2);
    for (const Range& range : kRanges)
        if (prefix >= range.first && prefix <= range.last) return range.length;
    return std::nullopt;
}

bool EndsInVariableLengthField(std::string_view elements) {
    elements.remove_prefix(elements.rfind(kGroupSeparator) + 1);
    while (!elements.empty()) {
        const auto length = PredefinedLength(elements);
        if (!length || *length > elements.size()) return true;
        elements.remove_prefix(*length);
    }
    return false;
}

void Join(BaseResult& linear, const BaseResult& component, const Config& config) {
    std::string elements =
        IsRetail(linear.barcodeType) ? RetailElementString(linear, config) : std::string(AsText(linear.binaryData));
    if (EndsInVariableLengthField(elements)) elements += kGroupSeparator;
    elements += AsText(component.binaryData);
    linear.binaryData.assign(elements.begin(), elements.end());
    linear.textualData = ZentrovaResult::binaryToTextual(linear.binaryData, config.encodingCharacterSet);
    linear.gs1 = true;
    linear.extra.insert_or_assign("gs1", "1");
    linear.linkageFlag = false;
    linear.extra.erase("link");

    std::vector<ZVPoint> corners(linear.location.begin(), linear.location.end());
    corners.insert(corners.end(), component.location.begin(), component.location.end());
    linear.location = OrientedBounds(corners, Normalized(component.location[1] - component.location[0]));
    linear.polygonLocation.clear();
}

// Takes the components out of the results, which also leaves room there for their linear symbols.
std::vector<BaseResult> TakeComponents(std::vector<BaseResult>& results) {
    const auto first = std::stable_partition(results.begin(), results.end(), std::not_fn(IsComponent));
    std::vector<BaseResult> components(std::make_move_iterator(first), std::make_move_iterator(results.end()));
    results.erase(first, results.end());
    return components;
}

std::optional<BaseResult> ComponentOf(const BaseResult& linear, const std::vector<BaseResult>& known, Frame& frame) {
    const auto above = std::ranges::find_if(known, [&](const BaseResult& other) { return IsBelow(linear, other); });
    return above != known.end() ? *above : SeekComponent(frame, linear);
}

// The linear symbols that carry components and have not been asked for have not been read, yet their components lie
// beside them, where the stacked readers hardly find them: the region finder sees both halves as one block of bars.
// So in a frame that has given nothing, the most promising regions are read for those symbols, to seek their
// components beside them.
std::vector<BaseResult> ReadUnwantedHosts(Frame& frame) {
    constexpr std::array kHostTypes{DecoderType::kEan13,          DecoderType::kEan8,           DecoderType::kUpcA,
                                    DecoderType::kUpcE,           DecoderType::kCode128,        DecoderType::kDatabar14,
                                    DecoderType::kDatabarLimited, DecoderType::kDatabarExpanded};
    constexpr std::array<size_t, 4> kMostRegions{2, 3, 4, 6};  // by speed
    std::vector<DecoderType> unwanted;
    for (const DecoderType type : kHostTypes)
        if (!frame.config.IsEnabled(type)) unwanted.push_back(type);
    std::vector<BaseResult> hosts;
    if (unwanted.empty() || !frame.Results().empty()) return hosts;
    size_t regionsLeft = kMostRegions[frame.config.Speed()];
    for (const ZVRegion& region : frame.Regions()) {
        if (regionsLeft == 0 || frame.IsFinished()) break;
        const bool hasBars = region.type == ZVRegionType::kUndecided || region.type == ZVRegionType::kLinear;
        if (!hasBars || frame.IsRead(region)) continue;
        --regionsLeft;
        for (BaseResult& host : ReadLinearSymbols(frame, region, unwanted))
            if (MayCarryComponent(host)) hosts.push_back(std::move(host));
    }
    return hosts;
}

}  // namespace

void JoinComposites(Frame& frame, const RegionDecoder& decodeRegion) {
    std::vector<BaseResult>& results = frame.Results();
    const std::vector<BaseResult> components = TakeComponents(results);
    for (const BaseResult& component : components) {
        const auto carries = [&](const BaseResult& r) { return MayCarryComponent(r) && IsBelow(r, component); };
        if (std::ranges::none_of(results, carries)) SeekLinearSymbol(component, decodeRegion);
    }
    for (BaseResult& result : results)
        if (MayCarryComponent(result))
            if (const auto component = ComponentOf(result, components, frame)) Join(result, *component, frame.config);
    std::erase_if(results, [](const BaseResult& result) { return result.linkageFlag; });
}

void AddComponents(Frame& frame) {
    if (!frame.Wants(DecoderType::kPDF417Micro) && !frame.Wants(DecoderType::kPDF417)) return;
    const auto seekComponent = [&frame](const BaseResult& linear) {
        const auto isItsComponent = [&](const BaseResult& r) { return IsComponent(r) && IsBelow(linear, r); };
        const bool wanted = frame.Wants(DecoderType::kPDF417Micro) || linear.barcodeType == BarcodeType::kCode128;
        if (!wanted || frame.IsFinished() || !MayCarryComponent(linear) ||
            std::ranges::any_of(frame.Results(), isItsComponent))
            return;
        if (auto component = SeekComponent(frame, linear)) frame.Add(std::move(*component));
    };
    const std::vector<BaseResult> read = frame.Results();
    for (const BaseResult& linear : read)
        if (IsWorthEffort(linear, frame.config)) seekComponent(linear);
    // A symbol read for no other purpose is worth it, whatever it is.
    for (const BaseResult& host : ReadUnwantedHosts(frame)) seekComponent(host);
}

}  // namespace NSZentrova
