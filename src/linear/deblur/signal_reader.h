// Reads a blurred UPC/EAN symbol from its grey profile by likeness to the templates, digit after digit.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "linear/deblur/template_bank.h"
#include "model/types.h"

namespace NSZentrova::linear::Templates {

inline constexpr int kMarginModules = 3;
// A symbol begins at one of the first samples, or a UPC-E read backwards, whose guard is longer, a little later.
inline constexpr int kStartPositions = 5;
inline constexpr int kUpcEBackwardOffset = 5;

// A window against the templates of every set at once, each set's at its index in the sets times kCodes plus the
// code: how rough the difference is, and whether the descriptors are alike.
struct AllSetsComparisons {
    std::vector<uint16_t> roughness;
    std::vector<uint8_t> alike;
};

// A symbol and its margins at kSamplesPerModule, light being high.
class Signal {
public:
    explicit Signal(std::vector<float> samples) : samples_(std::move(samples)), windows_(samples_.size()) {}

    // The window that begins at a sample; flat where it would leave the signal. Each is made once for all template
    // sets.
    const Window& At(int position);
    // The window at one of the start positions against the templates after the start guard of every set or, for a
    // UPC-E read `backwards`, the window kUpcEBackwardOffset on against those after the centre guard. These windows are
    // the same under every blur, so they are compared with all sets at once.
    const AllSetsComparisons& AtStart(int position, bool backwards);

private:
    std::vector<float> samples_;
    std::vector<std::optional<Window>> windows_;
    std::array<std::optional<AllSetsComparisons>, 2 * kStartPositions> starts_;
};

struct TMSignalResult {
    BarcodeType barcodeType{};
    std::string digits;      // in the symbol's order; eight for a UPC-E
    bool reversed = false;   // the signal runs from the symbol's end
    std::vector<int> codes;  // as the signal shows them
};

struct SignalQuery {
    std::span<const BarcodeType> types;  // of one length: UPC-A and EAN-13, EAN-8, or UPC-E and UPC-E1
    std::optional<bool> reversed;
    // Asks only whether this known symbol is there, with far lower thresholds.
    std::span<const int> requiredCodes;
};

// An EAN-13 that begins with 0 is a UPC-A, whichever of the two was asked for.
std::optional<TMSignalResult> CheckSignalForBarcode(Signal& signal, const TemplateSet& set, const SignalQuery& query);

}  // namespace NSZentrova::linear::Templates
