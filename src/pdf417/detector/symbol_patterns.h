// Recognises the bar and space patterns of PDF417 and MicroPDF417 from the widths of their elements, in any unit.
// Ink spread moves single edges but not the distance between like edges, so all of them compare sums of two widths.
#pragma once

#include <optional>
#include <span>

namespace NSZentrova::pdf417 {

inline constexpr int kCodewordElements = 8;
inline constexpr int kRapElements = 6;
using CodewordWidths = std::span<const float, kCodewordElements>;
using RapWidths = std::span<const float, kRapElements>;

struct CodewordMatch {
    int codeword;
    int cluster;  // 0, 1 or 2: the row number modulo 3. The standard calls them 0, 3 and 6.
    float error;  // grows with the distance of the widths from whole modules; about 0.5 is a guess
};
std::optional<CodewordMatch> CheckSymbol(CodewordWidths widths);

enum class Guard { kStart, kStop };
// The mean deviation from the pattern, in modules; none when one edge deviates by more than `tolerance`.
std::optional<float> CheckStartStop(CodewordWidths widths, Guard guard, float tolerance);

enum class ZVMicroRAPType { kLeft, kRight, kCentre };
struct RapMatch {
    int index;            // the number of the row address pattern, less one
    float error;          // the sum of the deviations, in modules
    bool ampleQuietZone;  // five modules or more outside a left or right pattern; always for a centre one
};
// `quietZone` is the width of the space outside a left or right row address pattern.
std::optional<RapMatch> CheckIndicatorMicro(RapWidths widths, ZVMicroRAPType type, float quietZone);

}  // namespace NSZentrova::pdf417
