// Scans the cells through the public interface, at every decoding speed, and judges what comes back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "conformance/cells.h"

namespace NSZentrova::conformance {

inline constexpr int kSpeeds = 4;

enum class Verdict { kRead, kMissed, kWrong };

struct Outcome {
    Verdict verdict = Verdict::kMissed;
    std::string detail;  // what was reported, for a wrong or partial read
};

using CellOutcomes = std::array<Outcome, kSpeeds>;

// The cells are shared out among the threads; the outcomes come back in the order of the cells.
std::vector<CellOutcomes> Sweep(const std::vector<Cell>& cells, int threads);

}  // namespace NSZentrova::conformance
