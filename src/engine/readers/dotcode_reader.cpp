#include "engine/readers/dotcode_reader.h"

#include "matrix/dotcode/dotcode.h"

namespace NSZentrova {
namespace {

// Dots have edges in every direction and too little ink to stand out, so the region finder does not outline them.
class DotcodeReader : public Reader {
public:
    void ReadRemainder(Frame& frame) override {
        if (frame.IsFinished()) return;
        const ZVRegion area = frame.WholeArea(ZVRegionType::kDotArea);
        Dotcode decoder(
            frame.Images().Grey(), frame.config, [&frame](BaseResult result) { return frame.Add(std::move(result)); },
            [&frame] { return frame.IsFinished() || !frame.Wants(DecoderType::kDotcode); });
        decoder.Decode(area);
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
