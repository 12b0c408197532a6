/*
 * Goes from level to level and, within each, through the components and their bands, finding the
 * positions that have coefficients and handing them to a decoder made for that component and
 * level. One mask for each component lasts through all levels: the marks that one level leaves
 * decide which positions the next finer one skips, so levels must be read from coarse to fine. The
 * byte model is shared as well, and what it has learnt depends on the same order of reading.
 */
#include <algorithm>

#include "parsers/wi/schemes/coefficients.h"
#include "parsers/wi/schemes/schemes.h"
#include "parsers/wi/schemes/walks.h"

namespace NSZentrova::wi {
namespace {

// Reads one band of one component, and marks the positions that have coefficients as significant.
class BandReader {
public:
    BandReader(WiBitReader& reader, CoefficientDecoder& decoder, Mask& mask, const Band& band)
        : reader_(reader), decoder_(decoder), mask_(mask), band_(band) {}

    // Runs of zeros and of coefficients alternate. Returns whether the last one ends with the band.
    bool WiRunLengthWalk(WiByteModel& model) {
        // The first run counts zeros. Runs of 2, 1 and 3 stand for two zeros, one coefficient and
        // three zeros, and a first run of 0 lets the band begin with a coefficient.
        int64_t run = model.DecodeValue(reader_);
        bool coded = false;
        band_.Bounds().ForEach([&](Position p) {
            // Implied positions take nothing from a run, so the runs must not count them.
            if (mask_[p] == Mark::kImplied) return;
            if (run == 0) {
                run = model.DecodeValue(reader_);
                coded = !coded;
            }
            --run;  // so a later run of 0 never ends
            if (coded) Decode(p);
        });
        // A run that reaches past the band leaves more than 0 here, and a 0 after the first run
        // leaves less.
        return run == 0;
    }

    void WiRasterWalk() {
        band_.Bounds().ForEach([this](Position p) { DecodeIfOpen(p); });
    }

    void WiQuadrantBand() {
        WalkQuadrants(band_.Bounds(), Curve::kSchemeOne, 0, [this](Position p) { DecodeIfOpen(p); });
    }

    void WiQuadtreeBand(WiByteModel& model) {
        if (const bool hasCoefficients = reader_.ReadBit(); !hasCoefficients) return;
        if (const bool inBlocks = reader_.ReadBit(); inBlocks) return WiBlockWalk(model);
        ReadQuadtree(reader_, mask_, band_.Bounds(), [this](const Rectangle& leaf) { ReadLeaf(leaf); });
    }

private:
    void Decode(Position p) {
        // The decoder may find no coefficient. The position then stays open, and counts as a zero
        // when its children are marked.
        if (decoder_.Decode(band_, p)) mask_[p] = Mark::kSignificant;
    }

    void DecodeIfOpen(Position p) {
        if (mask_[p] == Mark::kOpen) Decode(p);
    }

    // Each block of 2 x 2 has a pattern with one bit for each of its positions.
    void WiBlockWalk(WiByteModel& model) {
        const Rectangle bounds = band_.Bounds();
        for (int top = bounds.top; top < bounds.bottom; top += 2) {
            for (int left = bounds.left; left < bounds.right; left += 2) {
                const Rectangle block{top, left, std::min(top + 2, bounds.bottom), std::min(left + 2, bounds.right)};
                if (mask_.Count(block, Mark::kImplied) == block.Area()) continue;
                const int pattern = model.DecodeSymbol(reader_, 4);
                // The highest bit belongs to the first position: in a full block the pattern 1010
                // picks the first and the third. Implied positions of a mixed block keep their
                // bits, so that the others do not shift.
                int bit = block.Area();
                block.ForEach([&](Position p) {
                    if (pattern >> --bit & 1) Decode(p);
                });
            }
        }
    }

    // Odd as it is, the format has no significance bits in a leaf whose first row equals the band's number.
    void ReadLeaf(const Rectangle& leaf) {
        leaf.ForEach([&](Position p) {
            if (mask_[p] != Mark::kImplied && (leaf.top == band_.index || reader_.ReadBit())) Decode(p);
        });
    }

    WiBitReader& reader_;
    CoefficientDecoder& decoder_;
    Mask& mask_;
    Band band_;
};

CoefficientCode ReadCode(WiBitReader& reader, int coderSelect) {
    switch (coderSelect) {
        case 0: return {MagnitudeCode::kSignedArithmetic};
        case 1: return {MagnitudeCode::kHuffman, reader.ReadBits(kWidthFieldBits)};
        case 2: return {MagnitudeCode::kUnary};
        default: return {MagnitudeCode::kFixed, reader.ReadBits(kWidthFieldBits)};
    }
}

// A parent that is not significant is either a zero or itself implied, so the silence passes on to
// grandchildren when the next level is read in turn.
void SilenceChildrenOfZeros(Size finerLevel, Mask& mask) {
    for (const Band& band : Band::AllOf(finerLevel)) {
        band.Bounds().ForEach([&](Position p) {
            if (mask[band.ParentOf(p)] != Mark::kSignificant) mask[p] = Mark::kImplied;
        });
    }
}

void ReadLevel(WiBitReader& reader, Reconstruction& reconstruction, int component, Mask& mask, WiByteModel& model) {
    const CodingParameters& coding = reconstruction.picture().coding;
    const int level = reconstruction.level();
    CoefficientDecoder decoder(reader, reconstruction, component, ReadCode(reader, coding.coderSelect));
    for (const Band& band : Band::AllOf(reconstruction.SizeAt(level))) {
        BandReader bandReader(reader, decoder, mask, band);
        // The signed arithmetic code can itself say that a position has no coefficient, so this
        // pair of choices needs no runs.
        if (coding.modelSelect == 0 && coding.coderSelect == 0) {
            bandReader.WiRasterWalk();
        } else if (coding.modelSelect == 0) {
            // Only at level 0 may the last run disagree with the end of the band.
            if (!bandReader.WiRunLengthWalk(model) && level > 0) reader.Fail();
        } else if (coding.modelSelect == 1) {
            bandReader.WiQuadrantBand();
        } else if (coding.modelSelect == 2) {
            bandReader.WiQuadtreeBand(model);
        }
    }
    decoder.Finish();
    if (level > 0) SilenceChildrenOfZeros(reconstruction.SizeAt(level - 1), mask);
}

}  // namespace

void WiRunSchemeOne(WiBitReader& reader, Reconstruction& reconstruction) {
    const CodingParameters& coding = reconstruction.picture().coding;
    std::vector<Mask> masks(coding.components, Mask(reconstruction.SizeAt(0)));
    // Of block patterns or of run lengths. It goes on learning through all components and levels.
    WiByteModel model = coding.modelSelect == 2 ? WiByteModel(64, 64) : WiByteModel::ForRuns();
    while (reconstruction.NextLevel()) {
        // A level without details also skips the marking of children, so it silences nothing at
        // the next level.
        if (const bool hasDetails = reader.ReadBit(); !hasDetails) continue;
        const int components = reconstruction.IsFused() ? 1 : coding.components;
        for (int i = 0; i < components && !reader.Failed(); ++i) ReadLevel(reader, reconstruction, i, masks[i], model);
    }
}

}  // namespace NSZentrova::wi
