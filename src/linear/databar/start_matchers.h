// Finds the pattern in the middle of a DataBar segment together with the data characters on both sides of it. Lines are
// read forward only, and a symbol that lies the other way round is recognised as mirrored.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "linear/databar/character_values.h"
#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

class DatabarMatcher : public OnedBase {
public:
    Match CheckStart(RunCursor runs, const MatchQuery& /*query*/) const final { return TryStart(runs).start; }

protected:
    struct StartAttempt {
        Match start;
        bool endsLine = false;  // No start is looked for further along the line.
    };
    virtual StartAttempt TryStart(RunCursor runs) const = 0;
    // `CheckStartOnLine` for the runs that pass `mayStart`, a test that every start passes and most runs fail.
    template <typename MayStart>
    void TryStartsWhere(const ScanLine& line, CharacterCache& cache, const MayStart& mayStart) const;

    // `params` needs only what differs between the three symbologies.
    DatabarMatcher(const ScanContext& context, OnedParams params);

    // The text is the element string without its separators.
    static ZVOnedDetectorResult MakeGs1Result(BarcodeType type, std::string_view name, std::string elements, bool link);
    // AI (01) with a number of up to thirteen digits and its check digit.
    static std::string GtinElement(int64_t number);
};

struct FinderTable {
    static constexpr int kElements = 5;
    using Pattern = std::array<int, kElements>;  // in modules, from the wide end

    std::span<const Pattern> patterns;
    const DatabarCharacterSet& atNarrowEnd;
    const DatabarCharacterSet& atWideEnd;
    float widthTolerance = 0;  // of a character against its finder
    // DataBar Expanded: a finder's value is twice its row, plus one when mirrored, and one character may be missing.
    bool expanded = false;
};

// DataBar 14 and Expanded. The neighbour is the character beyond the finder's narrow end.
class FinderMatcher : public DatabarMatcher {
public:
    void CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const override;

protected:
    static constexpr int kCharElements = 8;

    FinderMatcher(const ScanContext& context, const FinderTable& table, float minStartHeight);

private:
    StartAttempt TryStart(RunCursor runs) const override;

    FinderTable table_;
};

// DataBar Limited, whose check character serves as its finder. The neighbour is the right data character.
class LimitedMatcher : public DatabarMatcher {
public:
    static constexpr int kElements = 14;  // of each of the three characters

    void CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const override;

protected:
    explicit LimitedMatcher(const ScanContext& context);

private:
    StartAttempt TryStart(RunCursor runs) const override;
};

}  // namespace NSZentrova::linear
