// The records that travel through the linear engine. A character matched on one scan line joins the matches on
// neighbouring lines in a block; a chain of blocks is a candidate symbol; a decoded candidate is a detector result.
// Points are pixels of the scanned image.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/geometry.h"
#include "model/types.h"

namespace NSZentrova::linear {

enum ZVCharacterType : uint8_t {
    ZVCharacterTypeStart = 1,  // For DataBar, a finder with its neighbouring characters.
    ZVCharacterTypeStop,
    ZVCharacterTypeStartOrStop,
    ZVCharacterTypeData,
    ZVCharacterTypeAny,  // Never stored: selects every kind.
    // UPC and EAN only.
    ZVCharacterTypeCentreGuard,
    ZVCharacterTypeUpcEEnd,
    ZVCharacterTypeAddOnSeparator,
    ZVCharacterTypeAddOnStart,
};

inline constexpr int kNoValue = -1;

// The last few character values added, stored in place because one list is made for every match.
class ValueList {
public:
    void Add(int value) {
        if (size_ == values_.size()) {
            std::shift_left(values_.begin(), values_.end(), 1);
            --size_;
        }
        values_[size_++] = static_cast<int16_t>(value);
    }
    const int16_t* begin() const { return values_.data(); }
    const int16_t* end() const { return values_.data() + size_; }
    bool Contains(int value) const { return std::find(begin(), end(), value) != end(); }
    bool operator==(const ValueList&) const = default;

private:
    std::array<int16_t, 5> values_{};
    uint8_t size_ = 0;
};

// Where one scan line crosses a character, in reading order.
struct CharacterSpan {
    ZVPoint start;
    ZVPoint end;
    // For a start, the far edges of the characters that were read with it. Only DataBar has any before it.
    ZVPoint outerStart{};
    ZVPoint outerEnd{};

    ZVPoint Middle() const { return ZVMiddlePoint(start, end); }
    float Width() const { return ZVDistanceBetweenTwoPoints(start, end); }
};

// What a character was read as.
struct CharacterReading {
    int value = kNoValue;  // In the symbology's table.
    // `value` and, for a start, the characters confirmed after it; for a modular character, its plausible values.
    ValueList values;
    ZVCharacterType kind = ZVCharacterTypeData;
    int position = 0;   // Index within the symbol; 0 for the start.
    int direction = 1;  // +1 when read along the scan line, -1 against it.
    int elementCount = 0;
    bool firstIsDark = true;
    // The data character next to a start; for a DataBar finder, the characters on either side of it, with their
    // element widths in modules at four bits each.
    int neighbourValue = kNoValue;
    int secondNeighbourValue = kNoValue;
    uint64_t neighbourModuleWidths = 0;
    uint64_t secondNeighbourModuleWidths = 0;
    // UPC and EAN only: the runs before and after the pattern, in modules.
    float quietZoneBefore = 0;
    float quietZoneAfter = 0;
};

// One character matched on one scan line at one threshold.
struct ZVOnedCharResult : CharacterReading {
    CharacterSpan span;
    int threshold = 0;
    float error = 0;  // Lower is better.
    bool quietZoneOk = false;
};

// The matches that a block had at one grey threshold.
struct ThresholdQuality {
    int threshold = 0;
    float errorSum = 0;
    int count = 0;
};

// The trace of one printed character across neighbouring scan lines, bounded by its two outermost matches. Seen in
// reading direction, `last` lies a quarter turn clockwise from `first`.
struct ZVCharacterBlock : CharacterReading {
    CharacterSpan first;
    CharacterSpan last;
    float angle = 0;  // Reading direction, square to the bars, in radians.
    bool active = true;
    int resultCount = 1;
    int quietZoneScore = 0;  // Matches that saw a quiet zone, less those that did not.
    std::vector<ThresholdQuality> thresholdVotes;
    int bestThreshold = -1;
    float confidence = 0;  // 0 to 2: how well the character fits at the threshold where it fits best.
    // Links of the tree that grows from a start block, as indexes into the decoder's symbol blocks.
    int previousBlockIndex = -1;
    std::vector<int> nextBlocks;

    // Where a line crosses it, from 0 on its first side to 1 on its last.
    CharacterSpan Row(float t) const { return {Lerp(first.start, last.start, t), Lerp(first.end, last.end, t)}; }
    float StartEdgeLength() const { return ZVDistanceBetweenTwoPoints(first.start, last.start); }
    float EndEdgeLength() const { return ZVDistanceBetweenTwoPoints(first.end, last.end); }
    float NarrowerWidth() const { return std::min(first.Width(), last.Width()); }
    bool Contains(ZVPoint point) const { return ZVPointInQuad(point, first.start, first.end, last.end, last.start); }
};

// One block of a candidate symbol.
struct ZVBlockPositionInfo {
    int blockIndex = 0;
    // DataBar only: whether the block was read against the symbol's direction, and its place in a stacked symbol.
    bool mirrored = false;
    int positionInRow = 0;
    int row = 0;
};

using BlockChain = std::vector<ZVBlockPositionInfo>;

// A chain of blocks that may be a whole symbol, in reading order.
struct SymbolCandidate {
    std::vector<int> values;
    BlockChain positions{};
    std::span<const ZVCharacterBlock> symbolBlocks{};

    const ZVCharacterBlock& Block(size_t i) const { return symbolBlocks[positions[i].blockIndex]; }
    // The values between start and stop. There must be both.
    std::span<const int> Data() const { return std::span(values).subspan(1, values.size() - 2); }
};

// A decoded symbol.
struct ZVOnedDetectorResult {
    BarcodeType barcodeType{};
    std::string_view name;
    std::string bytes;
    std::string text;
    bool gs1 = false;
    bool link = false;  // The symbol announces a composite component.
    int rows = 0;       // Above 0 for a stacked symbol.
    std::map<std::string, std::string> extras{};
    // A decoder may leave these two empty; they are then taken from the candidate's blocks.
    std::optional<ZVQuad> location{};  // clockwise from the start of the first row
    std::vector<ZVPoint> blockCorners{};
    // Read from the symbol's end back to its start, so that the blocks' rows run the other way round it.
    bool readFromEnd = false;
};

}  // namespace NSZentrova::linear
