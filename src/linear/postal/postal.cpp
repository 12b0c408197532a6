#include "linear/postal/postal.h"

#include <algorithm>

namespace NSZentrova::linear {
namespace {

constexpr int kRunsPerCharacter = 14;  // seven bars and the spaces after them
constexpr OnedParams kParams{.family = OnedFamily::kPostal,
                             .charElements = kRunsPerCharacter,
                             .startElements = kRunsPerCharacter,
                             .stopElements = kRunsPerCharacter,
                             .charsAfterStart = 1,
                             .startRunsNeeded = kRunsPerCharacter,
                             .quietZone = 2,
                             .startWidthInChars = 1,
                             .addOnGapChars = 1,
                             .useShouldCancel = true,
                             // Only the band of the trackers crosses every bar, and it may be a pixel or two high.
                             .minStartHeight = 1};

constexpr int kMaxLineRuns = 176;           // more is print or texture, not a postal symbol
constexpr int kMaxRunsAfterStart = 160;     // eleven characters, longer than any postal symbol
constexpr float kMinPairWidth = 4;          // samples of a bar and its space
constexpr float kMaxPitchDeviation = 1.4f;  // between one bar and space and the next
constexpr float kMinImageWidth = 1;         // pixels

// How far a run of regular pitch goes from a bar.
struct RegularRun {
    int found = 0;  // runs of regular pitch
    int stop = 0;   // when the run ends at a wide gap: the runs up to the last bar before it
    float deviationSum = 0;

    int Length() const { return stop > 0 ? stop : found; }
    float MeanDeviation() const {
        const bool measured = stop >= 4 || (stop == 0 && found >= 4);
        return measured ? deviationSum / static_cast<float>(found / 2 - 1) : 1;
    }
};

// Whether the space after bar `x` is more than a quiet zone wider than that bar and the space before it.
bool EndsAtWideGap(RunCursor runs, int x, float quietZone) {
    return runs.Has(x - 3) && runs.Has(x + 1) && runs[x + 1] / ((runs[x - 1] + runs[x]) / 2) > quietZone;
}

// `runs` is at a bar; a start needs `elements` runs of regular pitch, a character with a positive `required` count
// that many, and any other character as many as there are.
std::optional<RegularRun> MeasureRun(RunCursor runs, bool isStart, int elements, int required, float quietZone) {
    if (isStart && (!runs.Has(elements) || runs[-1] < quietZone * std::max(runs[0], runs[1]))) return std::nullopt;
    RegularRun run{.found = elements};
    if (runs[1] / runs[0] > quietZone) return RegularRun{.stop = 1};
    float previous = runs[0] + runs[1];
    if (previous < kMinPairWidth) return RegularRun{};
    for (int k = 1; k < elements / 2; ++k) {
        if (required > 0 && 2 * k >= required) {
            run.found = 2 * k;
            break;
        }
        // A line that ends inside the symbol shows no gap after its last bar.
        if (!runs.Has(2 * k + 1)) {
            run.found = 2 * k;
            break;
        }
        const float pair = runs[2 * k] + runs[2 * k + 1];
        const float deviation = ZVPositiveDeviation(pair, previous);
        if (pair < kMinPairWidth) {
            run.found = 2 * k;
            break;
        }
        if (deviation > kMaxPitchDeviation) {
            if (isStart) return std::nullopt;
            run.found = 2 * k;
            if (EndsAtWideGap(runs, 2 * k, quietZone)) run.stop = 2 * k + 1;
            break;
        }
        run.deviationSum += deviation;
        previous = pair;
    }
    return run;
}

}  // namespace

Postal::Postal(const ScanContext& context) : OnedBase(context, kParams) {}

// Postal runs are looked for in the direction of the line only: the readings in `Decode` see the other ways.
void Postal::CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const {
    const LineElements& elements = line.elements();
    const int end = elements.count() - 1 - params().startRunsNeeded;
    for (int run = 1; run < end; ++run)
        if (const Match start = CheckStart({elements, run, 1}, {})) AddResultToCache(*start, cache);
}

void Postal::AddResultToCache(const ZVOnedCharResult& result, CharacterCache& cache) const {
    int longest = 0;
    for (const ZVOnedCharResult& cached : cache) longest = std::max(longest, cached.value);
    if (result.value > longest && longest > 0) cache.clear();
    if (result.value >= longest) cache.push_back(result);
}

Match Postal::CheckStart(RunCursor runs, const MatchQuery& /*query*/) const {
    return CheckBlock(runs, true, 0, params().startElements);
}

Match Postal::CheckCharacter(RunCursor runs, const MatchQuery& query) const {
    return query.position == 1 ? CheckBlock(runs, false, 1, params().charElements)
                               : CheckBlock(runs, false, query.position, 0);
}

Match Postal::CheckBlock(RunCursor runs, bool isStart, int position, int requiredCount) const {
    const OnedParams& p = params();
    const int lineRuns = runs.LineRunCount();
    if (lineRuns > kMaxLineRuns || runs.direction() < 0 || p.charElements * position > kMaxRunsAfterStart) return {};
    if ((isStart && lineRuns <= p.startRunsNeeded) || !runs.Has(-1) || !runs.Has(1)) return {};

    const int elements = isStart ? p.startElements : p.charElements;
    const auto run = MeasureRun(runs, isStart, elements, requiredCount, p.quietZone);
    if (!run || run->Length() <= 0 || (requiredCount > 0 && run->found < requiredCount)) return {};
    const int length = run->Length();

    const ZVCharacterType kind = isStart         ? ZVCharacterTypeStart
                                 : run->stop > 0 ? ZVCharacterTypeStop
                                                 : ZVCharacterTypeData;
    ZVOnedCharResult result = runs.Match(length, kind, position, length);
    if (isStart) {
        const Match next = CheckCharacter(runs + p.startElements, {.position = 1});
        if (!next) return {};
        result.neighbourValue = next->value;
        result.values.Add(next->value);
    }
    if (result.span.Width() < kMinImageWidth) return {};
    result.quietZoneOk = run->stop > 0;
    result.error = run->MeanDeviation();
    return result;
}

}  // namespace NSZentrova::linear
