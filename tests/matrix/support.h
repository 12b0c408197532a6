// What the tests of the matrix symbologies share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "matrix/module_grid.h"
#include "support/scan.h"

namespace NSZentrova {

inline ModuleGrid ToGrid(const Modules& modules) {
    ModuleGrid grid(modules.width, modules.height);
    for (int y = 0; y < modules.height; ++y)
        for (int x = 0; x < modules.width; ++x) grid(x, y) = modules.At(x, y);
    return grid;
}

// Packs a text of 0 and 1, ignoring its spaces, into bytes padded with zeros.
inline std::vector<uint8_t> PackBits(std::string_view digits) {
    std::vector<uint8_t> bytes;
    int count = 0;
    for (const char digit : digits) {
        if (digit == ' ') continue;
        if (count % 8 == 0) bytes.push_back(0);
        bytes.back() |= (digit - '0') << (7 - count++ % 8);
    }
    return bytes;
}

// Letters that do not repeat soon, so that the symbol has no regular texture.
inline std::string Letters(int count) {
    std::string text;
    for (unsigned state = count; std::ssize(text) < count; state = state * 1103515245 + 12345)
        text += static_cast<char>('a' + (state >> 16) % 26);
    return text;
}

// Ways of seeing a symbol that every matrix decoder must cope with.
inline std::vector<std::pair<std::string_view, RenderOptions>> Poses(RenderOptions encoding = {}) {
    std::vector<std::pair<std::string_view, RenderOptions>> poses;
    const auto add = [&](std::string_view name) -> RenderOptions& { return poses.emplace_back(name, encoding).second; };
    add("upright");
    add("turned").degrees = 115;
    add("upside down").degrees = 200;
    add("tilted").tilt = 0.1f;
    add("mirrored").mirrored = true;
    add("inverted").inverted = true;
    add("small").pitch = 2.2f;
    add("large").pitch = 17;
    add("blurred").blur = 1.6f;
    add("faint").ink = 190;
    return poses;
}

inline void ExpectCorners(const ZVQuad& found, const ZVQuad& expected, float tolerance) {
    for (int k = 0; k < 4; ++k) EXPECT_LT(Length(found[k] - expected[k]), tolerance) << "corner " << k;
}

}  // namespace NSZentrova
