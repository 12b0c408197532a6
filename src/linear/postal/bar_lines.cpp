#include "linear/postal/bar_lines.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/scan_line.h"

namespace NSZentrova::linear {
namespace {

constexpr float kSampleStep = 0.5f;  // pixels between the samples of the lines across the bars
constexpr int kThresholdStep = 16;
constexpr float kMaxSpacingRatio = 1.2f;  // between neighbouring gaps from one bar centre to the next

// The centres of the inner runs of one colour on the line, which must be evenly spaced; their count, or 0.
int ZVGetBWCenters(ScanLine& line, int threshold, bool dark, int dilation, std::vector<ZVPoint>& centres) {
    constexpr int kMinSamples = 3;
    constexpr int kMinRuns = 3;
    centres.clear();
    if (line.samplesCount() < kMinSamples) return 0;
    const int count = line.GetElementsByThreshold(static_cast<float>(threshold), 0, dilation);
    if (count < kMinRuns) return 0;
    const LineElements& runs = line.elements();
    for (int run = 1; run < count - 1; ++run) {
        if (runs.IsDark(run) != dark) continue;
        centres.push_back(ZVMiddlePoint(runs.Point(run), runs.Point(run + 1)));
        const size_t n = centres.size();
        if (n >= 3 && ZVPositiveDeviation(Length(centres[n - 1] - centres[n - 2]),
                                          Length(centres[n - 2] - centres[n - 3])) > kMaxSpacingRatio)
            return 0;
    }
    return static_cast<int>(centres.size());
}

// Beyond the picture lies paper, where a bar that reaches the picture's edge ends. The rows and columns that pad an
// image out beyond its content only repeat its last ones.
constexpr float kPaper = 255;

// Pixels are centred on whole coordinates, and the picture reaches half a pixel beyond the centres of its outermost.
bool IsInPicture(ZVPoint p, const ZVImage& image) {
    constexpr float kHalfPixel = 0.5f;
    return p.x >= -kHalfPixel && p.y >= -kHalfPixel &&
           p.x < static_cast<float>(std::min(image.width, image.contentWidth)) - kHalfPixel &&
           p.y < static_cast<float>(std::min(image.height, image.contentHeight)) - kHalfPixel;
}

// Where bars are dotted, the darkest of the four pixels at and after a point stands for it.
float DarkestAround(const ZVImage& image, ZVPoint p) {
    if (!IsInPicture(p, image)) return kPaper;
    const int x = std::max(Truncate(p.x), 0);
    const int y = std::max(Truncate(p.y), 0);
    const int right = IsInPicture(ToPoint({x + 1, y}), image) ? 1 : 0;
    const int down = IsInPicture(ToPoint({x, y + 1}), image) ? 1 : 0;
    return std::min({image.At(x, y), image.At(x + right, y), image.At(x, y + down), image.At(x + right, y + down)});
}

float GreyAt(const ZVImage& image, ZVPoint p, int dilation) {
    if (!IsInPicture(p, image)) return kPaper;
    return dilation > 0 ? DarkestAround(image, p) : Bilinear(image, p);
}

// Walks from `from` along `direction` while the pixels across the walk, `searchWidth` wide, keep the grey `mean`.
ZVPoint WalkAlongBar(const ZVImage& image, ZVPoint from, ZVPoint direction, float mean, int maxSteps, float maxGap,
                     int tolerance, int searchWidth) {
    ZVPoint reached = from;
    ZVPoint position = from;
    int misses = 0;
    for (int step = 0; step < maxSteps && static_cast<float>(misses) <= maxGap; ++step) {
        position += direction;
        ZVPoint candidate = position;
        float closest = kNoAgreement;
        for (int k = -(searchWidth / 2); k <= searchWidth / 2; ++k) {
            const ZVPoint p = position + ZVPoint{direction.y, -direction.x} * static_cast<float>(k);
            const float difference = std::abs(DarkestAround(image, p) - mean);
            if (difference < closest) {
                closest = difference;
                candidate = p;
            }
        }
        if (closest < static_cast<float>(tolerance)) {
            reached = position = candidate;
            misses = 0;
        } else {
            ++misses;
        }
    }
    return reached;
}

// The centres of the block's bars seen near one of its sides: from `segment`, lines are tried one `step` apart,
// inwards.
struct Segment {
    ZVPoint from;
    ZVPoint to;
};

bool FindCentres(const ZVImage& image, const ZVCharacterBlock& block, Segment segment, Segment step, int tries,
                 int dilation, bool edgesArePicture, std::array<int, 3>& thresholds, std::vector<ZVPoint>& centres) {
    const int expected = (block.elementCount + 1) / 2;
    ScanLine line;
    for (int k = 0; k < tries; ++k, segment.from += step.from, segment.to += step.to) {
        if (!line.Construct(image, segment.from, segment.to, kSampleStep, false, {.imageEdge = edgesArePicture}) ||
            line.samplesCount() <= 2)
            continue;
        if (dilation > 0) {
            const auto [darkest, lightest] = std::ranges::minmax(line.DilatedPixels(dilation));
            const int mid = (darkest + lightest) / 2;
            thresholds = {mid, mid + kThresholdStep, mid - kThresholdStep};
        }
        for (const int threshold : thresholds)
            if (ZVGetBWCenters(line, threshold, block.firstIsDark, dilation, centres) == expected) return true;
    }
    return false;
}

}  // namespace

std::vector<BarLine> ZVGetBarsLinesFromBlock(const ZVImage& image, const ZVCharacterBlock& block, bool lastOfSymbol,
                                             int dilation, bool edgesArePicture) {
    // Half a run before the first bar; the whole of the last bar, or none of the bar that begins the next block.
    constexpr double kLeadRuns = 0.5;
    constexpr double kLastBarRuns = 0.66;
    constexpr double kNextBarRuns = 0.33;
    const float height = (block.StartEdgeLength() + block.EndEdgeLength()) / 2;
    const int tries = static_cast<int>(height + 1) / 2;
    if (tries < 1 || block.elementCount <= 0) return {};

    const double runPercent = 100.0 / block.elementCount;
    const auto lead = static_cast<float>(runPercent * kLeadRuns);
    const auto trail = static_cast<float>(lastOfSymbol ? runPercent * kLastBarRuns : -runPercent * kNextBarRuns);
    const Segment step{(block.last.start - block.first.start) / height, (block.last.end - block.first.end) / height};
    Segment sideA{block.first.start, block.first.end};
    Segment sideB{block.last.start, block.last.end};
    ZVExpandLineDual(sideA.from, sideA.to, lead, trail);
    ZVExpandLineDual(sideB.from, sideB.to, lead, trail);

    const int base = block.bestThreshold;
    std::array thresholds{base, base + kThresholdStep, base - kThresholdStep};
    std::vector<ZVPoint> centresA;
    std::vector<ZVPoint> centresB;
    if (!FindCentres(image, block, sideA, step, tries, dilation, edgesArePicture, thresholds, centresA) ||
        !FindCentres(image, block, sideB, {-step.from, -step.to}, tries, dilation, edgesArePicture, thresholds,
                     centresB))
        return {};

    constexpr float kStepsFactor = 4;
    constexpr float kMaxGap = 3;    // pixels of noise that a bar may cross
    constexpr int kTolerance = 64;  // grey levels
    constexpr int kSearchWidth = 3;
    std::vector<BarLine> lines;
    for (size_t k = 0; k < centresA.size(); ++k) {
        BarLine& line = lines.emplace_back(BarLine{centresA[k], centresB[k]});
        ZVExpandLineByColor(line, kStepsFactor, kMaxGap, kTolerance, image, kSearchWidth, dilation);
    }
    return lines;
}

void ZVExpandLineByColor(BarLine& line, float stepsFactor, float maxGap, int tolerance, const ZVImage& image,
                         int searchWidth, int dilation) {
    const int samples = static_cast<int>(line.Length() + 1);
    const ZVPoint direction = Normalized(line.end - line.start);
    float sum = 0;
    for (int k = 0; k < samples; ++k) sum += GreyAt(image, line.start + direction * static_cast<float>(k), dilation);
    const float mean = sum / static_cast<float>(samples);
    const auto maxSteps = static_cast<int>(stepsFactor * static_cast<float>(samples));
    if (maxSteps <= 0) return;
    line.end = WalkAlongBar(image, line.end, direction, mean, maxSteps, maxGap, tolerance, searchWidth);
    line.start = WalkAlongBar(image, line.start, -direction, mean, maxSteps, maxGap, tolerance, searchWidth);
}

}  // namespace NSZentrova::linear
