#include "linear/scan/oned_base.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

namespace NSZentrova::linear {
namespace {

constexpr float kMaxSkew = 0.2f;  // radians between a scan line and the direction in which its bars read

// The mean direction of the gradients along a segment, as the one of its two senses that is closer to the segment's.
// Squaring the gradients makes the rising and falling edges of a bar add up instead of cancel.
float ZVGetBarsAngle2Pi(const ZVImage& image, ZVPoint from, ZVPoint to) {
    const float hint = AngleOf(to - from);
    const int samples = Truncate(ZVDistanceBetweenTwoPoints(from, to)) + 1;
    ZVPoint doubled;
    for (int i = 0; i <= samples; ++i) {
        const auto [x, y] = Round(Lerp(from, to, static_cast<float>(i) / static_cast<float>(samples)));
        if (!image.Contains(x - 1, y - 1) || !image.Contains(x + 1, y + 1)) continue;
        const int falling = image.At(x + 1, y + 1) - image.At(x - 1, y - 1);
        const int rising = image.At(x + 1, y - 1) - image.At(x - 1, y + 1);
        const ZVPoint gradient = ToPoint({falling + rising + 2 * (image.At(x + 1, y) - image.At(x - 1, y)),
                                          falling - rising + 2 * (image.At(x, y + 1) - image.At(x, y - 1))});
        doubled += {gradient.x * gradient.x - gradient.y * gradient.y, 2 * gradient.x * gradient.y};
    }
    if (doubled == ZVPoint{}) return hint;
    const float angle = AngleOf(doubled) / 2;
    return ZVMinAnglesDifference2Pi(angle, hint) <= kPi / 2 ? angle : angle + kPi;
}

// Moves the ends of a segment onto the picture. False when it misses the picture.
bool CropToPicture(std::span<const PictureColumns> rows, ZVPoint& from, ZVPoint& to) {
    constexpr int kRefinements = 4;  // halvings of a pixel
    const auto shows = [&](ZVPoint point) {
        const int row = Round(point.y);
        return row >= 0 && row < std::ssize(rows) && rows[row].Contains(point.x);
    };
    const int steps = Truncate(ZVDistanceBetweenTwoPoints(from, to)) + 1;
    const auto at = [&](float t) { return Lerp(from, to, t); };
    // Where the segment crosses the picture's edge, in shares of it, between a share that shows the picture and one
    // that does not.
    const auto edge = [&](float inside, float outside) {
        for (int k = 0; k < kRefinements; ++k) {
            const float middle = (inside + outside) / 2;
            (shows(at(middle)) ? inside : outside) = middle;
        }
        return inside;
    };
    const auto share = [&](int i) { return static_cast<float>(i) / static_cast<float>(steps); };
    int first = 0;
    while (first <= steps && !shows(at(share(first)))) ++first;
    if (first > steps) return false;
    int last = steps;
    while (!shows(at(share(last)))) --last;
    const float start = first > 0 ? edge(share(first), share(first - 1)) : 0;
    const float end = last < steps ? edge(share(last), share(last + 1)) : 1;
    std::tie(from, to) = std::pair(at(start), at(end));
    return true;
}

}  // namespace

bool ScanContext::Sample(ScanLine& line, ZVPoint from, ZVPoint to, bool sharpened, float lineStep) const {
    PaperBeyondEdge paper{.imageEdge = imageEdges == ImageEdges::kPictureEdges};
    if (!pictureRows.empty()) {
        const ZVPoint requestedFrom = from;
        const ZVPoint requestedTo = to;
        if (!CropToPicture(pictureRows, from, to)) {
            line.Clear();
            return false;
        }
        paper.before = ZVDistanceBetweenTwoPoints(requestedFrom, from);
        paper.after = ZVDistanceBetweenTwoPoints(to, requestedTo);
    }
    if (!line.Construct(image, from, to, lineStep > 0 ? lineStep : step, sharpened, paper)) return false;
    samplesTaken += line.samplesCount();
    return true;
}

void OnedBase::SetStartThresholds(int count, int step) {
    params_.thresholdCount = count;
    params_.thresholdStep = step;
}

void OnedBase::CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const {
    CheckStartsWhere(line, cache, [](RunCursor /*runs*/) { return true; });
}

// A start crossed at a slant is read again across its own bars. What that finds is kept, and stands for the start where
// it is the start's own character.
void OnedBase::AddStart(const ZVOnedCharResult& start, const ScanLine& line, CharacterCache& cache) const {
    const Match across = ReadAcrossWhenAskew(start, line);
    if (across) AddResultToCache(*across, cache);
    if (!across || across->value != start.value) AddResultToCache(start, cache);
}

// A start pattern that the line crosses at a slant, read as a character on a line of its own along the pattern; none
// for a start that the line crosses square to its bars.
Match OnedBase::ReadAcrossWhenAskew(const ZVOnedCharResult& start, const ScanLine& line) const {
    constexpr float kOvershoot = 2;
    constexpr float kWidthTolerance = 1.7f;
    if (start.direction < 0 || params_.family != OnedFamily::kLinear) return std::nullopt;
    if (ZVMinAnglesDifference2Pi(line.angle(), ReadingAngle(start.span)) <= kMaxSkew) return std::nullopt;

    const ZVPoint overshoot = Normalized(start.span.end - start.span.start) * kOvershoot;
    ScanLine own;
    context_.Sample(own, start.span.start - overshoot, start.span.end + overshoot);
    if (own.GetElementsByThreshold(static_cast<float>(start.threshold)) <= params_.startRunsNeeded) return std::nullopt;
    const RunCursor runs(own.elements(), 1, 1);
    if (runs.IsDark() != start.firstIsDark) return std::nullopt;
    return CheckCharacter(
        runs, {.position = 1, .expectedWidth = start.span.Width() / context_.step, .widthTolerance = kWidthTolerance});
}

float OnedBase::ReadingAngle(const CharacterSpan& span) const {
    return params_.measureBarsAngle ? ZVGetBarsAngle2Pi(context_.image, span.start, span.end)
                                    : AngleOf(span.end - span.start);
}

ZVOnedDetectorResult OnedBase::MakeResult(BarcodeType type, std::string_view name, std::string bytes) {
    std::string text = bytes.substr(0, bytes.find('\0'));
    return {.barcodeType = type, .name = name, .bytes = std::move(bytes), .text = std::move(text)};
}

bool OnedBase::LeansOnPictureEdge(const SymbolCandidate& candidate, float zoneInRuns) const {
    const ZVCharacterBlock& start = candidate.Block(0);
    const ZVCharacterBlock& stop = candidate.Block(candidate.positions.size() - 1);
    const float zone =
        zoneInRuns * (start.first.Width() + start.last.Width()) / 2 / static_cast<float>(params_.startElements);
    return LeansOnPictureEdge(ZVQuad(start.first.start, stop.first.end, stop.last.end, start.last.start), zone);
}

bool OnedBase::LeansOnPictureEdge(const ZVQuad& ends, float zone) const {
    const ZVImage& image = context_.image;
    const auto inPicture = [&](ZVPoint point) {
        const ZVPointInt pixel = Round(point);
        if (pixel.x < 0 || pixel.y < 0 || pixel.x >= std::min(image.width, image.contentWidth) ||
            pixel.y >= std::min(image.height, image.contentHeight))
            return false;
        return context_.pictureRows.empty() || context_.pictureRows[pixel.y].Contains(point.x);
    };
    const ZVPoint top = Normalized(ends[1] - ends[0]) * zone;
    const ZVPoint bottom = Normalized(ends[2] - ends[3]) * zone;
    return !std::ranges::all_of(std::array{ends[0] - top, ends[1] + top, ends[2] + bottom, ends[3] - bottom},
                                inPicture);
}

DecodedSymbol OnedBase::ResultInRange(BarcodeType type, std::string_view name, std::string bytes) const {
    if (!Settings(type).AcceptsLength(bytes.size())) return std::nullopt;
    return MakeResult(type, name, std::move(bytes));
}

}  // namespace NSZentrova::linear
