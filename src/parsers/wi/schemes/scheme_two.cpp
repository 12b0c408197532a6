#include "parsers/wi/schemes/coefficients.h"
#include "parsers/wi/schemes/schemes.h"
#include "parsers/wi/schemes/walks.h"

namespace NSZentrova::wi {
namespace {

constexpr int kFirstIndex = 1;  // zeros are not coded as coefficients

// 1 for all components, 01 for the first, 00 for none.
int ReadComponentsWithDetails(WiBitReader& reader, int components) {
    return reader.ReadBit() ? components : reader.ReadBits(1);
}

// The format leaves open the order within a row and how the quadrant walk is oriented. These are the plain choices.
void ReadRuns(WiBitReader& reader, WiByteModel& model, const Rectangle& band, bool inQuadrants, const Visit& decode) {
    ZeroRuns runs(reader, model);
    const auto step = [&](Position p) { runs.Step([&] { decode(p); }); };
    if (inQuadrants) {
        WalkQuadrants(band, Curve::kPlain, 0, step);
    } else {
        band.ForEach(step);
    }
    runs.Finish();
}

// A bit for the band and one for each position, except for a last one that is the only coefficient.
void WiSchemeTwoFlaggedBand(WiBitReader& reader, const Rectangle& band, const Visit& decode) {
    if (!reader.ReadBit()) return;
    int zeros = 0;
    band.ForEach([&](Position p) {
        if (zeros == band.Area() - 1 || reader.ReadBit()) {
            decode(p);
        } else {
            ++zeros;
        }
    });
}

void ReadLevel(WiBitReader& reader, Reconstruction& reconstruction, int component, WiByteModel& runModel) {
    const CodingParameters& coding = reconstruction.picture().coding;
    CoefficientDecoder decoder(reader, reconstruction, component,
                               {coding.countA == 1 ? MagnitudeCode::kHuffmanValue : MagnitudeCode::kPair});
    for (const Band& band : Band::AllOf(reconstruction.SizeAt(reconstruction.level()))) {
        const auto decode = [&](Position p) { decoder.Decode(band, p, kFirstIndex); };
        if (coding.modelSelect < 2) {
            ReadRuns(reader, runModel, band.Bounds(), coding.modelSelect == 1, decode);
        } else if (coding.modelSelect == 2) {
            WiSchemeTwoFlaggedBand(reader, band.Bounds(), decode);
        }
    }
}

}  // namespace

void WiRunSchemeTwo(WiBitReader& reader, Reconstruction& reconstruction) {
    WiByteModel runModel = WiByteModel::ForRuns();
    while (reconstruction.NextLevel()) {
        const int all = reconstruction.IsFused() ? 1 : reconstruction.picture().coding.components;
        const int components = ReadComponentsWithDetails(reader, all);
        for (int i = 0; i < components && !reader.Failed(); ++i) ReadLevel(reader, reconstruction, i, runModel);
    }
}

}  // namespace NSZentrova::wi
