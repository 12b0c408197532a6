// Runs the linear engine by itself, on a region that is exactly the symbol.
#pragma once

#include "linear/scan/oned_main.h"
#include "support/scan.h"

namespace NSZentrova {

inline std::vector<BaseResult> ReadRegion(const ZVImage& image, const ZVQuad& corners, const Config& config) {
    std::vector<ZVSymbology> symbologies;
    for (const DecoderType type : config.GetEnabledDecoders()) symbologies.push_back(BarcodeTypeOf(type));
    ZVRegion region{.corners = corners};
    linear::OnedMain scanner(image, region, symbologies, config);
    scanner.Scan();
    return std::move(scanner.results());
}

// The symbol is upright or upside down, at 2.5 pixels per module. Its region takes in a part of the quiet zones.
inline std::vector<BaseResult> ReadRegion(const Modules& modules, const Config& config, bool upsideDown = false) {
    constexpr int kHeight = 30;
    Scene scene(3 * modules.width + 200, 4 * kHeight);
    ZVQuad corners = scene.Place(modules, {.height = kHeight, .pitch = 2.5f, .degrees = upsideDown ? 180.f : 0.f});
    ZVRect bounds = ZVPointsToRectangle(corners);
    bounds.x -= 30;
    bounds.width += 60;
    return ReadRegion(scene.Photograph({.blur = 0.4f, .noise = 1}), bounds.Corners(), config);
}

}  // namespace NSZentrova
