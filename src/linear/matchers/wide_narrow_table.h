#pragma once

#include <cstdint>
#include <span>

namespace NSZentrova::linear {

// A row of wide and narrow elements that begins with a bar.
struct WideNarrowPattern {
    static constexpr int kMaxElements = 16;

    constexpr WideNarrowPattern() = default;
    // From a text of '1' (wide) and '0' (narrow).
    constexpr WideNarrowPattern(
        const char* classes) {  // NOLINT(google-explicit-constructor): tables are lists of texts
        for (; *classes != '\0'; ++classes) Append(*classes == '1');
    }

    constexpr void Append(bool isWide) { wide |= static_cast<uint32_t>(isWide) << elements++; }
    constexpr bool IsWide(int element) const { return (wide >> element & 1U) != 0; }

    uint32_t wide = 0;  // Bit k is set when element k is wide.
    int elements = 0;
};

// Interleaved characters have the value kInterleavedPair + 10 * (digit of the bars) + (digit of the spaces).
inline constexpr int kInterleavedPair = 100;

// The patterns of a wide/narrow symbology and the limits within which runs match them. A deviation is the ratio of
// the largest width in a group to the smallest.
struct WideNarrowTable {
    std::span<const WideNarrowPattern> patterns;
    int characterPatternCount = 0;       // The rows at the front that can occur between start and stop.
    std::span<const int> startPatterns;  // Rows, in the order they are tried.
    std::span<const int> stopPatterns;
    int minDataCharacters = 1;

    bool checkSpaces = true;        // Spaces carry information; otherwise they only have to be alike.
    bool interleaved = false;       // A character is two digits, one in its bars and one in its spaces.
    bool variableElements = false;  // Rows differ in their number of elements.
    bool twoOfFive = false;
    // The stop, and each character from the second on, counts only where the line also shows the one before it.
    bool verifyPrevious = false;
    float blockCharTolerance = 0;  // When above 0, replaces the width tolerance from the second character on.

    float minWideRatio = 1.7f;  // Wide over narrow of the same colour.
    float maxWideRatio = 4.5f;
    float minCrossWideRatio = 1.3f;  // Wide over narrow of the other colour, in a start.
    float maxCrossWideRatio = 7.5f;
    float maxWideDeviation = 1.7f;
    float maxNarrowDeviation = 1.9f;
    float maxPlainSpaceDeviation = 1.6f;  // Among the spaces of a row that has no wide one.
    float maxGapRatio = 5;                // The gap after a start over its widest narrow bar.
    float minSeparation = 1.1f;           // The narrowest wide element over the widest narrow one.
};

}  // namespace NSZentrova::linear
