/*
 * Reads the masks of all components first and then, level by level from the coarsest, the values
 * at the marked positions. Each component carries its mask, its finest level with coefficients and
 * its change of code from one level to the next. The masks stand in the stream ahead of all
 * values, so every component is set up before the first level is taken. A reconstruction that
 * starts at level 0 reads nothing here.
 */
#include "parsers/wi/schemes/coefficients.h"
#include "parsers/wi/schemes/schemes.h"
#include "parsers/wi/schemes/significance_mask.h"

namespace NSZentrova::wi {
namespace {

// One component: where its coefficients are, and then what they are.
class MaskedComponent {
public:
    MaskedComponent(WiBitReader& reader, Reconstruction& reconstruction, int index)
        : reader_(reader), reconstruction_(reconstruction), index_(index), mask_(reconstruction.picture().codedSize) {
        const Picture& picture = reconstruction.picture();
        const int levels = picture.codedSize.LevelCount();
        const int emptyLevels = reader.ReadUnary();
        if (emptyLevels > levels) reader.Fail();
        if (reader.Failed()) return;
        // Turns the count into the reconstruction's own numbering. With 3 empty levels and a
        // reduction of 1, levels 0 and 1 are passed over; a result below 0 passes over none.
        finestLevel_ = emptyLevels - picture.reduction;
        // The mask also covers levels that the reduction leaves out, because their coefficients
        // imply ancestors at the levels that are read.
        ReadSignificanceMask(reader, picture.coding.modelSelect, picture.codedSize.AtLevel(emptyLevels),
                             levels - emptyLevels, mask_);
    }

    void ReadLevel() {
        if (reader_.Failed() || reconstruction_.level() < finestLevel_) return;
        const CoefficientCode code = ReadCode();
        CoefficientDecoder decoder(reader_, reconstruction_, index_, code);
        // Only a mere ancestor can have the index 0, and all codes but the fixed one make use of that.
        const int firstSignificantIndex = code.magnitudes == MagnitudeCode::kFixed ? 0 : 1;
        for (const Band& band : Bands()) {
            band.Bounds().ForEach([&](Position p) {
                if (mask_[p] == Mark::kOpen) return;
                decoder.Decode(band, p, mask_[p] == Mark::kSignificant ? firstSignificantIndex : 0);
            });
        }
        decoder.Finish();
    }

private:
    std::array<Band, 3> Bands() const { return Band::AllOf(reconstruction_.SizeAt(reconstruction_.level())); }

    CoefficientCode ReadCode() {
        switch (reconstruction_.picture().coding.coderSelect) {
            case 0: return ReadAdaptiveCode();
            case 1: return ReadHuffmanCode();
            case 2: return {MagnitudeCode::kUnary};
            default: return {MagnitudeCode::kFixed, reader_.ReadBits(kWidthFieldBits)};
        }
    }

    // The Huffman code, until a width of 0 changes to the arithmetic one for this level and all finer ones.
    CoefficientCode ReadAdaptiveCode() {
        // Once changed, the component reads no more width fields: 6, 4 and 0 give two Huffman
        // levels, and arithmetic ones from the third on.
        if (!arithmetic_) {
            if (const int width = reader_.ReadBits(kWidthFieldBits); width > 0) return {MagnitudeCode::kHuffman, width};
            arithmetic_ = true;
        }
        int count = 0;
        // Implied positions have signs too, so all that is not open counts. Three bands of 16
        // positions with 10, 12 and 16 open give 6 + 4 + 0 = 10.
        for (const Band& band : Bands()) count += band.Bounds().Area() - mask_.Count(band.Bounds(), Mark::kOpen);
        return {.magnitudes = MagnitudeCode::kArithmetic, .count = count};
    }

    CoefficientCode ReadHuffmanCode() {
        constexpr int kWidest = 10;
        constexpr int kWidestFine = 14;
        const CodingParameters& coding = reconstruction_.picture().coding;
        const bool fine = (coding.countA > 0 || coding.countC > 0) && !reconstruction_.IsFused();
        const int width = reader_.ReadBits(kWidthFieldBits);
        // The field can hold up to 31, far more than either limit.
        if (width > (fine ? kWidestFine : kWidest)) reader_.Fail();
        return {MagnitudeCode::kHuffman, width};
    }

    WiBitReader& reader_;
    Reconstruction& reconstruction_;
    int index_;
    Mask mask_;
    int finestLevel_ = 0;
    bool arithmetic_ = false;
};

}  // namespace

void WiSchemeZeroLevels(WiBitReader& reader, Reconstruction& reconstruction) {
    if (reconstruction.level() == 0) return;
    const int count = reconstruction.picture().coding.components;
    std::vector<MaskedComponent> components;
    components.reserve(count);
    for (int i = 0; i < count; ++i) components.emplace_back(reader, reconstruction, i);
    while (reconstruction.NextLevel())
        for (MaskedComponent& component : components) component.ReadLevel();
}

}  // namespace NSZentrova::wi
