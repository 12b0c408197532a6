#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/deadline.h"
#include "foundation/image.h"
#include "imaging/scan_line.h"
#include "linear/scan/records.h"
#include "linear/scan/run_cursor.h"
#include "model/config.h"

namespace NSZentrova::linear {

// The columns of one row of an image that show the picture; the rest was drawn in around it.
struct PictureColumns {
    float first = 0;
    float last = -1;  // below `first` for a row outside the picture

    bool Contains(float x) const { return x >= first && x <= last; }
};

// Whether the edges of the image that a pass reads are the picture's, beyond which a scan line reads on as paper, where
// a symbol printed up to them has its quiet zone; or the image was cut out of a larger picture, or drawn around a
// part of it, so that nothing is known beyond its edges but where `pictureRows` says the picture ends.
enum class ImageEdges { kPictureEdges, kCutOut };

// What one pass over a region reads from, and how. Shared by all decoders of the pass.
struct ScanContext {
    const ZVImage& image;
    const Config& config;
    float step = 0.5f;     // Pixels between the samples of a scan line.
    bool sharpen = false;  // The region is soft enough for its lines to gain from sharpening.
    int dilation = 0;      // Samples by which every bar is widened on each side.
    bool singleLine = false;
    bool tight = false;                // Blocks keep close to what was really read.
    mutable int64_t samplesTaken = 0;  // by the lines that followed characters: a measure of the work done
    // One for each row of `image` where it shows more than the picture, as a strip does; empty where it shows only
    // the picture.
    std::span<const PictureColumns> pictureRows{};
    ImageEdges imageEdges = ImageEdges::kPictureEdges;
    // Once it has passed, searches stop, and what they had not finished gives no symbol.
    Deadline deadline{};

    // Samples the part of the segment that shows the picture, every `step` pixels or, by default, the pass's.
    bool Sample(ScanLine& line, ZVPoint from, ZVPoint to) const { return Sample(line, from, to, sharpen); }
    bool Sample(ScanLine& line, ZVPoint from, ZVPoint to, bool sharpened, float lineStep = 0) const;
};

// The groups of symbologies that the block machinery treats differently.
enum class OnedFamily {
    kLinear,
    kDatabar,  // Finders are found with their characters and joined by `ConnectBlocks`, not followed.
    kPostal,   // A "character" is a stretch of evenly pitched bars, and its value the number of runs.
};

// The shape of a symbology's characters, as far as the block machinery needs to know it.
struct OnedParams {
    OnedFamily family = OnedFamily::kLinear;
    // Runs of a data character, of the start pattern, of the stop pattern and of the gap after each character.
    int charElements = 2;
    int startElements = 1;
    int stopElements = 1;
    int gapElements = 0;
    // Data characters that must be read right after a start; starts group only when they agree on them.
    int charsAfterStart = 0;
    bool matchSecondNeighbour = false;
    int startRunsNeeded = 1;  // Runs that must remain on a line for a start to be tried.
    float quietZone = 2;      // As a multiple of the runs next to it.
    // A stop pattern is not among the characters, so it is tried where no character matches.
    bool separateStop = false;
    // Start width over character width, and character width over stop width; 0: in proportion to their runs.
    float startWidthInChars = 0;
    float stopWidthInChars = 0;
    // A bar after the stop pattern that the stop's row in the table leaves out, as a share of the stop's width.
    float finalBarInStops = 0;
    bool addOnAfterStop = false;
    float addOnGapChars = 0;
    bool useShouldCancel = false;
    // The bars' direction is measured in the image, rather than taken to be square to the scan line.
    bool measureBarsAngle = true;
    int lineThresholdStep = 16;  // Between the three thresholds at which the search reads the pass's lines.
    // Expansion reads a start block at this many thresholds on each side of its best one, this far apart.
    int thresholdCount = 2;
    int thresholdStep = 16;
    float minStartHeight = 5;      // Pixels; shorter start blocks are dropped when they have rivals.
    float maxEndHeightRatio = 10;  // Between the first and last block of a symbol.

    float CharWidthInStarts() const { return startWidthInChars > 0 ? 1 / startWidthInChars : RunsRatio(startElements); }
    float CharWidthInStops() const { return stopWidthInChars > 0 ? stopWidthInChars : RunsRatio(stopElements); }
    // A character's runs as a multiple of `elements`.
    float RunsRatio(int elements) const { return static_cast<float>(charElements) / static_cast<float>(elements); }
};

// What the caller knows about the pattern it asks a matcher for.
struct MatchQuery {
    int position = 0;                            // Index of the character within the symbol.
    ZVCharacterType kind = ZVCharacterTypeData;  // Read only where several kinds of character can follow a start.
    float expectedWidth = 0;                     // In samples; 0 for any.
    float widthTolerance = 0;                    // Largest ratio between the width found and the one expected.
    // The character before this one, where the line crosses it too.
    const ZVCharacterBlock* previous = nullptr;
    // The quiet zone was seen on other lines, and this short one may not reach across it.
    bool assumeQuietZone = false;

