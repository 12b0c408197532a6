// Finds and grades isolated round dots, which DotCode is made of and MaxiCode's modules resemble.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/image.h"

namespace NSZentrova {

// Lengths and positions are pixels of the searched image.
struct ZVDot {
    ZVPoint centre{};
    bool dark = true;   // on a light background
    float size = 0;     // the diameter
    float quality = 0;  // 1 for a perfect circle
    int threshold = 0;  // the grey at which it shows
};

struct DotsDetectorConfig {
    float minDotSize = 2;
    float maxDotSize = 16;    // also the longest chord that is followed
    float minQuality = 0.7f;  // also the share of directions in which the dot's edge must be found
    int minThreshold = 10;    // GetDotQualityT skips thresholds outside this range
    int maxThreshold = 250;
    int directionCount = 16;  // of the radii that are measured, at most kMaxDirections

    static constexpr int kMaxDirections = 32;
};

class DotsDetector {
public:
    // Borrows a grey image.
    DotsDetector(const ZVImage& image, const DotsDetectorConfig& config) : image_(image), config_(config) {}

    // The dots of one colour in an area of the image that are better than minQuality, except near the image's border.
    std::vector<ZVDot> FindDots(ZVRectInt area, int threshold, bool dark);

    // Measures a dot where one is expected, walking in steps of `step` pixels. The result has its true centre and size
    // and a quality above 0.
    static std::optional<ZVDot> GetDotQuality(const DotsDetectorConfig& config, const ZVImage& image,
                                              const ZVDot& expected, float step);
    // The best measurement over several thresholds, which keeps the expected size. When there is none, it is tried
    // again from points `shiftRadius` away.
    static std::optional<ZVDot> GetDotQualityT(const DotsDetectorConfig& config, const ZVImage& image,
                                               const ZVDot& expected, std::span<const int> thresholds, float step,
                                               float shiftRadius = 0);

private:
    struct Ink;

    void ScanRow(const Ink& ink, int y, std::vector<ZVDot>& dots);
    std::optional<ZVDot> Examine(const Ink& ink, ZVPointInt middle, int runLength);
    int MaskAt(ZVPointInt pixel) const;
    void Mask(ZVPoint centre, float side);

    const ZVImage& image_;
    DotsDetectorConfig config_;
    ZVRectInt area_;
    ZVImage mask_;  // over area_: how many columns a scan skips, so that each candidate is examined once
};

}  // namespace NSZentrova
