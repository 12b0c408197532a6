// The orders in which the schemes go through a band, and the codes by which they say where its coefficients are.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "parsers/wi/geometry.h"
#include "parsers/wi/stream/byte_model.h"

namespace NSZentrova::wi {

enum class Mark : uint8_t {
    kOpen,
    kSignificant,
    kImplied,  // settled by another level: an ancestor of a coefficient in scheme 0, a descendant of a zero in scheme 1
};
using Mask = Plane<Mark>;

using Visit = std::function<void(Position)>;

// A curve that fills a rectangle quadrant by quadrant, in one of four orientations. Scheme 1 has a form of its own.
enum class Curve { kPlain, kSchemeOne };
void WalkQuadrants(const Rectangle& area, Curve curve, int orientation, const Visit& visit);

// Reads which quadrants of `area` hold coefficients, and which of theirs, down to parts too thin to split.
void ReadQuadtree(WiBitReader& reader, const Mask& mask, const Rectangle& area,
                  const std::function<void(const Rectangle&)>& readLeaf);

// One word of a complete prefix code for the subsets of four things.
struct SubsetCode {
    std::string_view bits;
    std::string_view members;  // the digits 0 to 3
};
std::string_view ReadSubset(WiBitReader& reader, std::span<const SubsetCode> codes);

// Follows a walk in which each coefficient is preceded by the number of zeros before it.
class ZeroRuns {
public:
    ZeroRuns(WiBitReader& reader, WiByteModel& model)
        : reader_(reader), model_(model), run_(model.DecodeValue(reader)) {}

    // Passes one position, and calls `coefficient` when it is not one of the zeros.
    template <class Coefficient>
    void Step(Coefficient coefficient) {
        if (run_ > 0) {
            --run_;
        } else {
            coefficient();
            run_ = model_.DecodeValue(reader_);
        }
    }

    // The last run must end with the walk.
    void Finish() {
        if (run_ != 0) reader_.Fail();
    }

private:
    WiBitReader& reader_;
    WiByteModel& model_;
    int run_;
};

}  // namespace NSZentrova::wi
