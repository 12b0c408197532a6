/*
 * Builds the mask of one component from the finest level with coefficients to the coarsest, by
 * runs of zeros or by quadtrees. Each coefficient found marks its ancestors at once, and the
 * coarser levels then spend no code on those. This works only because finer levels come first, and
 * because `level_` always names the level being read, from which the marking knows how many
 * ancestors are left. The mask must be all open at the start.
 */
#include "parsers/wi/schemes/significance_mask.h"

namespace NSZentrova::wi {
namespace {

struct BandWalk {
    int band;
    int orientation;
};

// For even and for odd levels.
constexpr BandWalk kBandWalks[2][3] = {{{0, 3}, {2, 0}, {1, 0}}, {{1, 1}, {2, 2}, {0, 2}}};

// The members are the positions of a leaf of four, row by row.
constexpr SubsetCode kPositionCodes[] = {
    {"100", "0"},    {"101", "1"},     {"110", "2"},     {"111", "3"},     {"000", "0123"},
    {"0100", "02"},  {"0101", "13"},   {"01100", "01"},  {"01101", "12"},  {"01110", "23"},
    {"01111", "03"}, {"00100", "012"}, {"00101", "123"}, {"00110", "023"}, {"00111", "013"},
};

class MaskReader {
public:
    MaskReader(WiBitReader& reader, Size finest, int levels, Mask& mask)
        : reader_(reader), finest_(finest), levels_(levels), mask_(mask) {}

    void WiMaskRuns() {
        ReadRuns([](Size size, int, int i, const auto& step) {
            const Band band{size, i};
            band.Bounds().ForEach([&](Position p) { step(band, p); });
        });
    }

    void WiMaskWalkRuns() {
        ReadRuns([](Size size, int level, int i, const auto& step) {
            // The level counts from the finest one with coefficients, not from that of the
            // picture, and its parity follows that count. At level 0 the second walk (i = 1) takes
            // band 2 in orientation 0.
            const BandWalk walk = kBandWalks[level % 2][i];
            const Band band{size, walk.band};
            WalkQuadrants(band.Bounds(), Curve::kPlain, walk.orientation, [&](Position p) { step(band, p); });
        });
    }

    void WiMaskSplit() {
        for (level_ = 0; level_ < levels_; ++level_) {
            for (const Band& band : Band::AllOf(finest_.AtLevel(level_))) {
                if (!reader_.ReadBit()) continue;
                ReadQuadtree(reader_, mask_, band.Bounds(), [&](const Rectangle& leaf) { ReadLeaf(band, leaf); });
            }
        }
    }

private:
    // One sequence of runs goes through all bands of all levels. `walk` steps through the i-th band of a level.
    template <class Walk>
    void ReadRuns(Walk walk) {
        WiByteModel model = WiByteModel::ForRuns();
        // Reads the first run at once, so even with no levels to walk there is one run in the
        // stream, and it must be 0.
        ZeroRuns runs(reader_, model);
        const auto step = [&](const Band& band, Position p) {
            // Positions already implied by a finer level are passed without using up a zero of the
            // run.
            if (mask_[p] == Mark::kOpen) runs.Step([&] { MarkSignificant(band, p); });
        };
        for (level_ = 0; level_ < levels_; ++level_)
            for (int i = 0; i < 3 && !reader_.Failed(); ++i) walk(finest_.AtLevel(level_), level_, i, step);
        runs.Finish();
    }

    void ReadLeaf(const Band& band, const Rectangle& leaf) {
        const int open = mask_.Count(leaf, Mark::kOpen);
        if (open == 4 && leaf.Area() == 4) {
            for (const char member : ReadSubset(reader_, kPositionCodes)) {
                // In a leaf of 2 x 2 the member 2 is row 1, column 0; in one of 1 x 4 it is row 0,
                // column 2.
                const int i = member - '0';
                MarkSignificant(band, {leaf.top + i / leaf.Columns(), leaf.left + i % leaf.Columns()});
            }
            return;
        }
        leaf.ForEach([&](Position p) {
            // The quadtree led here because the leaf holds a coefficient, so a single open
            // position must be it and has no bit. With two or more, each has its bit, even the
            // last after nothing but zeros.
            if (mask_[p] == Mark::kOpen && (open == 1 || reader_.ReadBit())) MarkSignificant(band, p);
        });
    }

    void MarkSignificant(Band band, Position p) {
        mask_[p] = Mark::kSignificant;
        for (int level = level_ + 1; level < levels_; ++level, band = band.Coarser()) {
            p = band.ParentOf(p);
            // Whatever implied this ancestor has gone on to mark all those above it, so the climb
            // can stop.
            if (mask_[p] == Mark::kImplied) return;
            mask_[p] = Mark::kImplied;
        }
    }

    WiBitReader& reader_;
    Size finest_;
    int levels_;
    Mask& mask_;
    int level_ = 0;
};

}  // namespace

void ReadSignificanceMask(WiBitReader& reader, int modelSelect, Size finest, int levels, Mask& mask) {
    MaskReader maskReader(reader, finest, levels, mask);
    switch (modelSelect) {
        case 0: return maskReader.WiMaskRuns();
        case 1: return maskReader.WiMaskWalkRuns();
        case 2: return maskReader.WiMaskSplit();
        default: return;  // no coefficients
    }
}

}  // namespace NSZentrova::wi
