#pragma once

#include <array>
#include <span>

#include "model/config.h"

namespace NSZentrova::qr {

// Every stage that retries at other grey thresholds adds these to its base threshold, in this order.
inline constexpr std::array QR_thresholdsOffsets{0, 40, -40, 20, -20, 10, -10, 30, -30, 60, -60, 70, -70, 100, -100};

// How far one stage goes through the offsets.
struct ThresholdEffort {
    std::array<size_t, 4> countBySpeed;
    bool allForDirectPartMarks = false;

    std::span<const int> Offsets(const Config& config) const {
        const std::span<const int> all = QR_thresholdsOffsets;
        if (allForDirectPartMarks && config[DecoderType::kQR].dpmMode != 0) return all;
        return all.first(countBySpeed[config.Speed()]);
    }
};

}  // namespace NSZentrova::qr