    bool Allows(float width) const {
        return expectedWidth <= 0 || ZVPositiveDeviation(width, expectedWidth) <= widthTolerance;
    }
};

using Match = std::optional<ZVOnedCharResult>;
using CharacterCache = std::vector<ZVOnedCharResult>;
using DecodedSymbol = std::optional<ZVOnedDetectorResult>;

// Base of every linear and postal decoder: how a symbology's patterns are matched on a scan line, and how a chain of
// them is decoded. A decoder keeps no state between calls; the block machinery drives it.
class OnedBase {
public:
    OnedBase(const ScanContext& context, const OnedParams& params) : context_(context), params_(params) {}
    virtual ~OnedBase() = default;
    OnedBase(const OnedBase&) = delete;
    OnedBase& operator=(const OnedBase&) = delete;

    const ScanContext& context() const { return context_; }
    const OnedParams& params() const { return params_; }
    void SetStartThresholds(int count, int step);

    // Each matches one pattern whose first run is the cursor's. The cursor is never on a line's first run.
    virtual Match CheckStart(RunCursor runs, const MatchQuery& query) const = 0;
    virtual Match CheckStop(RunCursor /*runs*/, const MatchQuery& /*query*/) const { return std::nullopt; }
    virtual Match CheckCharacter(RunCursor /*runs*/, const MatchQuery& /*query*/) const { return std::nullopt; }

    // Adds the starts among the line's current runs to the cache; by default wherever they are, in both directions.
    virtual void CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const;
    virtual void AddResultToCache(const ZVOnedCharResult& result, CharacterCache& cache) const {
        cache.push_back(result);
    }

    virtual DecodedSymbol Decode(const SymbolCandidate& candidate) const = 0;
    // Whether no symbol begins with these values.
    virtual bool ShouldCancel(std::span<const int> /*values*/) const { return false; }
    virtual bool IsStopExpectedAtPosition(int /*position*/) const { return true; }
    // Candidates besides those that the next-character search finds.
    virtual std::vector<BlockChain> ConnectBlocks(std::span<const ZVCharacterBlock> /*blocks*/) const { return {}; }

    // The direction in which a character reads, in radians.
    float ReadingAngle(const CharacterSpan& span) const;

protected:
    // `CheckStartOnLine` for the runs that pass `mayStart`, a test of a `RunCursor` that every start passes and most
    // runs of a line fail, much cheaper than a call of `CheckStart`.
    template <typename MayStart>
    void CheckStartsWhere(const ScanLine& line, CharacterCache& cache, const MayStart& mayStart) const;

    // A result with `bytes` and, as its text, those up to the first zero.
    static ZVOnedDetectorResult MakeResult(BarcodeType type, std::string_view name, std::string bytes);
    // `MakeResult` when the number of bytes lies in the length range configured for the type.
    DecodedSymbol ResultInRange(BarcodeType type, std::string_view name, std::string bytes) const;
    const SpecificConfig& Settings(BarcodeType type) const { return config()[DecoderTypeOf(type)]; }
    const Config& config() const { return context_.config; }
    // Whether a quiet zone of `zoneInRuns` times the start's mean run, before the candidate's start or after its stop,
    // would reach beyond the picture, so that the picture's edge stands for it. A symbol that the edge cuts off looks
    // like that too.
    bool LeansOnPictureEdge(const SymbolCandidate& candidate, float zoneInRuns) const;
    // The same for a symbol whose ends are the sides 0-3 and 1-2 of `ends`, and a quiet zone of `zone` pixels.
    bool LeansOnPictureEdge(const ZVQuad& ends, float zone) const;

private:
    Match ReadAcrossWhenAskew(const ZVOnedCharResult& start, const ScanLine& line) const;
    void AddStart(const ZVOnedCharResult& start, const ScanLine& line, CharacterCache& cache) const;

    const ScanContext& context_;
    OnedParams params_;
};

template <typename MayStart>
void OnedBase::CheckStartsWhere(const ScanLine& line, CharacterCache& cache, const MayStart& mayStart) const {
    const LineElements& elements = line.elements();
    const std::span<const float> widths = elements.widths();
    const int positions = elements.count() - 1 - params_.startRunsNeeded;
    // With the direction known when it is compiled, each search's cursor reads the widths straight.
    const auto search = [&](auto direction) {
        const RunCursor first(elements, 0, direction);
        for (int k = 0, run = direction > 0 ? 1 : elements.count() - 2; k < positions; ++k, run += direction) {
            // Every matcher asks at least this of a quiet zone, and it rules most runs out.
            if (widths[run - direction] < params_.quietZone * widths[run]) continue;
            const RunCursor runs = first.At(run);
            if (!mayStart(runs)) continue;
            if (const Match start = CheckStart(runs, {})) AddStart(*start, line, cache);
        }
    };
    search(std::integral_constant<int, 1>{});
    search(std::integral_constant<int, -1>{});
}

// The k-th of the thresholds base, base + step, base - step, base + 2 * step, ...
constexpr int ThresholdAround(int base, int step, int k) { return base + (k % 2 != 0 ? 1 : -1) * ((k + 1) / 2) * step; }

}  // namespace NSZentrova::linear
