#include "engine/readers/dotcode_reader.h"

#include "matrix/dotcode/dotcode.h"

namespace NSZentrova {
namespace {

// The dot search works in blocks of a fixed size, which hold too few dots of a symbol seen close up. The smaller levels
// of the pyramid bring those to the size of the dots of the full-size image. A symbol read on two levels is merged.
constexpr std::array kDotcodeScales{1, 2, 4};

// Dots have edges in every direction and too little ink to stand out, so the region finder does not outline them.
class DotcodeReader : public Reader {
public:
    void ReadRemainder(Frame& frame) override {
        const ZVRegion area = frame.WholeArea(ZVRegionType::kDotArea);
        for (const int scale : kDotcodeScales) {
            if (frame.IsFinished() || !frame.Wants(DecoderType::kDotcode)) return;
            Dotcode decoder(
                frame.Images().Grey(scale), frame.config,
                [&frame, scale](BaseResult result) { return frame.Add(std::move(result), scale); },
                [&frame] { return frame.IsFinished() || !frame.Wants(DecoderType::kDotcode); });
            decoder.Decode(area.ScaledDown(scale));
        }
    }
};

}  // namespace

Family DotcodeFamily() {
    return {.types = {DecoderType::kDotcode},
            .makeReader = []() -> std::unique_ptr<Reader> { return std::make_unique<DotcodeReader>(); },
            .readsBarRegions = false,
            .readsMatrixRegions = false};
}

}  // namespace NSZentrova
