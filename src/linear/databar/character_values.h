// The arithmetic of GS1 DataBar characters (ISO/IEC 24724): from measured runs to whole module widths and values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "linear/scan/run_cursor.h"

namespace NSZentrova::linear {

// The characters of one size whose odd and even elements have the same module totals.
struct DatabarVDT {
    int groupSum;  // the group's first value
    int oddModules;
    int evenModules;
    int oddWidest;
    int evenWidest;
    int oddTotal;  // combinations in use
    int evenTotal;
};

struct DatabarCharacterSet {
    int modules;
    int elements;
    std::span<const DatabarVDT> groups;
    bool oddHasNarrow;            // Which of the two halves must have an element of one module.
    bool oddCountsFirst = false;  // The odd half is the low digit of the value.
};

extern const DatabarCharacterSet kInsideCharacters;  // DataBar 14, between the finders
extern const DatabarCharacterSet kOutsideCharacters;
extern const DatabarCharacterSet kExpandedCharacters;
extern const DatabarCharacterSet kLimitedCharacters;

struct DatabarCharacter {
    int value = kNoValue;
    uint64_t packedModuleWidths = 0;  // four bits each; the first element is the most significant
    float error = 0;                  // mean over the edge-to-edge widths, in modules
};

// Reads a character backwards: the cursor is on its last element and points at its first. The line must have a run
// beyond it. To undo perspective, the runs are enlarged by a factor that grows from 1 to `scale` along the way.
std::optional<DatabarCharacter> CheckCharacterDatabar(RunCursor runs, const DatabarCharacterSet& set, float scale = 1);

inline constexpr int kLimitedCheckModules = 18;

// How the element widths of a finder or check character, measured in modules, agree with the whole widths read from
// them. A group whose widths stray by more than 0.7 modules on average (over those up to the first that strays by
// more than one) ends the search for starts along its line; one that only strays by more than one module at some
// element is no start.
enum class WidthFit { kFits, kStrays, kEndsLine };
WidthFit CompareWidths(std::span<const float> measured, std::span<const int> widths);

// The check character of DataBar Limited, or whether its line is to be given up.
struct LimitedCheck {
    std::optional<DatabarCharacter> character;
    bool endsLine = false;
};

// Reads the check character of DataBar Limited, forwards from its first element.
LimitedCheck CheckLimitedCheckCharacter(RunCursor runs);

// The rank of `widths` among all with the same total and none above `maxWidth`, in ascending order. With
// `requireNarrow`, only those with a width of 1 are counted.
int ZVgetRSSvalue(std::span<const int> widths, int maxWidth, bool requireNarrow);

// What the `index`-th character of a symbol adds to its checksum: the weights of all elements are successive powers
// of three.
int WeightedWidths(uint64_t packedModuleWidths, int elements, int index, int modulus);

}  // namespace NSZentrova::linear
