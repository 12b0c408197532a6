#include "documents/mrz/text_block.h"

#include <allheaders.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

#include "foundation/geometry.h"

namespace NSZentrova {
namespace {

constexpr int kBorder = 10;
constexpr int kSmallestCharacter = 4;
// Characters near the ends of a strip may be clipped or be noise, so the typical size comes from those between.
constexpr float kMiddleStart = 0.2f;
constexpr float kMiddleEnd = 0.8f;
// How far a character may stray from the typical one: in width and height, and in area.
constexpr float kLargestSize = 1.5f;
constexpr float kSmallestArea = 0.5f;
constexpr float kLargestArea = 2.5f;

ZVQuad CornersOf(ZVRectInt box) { return ToRect(box).Corners(); }

// The blobs that are about as large as those in the middle of the strip, from the left.
std::vector<ZVRectInt> CharacterBoxes(Pix* strip, int threshold) {
    std::vector<ZVRectInt> boxes;
    ZVPoint sizeSum;
    float areaSum = 0;
    int count = 0;
    for (const Blob& blob : FindBlobs(strip, threshold)) {
        const ZVRectInt& box = blob.box;
        if (std::min(box.width, box.height) < kSmallestCharacter) continue;
        boxes.push_back(box);
        if (box.x <= kMiddleStart * pixGetWidth(strip) || box.x + box.width >= kMiddleEnd * pixGetWidth(strip))
            continue;
        sizeSum += ToPoint({box.width, box.height});
        areaSum += box.width * box.height;
        ++count;
    }
    if (count == 0) return {};
    const ZVPoint largest = sizeSum / count * kLargestSize;
    std::erase_if(boxes, [&](const ZVRectInt& box) {
        const float relativeArea = box.width * box.height / (areaSum / count);
        return box.width > largest.x || box.height > largest.y || relativeArea < kSmallestArea ||
               relativeArea > kLargestArea;
    });
    std::ranges::stable_sort(boxes, {}, &ZVRectInt::x);
    return boxes;
}

bool AreNeighbours(ZVRectInt a, ZVRectInt b) {
    constexpr float kWidestGap = 12;
    for (const ZVPoint& corner : CornersOf(a))
        for (const ZVPoint& other : CornersOf(b))
            if (Length(other - corner) <= kWidestGap) return true;
    return false;
}

// Goes outward from the two middle boxes, and keeps each box that has a neighbour further in.
std::vector<ZVRectInt> ConnectedToMiddle(std::span<const ZVRectInt> boxes) {
    const int middle = std::ssize(boxes) / 2;
    std::vector<ZVRectInt> kept{boxes[middle - 1], boxes[middle]};
    const auto touches = [](std::span<const ZVRectInt> others, ZVRectInt box, int inward) {
        return std::ranges::any_of(
            others, [&](ZVRectInt other) { return (other.x - box.x) * inward > 0 && AreNeighbours(box, other); });
    };
    for (int i = middle - 2; i >= 0; --i)
        if (touches(kept, boxes[i], 1) || touches(boxes.subspan(middle), boxes[i], 1)) kept.push_back(boxes[i]);
    for (const ZVRectInt& box : boxes.subspan(middle + 1))
        if (touches(kept, box, -1)) kept.push_back(box);
    return kept;
}

ZVRectInt ExtentOf(std::span<const ZVRectInt> boxes) {
    std::vector<ZVPoint> corners;
    for (const ZVRectInt& box : boxes) std::ranges::copy(CornersOf(box), std::back_inserter(corners));
    const ZVRect extent = ZVPointsToRectangle(corners);
    return {Round(extent.x), Round(extent.y), Round(extent.width), Round(extent.height)};
}

// The size of a character in a strip.
struct CharacterSize {
    float width = 0;
    float height = 0;
};

// The value at or below which half of the weight lies.
float WeightedMedian(std::vector<std::pair<int, int>> valuesAndWeights) {
    std::ranges::sort(valuesAndWeights);
    int64_t total = 0;
    for (const auto& [value, weight] : valuesAndWeights) total += weight;
    int64_t below = 0;
    for (const auto& [value, weight] : valuesAndWeights)
        if ((below += weight) * 2 >= total) return static_cast<float>(value);
    return 0;
}

// Of the blobs in the middle of the strip, each counted by its area: specks of security print and pieces of broken
// strokes are many but small, and drag an average well below the characters' size.
std::optional<CharacterSize> TypicalCharacter(std::span<const ZVRectInt> blobs, int stripWidth) {
    std::vector<std::pair<int, int>> widths;
    std::vector<std::pair<int, int>> heights;
    for (const ZVRectInt& box : blobs) {
        if (box.x <= kMiddleStart * stripWidth || box.x + box.width >= kMiddleEnd * stripWidth) continue;
        widths.emplace_back(box.width, box.width * box.height);
        heights.emplace_back(box.height, box.width * box.height);
    }
    if (widths.size() < 2) return std::nullopt;
    return CharacterSize{WeightedMedian(std::move(widths)), WeightedMedian(std::move(heights))};
}

// A character or a filler, or a few characters that blur has run together; not a rule, a page's edge or a speck.
bool IsCharacterLike(ZVRectInt box, CharacterSize size) {
    constexpr float kLowest = 0.35f;  // of the typical height: a filler is about half as high as a letter
    constexpr float kHighest = 1.5f;
    constexpr float kWidest = 1.5f;  // of the typical width
    constexpr float kLowestRun = 0.7f;
    constexpr float kWidestRun = 6;
    if (box.height < kLowest * size.height || box.height > kHighest * size.height) return false;
    return box.width <= kWidest * size.width ||
           (box.height >= kLowestRun * size.height && box.width <= kWidestRun * size.width);
}

// Within a character's width of each other along the line, where glare may have bleached one, and within a line's
// height across, so that the lines of a zone hang together however far apart they are printed.
bool AreNear(ZVRectInt a, ZVRectInt b, CharacterSize size) {
    constexpr float kWidestGap = 1;      // in character widths
    constexpr float kTallestGap = 1.5f;  // in character heights
    const int along = std::max(a.x, b.x) - std::min(a.x + a.width, b.x + b.width);
    const int across = std::max(a.y, b.y) - std::min(a.y + a.height, b.y + b.height);
    return along <= kWidestGap * size.width && across <= kTallestGap * size.height;
}

// The character-like blobs that can be reached from the two in the middle in steps between near ones.
std::vector<ZVRectInt> CharactersReachedFromMiddle(Pix* strip, int threshold) {
    std::vector<ZVRectInt> boxes;
    for (const Blob& blob : FindBlobs(strip, threshold))
        if (std::min(blob.box.width, blob.box.height) >= kSmallestCharacter) boxes.push_back(blob.box);
    const auto size = TypicalCharacter(boxes, pixGetWidth(strip));
    if (!size) return {};
    std::erase_if(boxes, [&](const ZVRectInt& box) { return !IsCharacterLike(box, *size); });
    if (boxes.size() < 2) return {};
    std::ranges::stable_sort(boxes, {}, &ZVRectInt::x);

    const std::size_t middle = boxes.size() / 2;
    std::vector<bool> reached(boxes.size());
    reached[middle - 1] = reached[middle] = true;
    std::vector<std::size_t> toVisit{middle - 1, middle};
    std::vector<ZVRectInt> kept;
    while (!toVisit.empty()) {
        const ZVRectInt box = boxes[toVisit.back()];
        toVisit.pop_back();
        kept.push_back(box);
        for (std::size_t other = 0; other < boxes.size(); ++other) {
            if (reached[other] || !AreNear(box, boxes[other], *size)) continue;
            reached[other] = true;
            toVisit.push_back(other);
        }
    }
    return kept;
}

// The distance from a character's middle to the next one's along its line: the mean of the steps between neighbours in
// the same rows that lie near their median. Fillers are spaced as letters are; characters that blur runs together are
// too few to move a median, and the mean is finer than the pixels.
std::optional<float> CharacterPitch(std::span<const ZVRectInt> characters) {
    constexpr std::size_t kFewestSteps = 8;
    constexpr float kNearMedian = 0.15f;
    std::vector<int> doubleSteps;
    for (const ZVRectInt& a : characters) {
        std::optional<int> nearest;
        for (const ZVRectInt& b : characters) {
            const int step = 2 * b.x + b.width - (2 * a.x + a.width);
            const int shared = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
            if (step > 0 && 2 * shared > std::min(a.height, b.height) && (!nearest || step < *nearest)) nearest = step;
        }
        if (nearest) doubleSteps.push_back(*nearest);
    }
    if (doubleSteps.size() < kFewestSteps) return std::nullopt;
    const auto middle = doubleSteps.begin() + std::ssize(doubleSteps) / 2;
    std::ranges::nth_element(doubleSteps, middle);
    const float median = static_cast<float>(*middle);
    float sum = 0;
    int count = 0;
    for (const int step : doubleSteps) {
        if (std::abs(step - median) > kNearMedian * median) continue;
        sum += static_cast<float>(step);
        ++count;
    }
    return sum / count / 2;
}

// The characters of a line of a zone: 30 in each of three lines; 36 or 44 in each of two. Text that runs on to the
// strip's end may be the start or the end of a longer line than it fills.
int ZoneLineLength(float charactersFound, int lines, bool runsOn) {
    constexpr int kOfThreeLines = 30;
    constexpr int kShortOfTwo = 36;
    constexpr int kLongOfTwo = 44;
    constexpr float kSlack = 1.5f;  // characters that blur or a filler's small blob leave uncounted
    if (lines == 3) return kOfThreeLines;
    const bool fillsShort = charactersFound >= kShortOfTwo - kSlack;
    return charactersFound <= kShortOfTwo + kSlack && !(runsOn && fillsShort) ? kShortOfTwo : kLongOfTwo;
}

bool Contains(ZVRectInt outer, ZVRectInt inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Whether a blob beside the text stands in one of its lines: level with one of the text's characters.
bool IsInLineWith(ZVRectInt blob, std::span<const ZVRectInt> characters, CharacterSize size) {
    constexpr float kLevel = 0.25f;  // of a character's height
    return std::ranges::any_of(characters, [&](ZVRectInt character) {
        return std::abs(2 * blob.y + blob.height - (2 * character.y + character.height)) <= 2 * kLevel * size.height;
    });
}

// The darkness of each row inside the border, leaving out the ends of the lines, smoothed over the gaps in letters.
std::vector<int> RowProfile(const ZVImage& block) {
    constexpr int kEnds = 50;
    constexpr int kSmoothingReach = 4;
    std::vector<int> darkness;
    for (int y = kBorder; y < block.height - kBorder; ++y)
        darkness.push_back(std::accumulate(block.Row(y) + kEnds, block.Row(y) + block.width - kEnds, 0,
                                           [](int sum, int grey) { return sum + 255 - grey; }));
    std::vector<int> smoothed(darkness.size());
    for (int y = 0; y < std::ssize(darkness); ++y) {
        const int first = std::max(y - kSmoothingReach, 0);
        const int end = std::min<int>(y + kSmoothingReach + 1, std::ssize(darkness));
        smoothed[y] = std::accumulate(darkness.begin() + first, darkness.begin() + end, 0) / (end - first);
    }
    return smoothed;
}

// The middles of the valleys between lines, as rows of the block. None when no line is seen to end.
std::optional<std::vector<int>> SplitRows(std::span<const int> profile) {
    if (profile.empty()) return std::nullopt;
    const auto mean = std::accumulate(profile.begin(), profile.end(), int64_t{0}) / std::ssize(profile);
    std::vector<int> splits;
    std::optional<int> valleyStart;
    for (int y = 1; y + 1 < std::ssize(profile); ++y) {
        if (profile[y] < mean && profile[y - 1] >= mean) valleyStart = y;
        if (profile[y] > mean && valleyStart) {
            splits.push_back((*valleyStart + y) / 2 + kBorder);
            valleyStart.reset();
        }
    }
    return valleyStart || !splits.empty() ? std::optional(splits) : std::nullopt;
}

// As SplitRows, of a block wide enough to hold a zone.
std::optional<std::vector<int>> SplitRowsOf(Pix* block) {
    constexpr int kNarrowestBlock = 150;
    if (pixGetWidth(block) < kNarrowestBlock) return std::nullopt;
    return SplitRows(RowProfile(ZVImageFromPIX(block)));
}

// Whitens what the neighbouring lines left at the top and bottom.
void ZVCleanPix(Pix* line) {
    constexpr int kInkBelow = 190;
    constexpr float kFragmentHeight = 0.8f;
    const std::vector<Blob> blobs = FindBlobs(line, kInkBelow);
    float meanHeight = 0;
    for (const Blob& blob : blobs) meanHeight += static_cast<float>(blob.box.height) / blobs.size();
    for (const auto& [box, mask] : blobs)
        if (box.height < kFragmentHeight * meanHeight && (box.y == 0 || box.y + box.height == pixGetHeight(line)))
            pixPaintThroughMask(line, mask.get(), box.x, box.y, 255);
}

// The first and last row of a line image that its own print covers: the run round the darkest row of rows at least a
// share as dark. Capitals and digits have no descenders, so the run ends sharply at the top and foot of the print.
std::optional<std::pair<int, int>> PrintRowsOf(const ZVImage& line) {
    constexpr float kShareOfDarkest = 0.25f;
    std::vector<int> darkness;
    darkness.reserve(line.height);
    for (int y = 0; y < line.height; ++y)
        darkness.push_back(std::accumulate(line.Row(y), line.Row(y) + line.width, 0,
                                           [](int sum, int grey) { return sum + 255 - grey; }));
    const auto darkest = std::ranges::max_element(darkness);
    if (darkest == darkness.end() || *darkest <= 0) return std::nullopt;
    const int least = Truncate(*darkest * kShareOfDarkest);
    int top = static_cast<int>(darkest - darkness.begin());
    int bottom = top;
    while (top > 0 && darkness[top - 1] >= least) --top;
    while (bottom + 1 < line.height && darkness[bottom + 1] >= least) ++bottom;
    return std::pair{top, bottom};
}

void WhitenRows(Pix* line, int first, int end) {
    if (end <= first) return;
    Box* rows = boxCreate(0, first, pixGetWidth(line), end - first);
    pixSetInRect(line, rows);
    boxDestroy(&rows);
}

// Whitens the rows beyond the line's own print and a margin. A stroke of security print or of a neighbouring line
// there, in a character's columns, makes the recognizer's box of that character reach the image's edge as if the
// image cut it, and the whole line is then not read. Where the print itself reaches the edge, nothing is beyond it.
void ZVClearBeyondPrint(Pix* line) {
    constexpr float kMargin = 0.25f;  // of the print's height
    const auto rows = PrintRowsOf(ZVImageFromPIX(line));
    if (!rows) return;
    const int margin = Round((rows->second - rows->first + 1) * kMargin);
    WhitenRows(line, 0, rows->first - margin);
    WhitenRows(line, rows->second + margin + 1, pixGetHeight(line));
}

// The columns of a line's image, within its print's rows, that hold ink.
std::vector<bool> InkColumns(const ZVImage& line, int top, int bottom) {
    constexpr int kInkBelow = 160;
    std::vector<bool> ink(line.width, false);
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < line.width; ++x)
            if (line.At(x, y) < kInkBelow) ink[x] = true;
    return ink;
}

// The runs of inkless columns between inked ones, as first column and width.
std::vector<std::pair<int, int>> GapsBetweenInk(const std::vector<bool>& ink) {
    std::vector<std::pair<int, int>> gaps;
    const auto first = std::ranges::find(ink, true);
    int start = -1;
    for (auto x = first - ink.begin(); x < std::ssize(ink); ++x) {
        if (!ink[x] && start < 0) start = static_cast<int>(x);
        if (ink[x] && start >= 0) {
            gaps.emplace_back(start, static_cast<int>(x) - start);
            start = -1;
        }
    }
    return gaps;
}

// The image without the middle columns of each gap wider than `kept`; the gap's soft edges on both sides stay.
ZVImage WithGapsNarrowed(const ZVImage& line, std::span<const std::pair<int, int>> gaps, int kept) {
    std::vector<int> columns;
    std::size_t next = 0;
    for (int x = 0; x < line.width;) {
        if (next == gaps.size() || gaps[next].first != x) {
            columns.push_back(x++);
            continue;
        }
        const auto [start, width] = gaps[next++];
        const int left = std::min(width, (kept + 1) / 2);
        const int right = std::min(width, kept) - left;
        for (int i = 0; i < left; ++i) columns.push_back(start + i);
        for (int i = right; i > 0; --i) columns.push_back(start + width - i);
        x = start + width;
    }
    ZVImage narrowed(static_cast<int>(columns.size()), line.height);
    for (int y = 0; y < line.height; ++y)
        for (int x = 0; x < narrowed.width; ++x) narrowed.At(x, y) = line.At(columns[x], y);
    return narrowed;
}

// The text grown by the most of the blobs beside it, nearest first at either end, within the line's length: a speck or
// a mark beside one end is fewer than the characters that glare parted from the other.
ZVRectInt WithMostCharacters(ZVRectInt text, std::span<const ZVRectInt> beside, float longest) {
    std::vector<int> befores;  // the left edges of the blobs before the text, nearest first
    std::vector<int> afters;   // the right edges of those after it
    for (const ZVRectInt& box : beside) {
        if (box.x + box.width <= text.x) befores.push_back(box.x);
        if (box.x >= text.x + text.width) afters.push_back(box.x + box.width);
    }
    std::ranges::sort(befores, std::greater{});
    std::ranges::sort(afters);
    ZVRectInt best = text;
    std::size_t most = 0;
    for (std::size_t before = 0; before <= befores.size(); ++before) {
        const int left = before == 0 ? text.x : std::min(text.x, befores[before - 1]);
        std::size_t after = 0;
        int right = text.x + text.width;
        while (after < afters.size() && std::max(right, afters[after]) - left <= longest)
            right = std::max(right, afters[after++]);
        if (right - left > longest || before + after <= most) continue;
        most = before + after;
        best = {left, text.y, right - left, text.height};
    }
    return best;
}

}  // namespace

std::optional<TextBlock> CropTextRegion(Pix* strip, int threshold) {
    const std::vector<ZVRectInt> boxes = CharacterBoxes(strip, threshold);
    if (boxes.size() < 2) return std::nullopt;
    return TextWithBorder(strip, ExtentOf(ConnectedToMiddle(boxes)));
}

std::optional<TextBlock> CropTextOfCharacterSize(Pix* strip, int threshold) {
    const std::vector<ZVRectInt> characters = CharactersReachedFromMiddle(strip, threshold);
    if (characters.empty()) return std::nullopt;
    return TextWithBorder(strip, ExtentOf(characters));
}

void RemoveRules(Pix* strip, int threshold) {
    constexpr int kLongestCharacterRun = 64;  // pixels along the strip, whose lines of text are about 24 high
    constexpr int kThickestRule = 4;          // rows
    const int width = pixGetWidth(strip);
    const int height = pixGetHeight(strip);
    l_uint32* data = pixGetData(strip);
    const int wordsPerLine = pixGetWpl(strip);
    const auto grey = [&](int x, int y) { return static_cast<int>(GET_DATA_BYTE(data + y * wordsPerLine, x)); };
    std::vector<uint8_t> rule(static_cast<std::size_t>(width) * height);
    const auto onRule = [&](int x, int y) -> uint8_t& { return rule[static_cast<std::size_t>(y) * width + x]; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            int end = x;
            while (end < width && grey(end, y) < threshold) ++end;
            if (end - x >= kLongestCharacterRun) std::fill_n(&onRule(x, y), end - x, 1);
            x = end + 1;
        }
    }
    // Down each column, a band of rule rows thin enough to be a rule is inked where the stroke above and below it goes
    // on, and paper elsewhere.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height;) {
            if (!onRule(x, y)) {
                ++y;
                continue;
            }
            int end = y;
            while (end < height && onRule(x, end)) ++end;
            if (end - y <= kThickestRule) {
                const bool stroke = y > 0 && end < height && grey(x, y - 1) < threshold && grey(x, end) < threshold;
                const int fill = stroke ? (grey(x, y - 1) + grey(x, end)) / 2 : 255;
                for (int row = y; row < end; ++row) SET_DATA_BYTE(data + row * wordsPerLine, x, fill);
            }
            y = end;
        }
    }
}

