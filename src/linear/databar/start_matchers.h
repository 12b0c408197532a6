// Finds the pattern in the middle of a DataBar segment together with the data characters on both sides of it. Lines are
// read forward only, and a symbol that lies the other way round is recognised as mirrored.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "linear/scan/oned_base.h"

namespace NSZentrova::linear {

struct DatabarCharacterQuery {
    int modules = 0;
    int elements = 0;
    bool requireNarrow = false;
    float expectedWidth = 0;   // in samples
    float widthTolerance = 0;  // 0 for any width
    float scale = 1;           // undoes perspective: run k is multiplied by scale ^ (k / elements)
};

struct DatabarCharacter {
    int value = 0;
    uint64_t packedModuleWidths = 0;
    float error = 0;
};

class DatabarMatcher : public OnedBase {
public:
    void CheckStartOnLine(const ScanLine& line, CharacterCache& cache) const override;

protected:
    using OnedBase::OnedBase;

    // Reads the character that begins at the cursor.
    virtual std::optional<DatabarCharacter> CheckCharacterDatabar(RunCursor runs,
                                                                  const DatabarCharacterQuery& query) const = 0;
};

struct FinderTable {
    static constexpr int kElements = 5;

    std::span<const std::array<int, kElements>> widths;  // in modules, from the wide end
    int narrowEndModules = 0;                            // of the character beyond each end
    int wideEndModules = 0;
    float widthTolerance = 0;
    // DataBar Expanded: a finder's value is twice its row, plus one when mirrored, and one character may be missing.
    bool expanded = false;
};

// DataBar 14 and Expanded. The neighbour is the character beyond the finder's narrow end.
class FinderMatcher : public DatabarMatcher {
public:
    Match CheckStart(RunCursor runs, const MatchQuery& query) const override;

protected:
    FinderMatcher(const ScanContext& context, const OnedParams& params, const FinderTable& table)
        : DatabarMatcher(context, params), table_(table) {}

private:
    FinderTable table_;
};

// DataBar Limited, whose check character serves as its finder. The neighbour is the right data character.
class LimitedMatcher : public DatabarMatcher {
public:
    static constexpr int kElements = 14;  // of each of the three characters

    Match CheckStart(RunCursor runs, const MatchQuery& query) const override;

protected:
    using DatabarMatcher::DatabarMatcher;

    // The value of a check character from its runs in modules and its rounded edge-to-edge widths, in symbol order.
    virtual std::optional<int> CheckValue(const std::array<float, kElements>& widths,
                                          const std::array<int, kElements - 1>& edges) const = 0;
};

}  // namespace NSZentrova::linear
