/*
 * Turns a rectangle into an order of positions, and reads from the stream which parts of a
 * rectangle hold coefficients. Both work by splitting into quadrants until a part is too thin: the
 * walk then scans it line by line, and the quadtree hands it to the caller's leaf reader. The
 * quadtree consults the mask before each choice, so that parts settled by another level cost no
 * bits.
 */
#include "parsers/wi/schemes/walks.h"

#include <algorithm>
#include <string>

namespace NSZentrova::wi {
namespace {

struct Turn {
    Quadrant quadrant;
    int orientation;
};

// Lines of alternating direction.
struct Serpentine {
    bool byColumns;
    bool fromLastLine;
    bool firstLineBackwards;
};

// By orientation.
struct CurveRules {
    std::array<std::array<Turn, 4>, 4> turns;
    std::array<Serpentine, 4> leaves;
    bool lastTurnKeepsLeaf;  // the last quadrant's orientation governs how it splits, but not how it is scanned
};

// Each quadrant is left next to where the following one is entered. A leaf of 2 x 2 is scanned in
// the order in which a larger area takes its quadrants: orientation 0 goes top right, bottom
// right, bottom left, top left in both.
constexpr CurveRules kPlainRules{
    .turns = {{{{{kTopRight, 3}, {kBottomRight, 0}, {kBottomLeft, 0}, {kTopLeft, 2}}},
               {{{kBottomLeft, 2}, {kTopLeft, 1}, {kTopRight, 1}, {kBottomRight, 3}}},
               {{{kBottomLeft, 1}, {kBottomRight, 2}, {kTopRight, 2}, {kTopLeft, 0}}},
               {{{kTopRight, 0}, {kTopLeft, 3}, {kBottomLeft, 3}, {kBottomRight, 1}}}}},
    .leaves = {{{true, true, false}, {true, false, true}, {false, true, false}, {false, false, true}}},
    .lastTurnKeepsLeaf = false};

constexpr CurveRules kSchemeOneRules = [] {
    CurveRules rules = kPlainRules;
    rules.turns[3][3].orientation = 2;
    // In a 2 x 2 leaf, orientation 2 now goes bottom right, bottom left, top left, top right.
    rules.leaves[2].firstLineBackwards = true;
    rules.lastTurnKeepsLeaf = true;
    return rules;
}();

// The members are values of Quadrant, in the order in which they are read.
constexpr SubsetCode kQuadrantCodes[] = {
    {"100", "0"},    {"101", "1"},     {"110", "2"},     {"111", "3"},     {"000", "0123"},
    {"0100", "03"},  {"0101", "12"},   {"01100", "01"},  {"01101", "23"},  {"01110", "02"},
    {"01111", "13"}, {"00100", "013"}, {"00101", "132"}, {"00110", "320"}, {"00111", "201"},
};

void Scan(const Rectangle& area, Serpentine order, const Visit& visit) {
    const int lines = order.byColumns ? area.Columns() : area.Rows();
    const int length = order.byColumns ? area.Rows() : area.Columns();
    bool backwards = order.firstLineBackwards;
    for (int i = 0; i < lines; ++i, backwards = !backwards) {
        const int line = order.fromLastLine ? lines - 1 - i : i;
        for (int j = 0; j < length; ++j) {
            const int along = backwards ? length - 1 - j : j;
            visit(order.byColumns ? Position{area.top + along, area.left + line}
                                  : Position{area.top + line, area.left + along});
        }
    }
}

void Walk(const Rectangle& area, const CurveRules& rules, int orientation, int leafOrientation, const Visit& visit) {
    if (!area.CanSplit()) return Scan(area, rules.leaves[leafOrientation], visit);
    const std::array<Rectangle, 4> quadrants = area.Split();
    const std::array<Turn, 4>& turns = rules.turns[orientation];
    for (const Turn& turn : turns) {
        // Tells the last turn by its address, so the loop must go over the array itself and not
        // over copies.
        const bool keepsLeaf = rules.lastTurnKeepsLeaf && &turn == &turns.back();
        Walk(quadrants[turn.quadrant], rules, turn.orientation, keepsLeaf ? leafOrientation : turn.orientation, visit);
    }
}

}  // namespace

void WalkQuadrants(const Rectangle& area, Curve curve, int orientation, const Visit& visit) {
    Walk(area, curve == Curve::kPlain ? kPlainRules : kSchemeOneRules, orientation, orientation, visit);
}

void ReadQuadtree(WiBitReader& reader, const Mask& mask, const Rectangle& area,
                  const std::function<void(const Rectangle&)>& readLeaf) {
    if (reader.Failed()) return;
    if (!area.CanSplit()) return readLeaf(area);
    const std::array<Rectangle, 4> quadrants = area.Split();
    // A part counts as empty only when it is implied throughout; one that is implied in places is
    // still asked about.
    const auto isImplied = [&](const Rectangle& part) { return mask.Count(part, Mark::kImplied) == part.Area(); };

    auto empty = std::ranges::count_if(quadrants, isImplied);
    if (empty == 0) {
        // The code has no word for the empty subset, since an area is read only if it holds
        // something. The word 00110 reads quadrants 3, 2 and 0, in that order.
        for (const char member : ReadSubset(reader, kQuadrantCodes))
            ReadQuadtree(reader, mask, quadrants[member - '0'], readLeaf);
        return;
    }
    // One bit for each of the others, but when three are empty the fourth cannot be.
    for (const Rectangle& quadrant : quadrants) {
        if (isImplied(quadrant)) continue;
        // With one quadrant implied, the bits 0 and 0 raise `empty` to 3, and the last is read
        // without a bit. After any 1 the count cannot get there, so the rest all have bits.
        if (empty == 3 || reader.ReadBit()) {
            ReadQuadtree(reader, mask, quadrant, readLeaf);
        } else {
            ++empty;
        }
    }
}

std::string_view ReadSubset(WiBitReader& reader, std::span<const SubsetCode> codes) {
    // Nothing but a match ends the loop, so the words must be complete. Both tables are, with at
    // most five bits: 01101 gives "23" among the quadrants.
    for (std::string bits;;) {
        bits += reader.ReadBit() ? '1' : '0';
        for (const SubsetCode& code : codes)
            if (code.bits == bits) return code.members;
    }
}

}  // namespace NSZentrova::wi