// The text within a white border, with the pixel of soft edge that the threshold leaves outside the boxes. Where the
// text comes within the border's width of the strip's right edge, the border there is only as wide as the strip
// leaves. At the bottom the border stays whole: the last line's characters would touch the block's bottom row, and
// the recognizer's reading of such a line is refused.
TextBlock TextWithBorder(Pix* strip, ZVRectInt text) {
    const auto withBorder = [](int start, int length, int limit) {
        return start + length + kBorder >= limit ? limit - std::max(start - kBorder, 0) : length + 2 * kBorder;
    };
    TextBlock block{.ink = text,
                    .area = {std::max(text.x - kBorder, 0), std::max(text.y - kBorder, 0),
                             withBorder(text.x, text.width, pixGetWidth(strip)),
                             withBorder(text.y, text.height, pixGetHeight(strip))}};
    block.pix.reset(pixCreate(block.area.width, text.height + 2 * kBorder, 8));
    pixSetAll(block.pix.get());
    pixRasterop(block.pix.get(), kBorder - 1, kBorder - 1, text.width + 2, text.height + 2, PIX_SRC, strip,
                std::max(text.x - 1, 0), std::max(text.y - 1, 0));
    return block;
}

ZoneLineReach ReachZoneLength(Pix* strip, ZVRectInt text, int lines, int threshold) {
    ZoneLineReach reach{text};
    std::vector<ZVRectInt> boxes;
    for (const Blob& blob : FindBlobs(strip, threshold))
        if (std::min(blob.box.width, blob.box.height) >= kSmallestCharacter) boxes.push_back(blob.box);
    const auto size = TypicalCharacter(boxes, pixGetWidth(strip));
    if (!size) return reach;
    std::erase_if(boxes, [&](const ZVRectInt& box) { return !IsCharacterLike(box, *size); });
    std::vector<ZVRectInt> inside;
    std::vector<ZVRectInt> beside;
    for (const ZVRectInt& box : boxes) (Contains(text, box) ? inside : beside).push_back(box);
    const auto pitch = CharacterPitch(inside);
    if (!pitch) return reach;

    const bool atStart = text.x < size->width;
    const bool atEnd = text.x + text.width > pixGetWidth(strip) - size->width;
    const int length = ZoneLineLength((text.width + *pitch - size->width) / *pitch, lines, atStart || atEnd);
    const float longest = (length - 1) * *pitch + size->width;
    // A pitch measured a little long or short is a character over a whole line.
    constexpr float kFewestLacking = 2;
    if (text.width >= longest - kFewestLacking * *pitch) return reach;
    // Where the text runs on to the strip's end, the box most likely stopped short of the zone there, and the rest of
    // the line lies beyond it rather than across a gap at the other end.
    if (atStart || atEnd) {
        constexpr float kRoom = 2;  // characters beyond the line, for a pitch measured short
        const float lacking = longest - text.width + kRoom * *pitch;
        reach.lackingBefore = atStart ? (atEnd ? lacking / 2 : lacking) : 0;
        reach.lackingAfter = atEnd ? lacking - reach.lackingBefore : 0;
        return reach;
    }
    std::erase_if(beside, [&](const ZVRectInt& box) {
        return box.y < text.y - size->height / 2 || box.y + box.height > text.y + text.height + size->height / 2 ||
               !IsInLineWith(box, inside, *size);
    });
    reach.text = WithMostCharacters(text, beside, longest);
    return reach;
}

