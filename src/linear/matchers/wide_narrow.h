#pragma once

#include "linear/matchers/wide_narrow_table.h"
#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

// Matches the symbologies whose elements have two widths. Nothing here measures modules: a run is wide or narrow
// only in relation to the other runs of its character.
class OnedWideNarrow : public OnedBase {
public:
    void CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const override;
    Match CheckStart(RunCursor runs, const MatchQuery& query) const override;
    Match CheckStop(RunCursor runs, const MatchQuery& query) const override;
    Match CheckCharacter(RunCursor runs, const MatchQuery& query) const override;

protected:
    OnedWideNarrow(const ScanContext& context, const OnedParams& params, const WideNarrowTable& table)
        : OnedBase(context, params), table_(table) {}

    // Whether the candidate is a start, enough data characters and a stop.
    bool IsFramed(const SymbolCandidate& candidate) const;

private:
    bool MayStart(RunCursor runs, bool assumeQuietZone) const;
    bool ReadFollowers(RunCursor runs, ZVOnedCharResult& start) const;
    bool FollowsPrevious(RunCursor runs, const MatchQuery& query, float expectedWidth) const;

    WideNarrowTable table_;
};

}  // namespace NSZentrova::linear
