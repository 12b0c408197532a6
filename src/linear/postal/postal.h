// The one decoder of every postal code: Intelligent Mail, POSTNET, PLANET, Australia Post, Royal Mail, KIX and Japan
// Post. Their data is in the lengths of the bars, not in their widths.
//
// On a scan line the decoder only looks for runs of evenly pitched bars: seven bars and their spaces make a
// "character", whose value is the number of runs it covers (14, fewer where it ends at a wide gap). The block machinery
// chains such runs into candidate symbols; `Decode` follows every bar along its length, sorts the lengths into the
// states of a 2-state or 4-state code, and hands the states to the codes' readers.
#pragma once

#include <vector>

#include "linear/postal/bar_lines.h"
#include "linear/postal/bar_states.h"
#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

// The bars of a candidate, measured.
struct ZVPostalBarsResult {
    std::vector<ZVPostalBarType> bars;
    std::vector<BarLine> lines;  // in the same order, each starting on the side of the blocks' first scan lines
    int stateCount = 0;          // 2 or 4; 0 when the lengths fall into neither
};

class Postal : public OnedBase {
public:
    explicit Postal(const ScanContext& context);

    void CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const override;
    // Keeps only the longest regular runs seen so far.
    void AddResultToCache(const ZVOnedCharResult& result, CharacterCache& cache) const override;
    Match CheckStart(RunCursor runs, const MatchQuery& query) const override;
    Match CheckCharacter(RunCursor runs, const MatchQuery& query) const override;
    DecodedSymbol Decode(const SymbolCandidate& candidate) const override;

    ZVPostalBarsResult DecodeToBars(const SymbolCandidate& candidate) const;

private:
    Match CheckBlock(RunCursor runs, bool isStart, int position, int requiredCount) const;
    DecodedSymbol ReadBars(BarReading bars, BarReading turned, int stateCount) const;
};

}  // namespace NSZentrova::linear