PixPtr WithCharactersCloser(Pix* block) {
    // The width of the gaps between characters, over the height of their print, that are told apart from print as
    // high as its pitch, which leaves gaps of about 0.31 of it, and what they are narrowed to.
    constexpr float kWideGap = 0.42f;
    constexpr float kClosedGap = 0.35f;
    constexpr std::size_t kFewestGaps = 10;  // too few to tell the print's spacing
    const auto splits = SplitRowsOf(block);
    if (!splits) return nullptr;
    const ZVImage whole = ZVImageFromPIX(block);
    std::vector<int> bands{0};
    std::ranges::copy(*splits, std::back_inserter(bands));
    bands.push_back(whole.height);

    // Each line's rows, with its gaps; the print's height is the tallest line's, as a line of fillers measures lower.
    std::vector<ZVImage> lines;
    std::vector<std::vector<std::pair<int, int>>> gaps;
    std::vector<int> widths;
    int printHeight = 0;
    for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
        ZVImage line = ZVGetCroppedImage(whole, {0, bands[i], whole.width, bands[i + 1] - bands[i]});
        const auto rows = PrintRowsOf(line);
        gaps.push_back(rows ? GapsBetweenInk(InkColumns(line, rows->first, rows->second))
                            : std::vector<std::pair<int, int>>{});
        for (const auto& gap : gaps.back()) widths.push_back(gap.second);
        if (rows) printHeight = std::max(printHeight, rows->second - rows->first + 1);
        lines.push_back(std::move(line));
    }
    if (widths.size() < kFewestGaps) return nullptr;
    std::ranges::nth_element(widths, widths.begin() + widths.size() / 2);
    if (widths[widths.size() / 2] <= kWideGap * printHeight) return nullptr;

    const int kept = std::max(1, Round(kClosedGap * printHeight));
    ZVImage closer = ZVImage::Filled(whole.width, whole.height, 255);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ZVImage line = WithGapsNarrowed(lines[i], gaps[i], kept);
        for (int y = 0; y < line.height; ++y) std::copy_n(line.Row(y), line.width, closer.Row(bands[i] + y));
    }
    return ZVPixFromZVImage(closer);
}

std::size_t CountLines(Pix* block) {
    const auto splits = SplitRowsOf(block);
    return splits ? splits->size() + 1 : 0;
}

std::vector<ZVImage> splitPixByValleys(Pix* block) {
    constexpr int kOverlap = 3;
    auto splits = SplitRowsOf(block);
    if (!splits) return {};
    splits->push_back(pixGetHeight(block));

    std::vector<ZVImage> lines;
    int top = 0;
    for (const int split : *splits) {
        const PixPtr line = CropPix(block, {0, top, pixGetWidth(block), split + kOverlap + 1 - top});
        ZVCleanPix(line.get());
        ZVClearBeyondPrint(line.get());
        lines.push_back(ZVImageFromPIX(line.get()));
        top = split - kOverlap;
    }
    return lines;
}

}  // namespace NSZentrova
