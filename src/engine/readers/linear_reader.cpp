#include "engine/readers/linear_reader.h"

#include <algorithm>

#include "linear/scan/location.h"
#include "linear/scan/oned_main.h"

namespace NSZentrova {
namespace {

using linear::OnedMain;

constexpr int kDotClosingDilation = 3;  // samples

std::vector<DecoderType> LinearTypes() {
    std::vector<DecoderType> types;
    for (size_t number = 0; number < kDecoderTypeCount; ++number)
        if (const auto type = static_cast<DecoderType>(number); IsLinear(BarcodeTypeOf(type))) types.push_back(type);
    return types;
}

std::vector<ZVSymbology> WantedSymbologies(const Frame& frame) {
    std::vector<ZVSymbology> symbologies;
    for (const DecoderType type : LinearTypes())
        if (frame.Wants(type)) symbologies.push_back(BarcodeTypeOf(type));
    return symbologies;
}

// True when the pass read something.
bool Deliver(Frame& frame, OnedMain& scanner, int scale) {
    for (BaseResult& result : scanner.results()) {
        if (frame.config.enableMisshaped1D && !IsDatabar(result.barcodeType))
            linear::CorrectLocation(result.location, result.polygonLocation);
        frame.Add(std::move(result), scale);
    }
    return !scanner.results().empty();
}

class LinearReader : public Reader {
public:
    void ReadRegion(Frame& frame, ZVRegion& region) override {
        if (region.type == ZVRegionType::kMatrix) return;
        const std::vector<ZVSymbology> symbologies = WantedSymbologies(frame);
        const int speed = frame.config.Speed();
        const int scale = region.scale;
        ZVRegion scaled = region.ScaledDown(scale);
        const auto isDone = [&](OnedMain& scanner) { return Deliver(frame, scanner, scale) || frame.IsFinished(); };

        OnedMain scanner(frame.Images().Grey(scale), scaled, symbologies, frame.config);
        const bool sharpened = scanner.Scan();
        if (isDone(scanner)) return;
        if (sharpened && speed >= 2) {
            scanner.Scan(true);
            if (isDone(scanner)) return;
        }
        if (speed > 2 || (speed == 2 && std::ranges::any_of(symbologies, IsPostal))) {
            scanner.Scan(false, kDotClosingDilation);
            if (isDone(scanner)) return;
        }
        if (frame.config.enableVINRestrictions) {
            OnedMain evenlyLit(frame.Images().Corrected(scale), scaled, symbologies, frame.config);
            evenlyLit.Scan();
            Deliver(frame, evenlyLit, scale);
        }
    }
};

}  // namespace

Family LinearFamily() {
    return {.types = LinearTypes(),
            .makeReader = []() -> std::unique_ptr<Reader> { return std::make_unique<LinearReader>(); },
            .readsMatrixRegions = false};
}

}  // namespace NSZentrova
