// Finds where a blurred UPC/EAN symbol begins and ends on a scan line, and reads it there.
#pragma once

#include <optional>

#include "foundation/deadline.h"
#include "imaging/scan_line.h"
#include "linear/deblur/signal_reader.h"

namespace NSZentrova::linear::Templates {

struct TMLineScanResult {
    TMSignalResult symbol;
    const TemplateSet* set = nullptr;  // the blur under which it was read
    ZVPoint startPoint;                // in the line's direction
    ZVPoint endPoint;
};

// What other lines have already shown.
struct LineHints {
    const TMLineScanResult* accumulated = nullptr;  // sets the direction and, roughly, the blur
    std::optional<ZVQuad> outline;                  // the symbol begins at its side 0-3 and ends at its side 1-2
    bool secondSweep = false;                       // only the accumulated symbol may be read
};

// What a frame may still spend on matching: a count of signals checked against a set of templates, and the frame's
// deadline. A blurred symbol that is there is read within a small share of the checks; the rest go to pictures that
// hold none, where every start and stop of every line is tried under every blur.
class MatchBudget {
public:
    MatchBudget(int checks, Deadline deadline) : checksLeft_(checks), deadline_(deadline) {}

    // Takes one check; false, and nothing is taken, once either is spent.
    bool Spend() {
        if (IsSpent()) return false;
        --checksLeft_;
        return true;
    }
    bool IsSpent() const { return checksLeft_ <= 0 || deadline_.Passed(); }
    bool IsPastDeadline() const { return deadline_.Passed(); }

private:
    int checksLeft_;
    Deadline deadline_;
};

// None also when the budget runs out.
std::optional<TMLineScanResult> TMDecodeLine(const ScanLine& line, std::span<const BarcodeType> types,
                                             const LineHints& hints, MatchBudget& budget);

}  // namespace NSZentrova::linear::Templates
