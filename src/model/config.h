// What to read and how. A configuration is a plain value: set it up on one thread, then share it read-only.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/point.h"
#include "model/types.h"

namespace NSZentrova {

// 0 is the fastest and 3 the most thorough. Applications may store any number.
using DecodingSpeed = int;

enum class Formatting { kDisabled = 0, kAutomatic = 1, kGS1 = 2, kAAMVA = 3, kSADL = 4 };

enum class GlobalOption {
    kMaximumProcessingTasks = 0,
    kUseGPU = 1,
    kMulticodeCaching = 2,
    kMulticodeCachingTimeMs = 3,
    kLazyInitialization = 4,
    kResultLocationPreview = 5,
    kDisableGPUCompletely = 6,
};

// The settings of one decoder type.
struct SpecificConfig {
    bool enabled = false;
    int minimumLength = 0;  // in bytes; 0 for no limit
    int maximumLength = 0;
    int expectedCount = 0;  // once a frame has given this many, the type is no longer sought in it; 0 for no limit

    // Each of these is read by a few decoders only.
    int checksum = 0;             // Code 39, Code 11, MSI and the 2 of 5 family
    int dpmMode = 0;              // QR, Micro QR and Data Matrix: direct part marks
    int masterChecksum = 0;       // ID Document
    bool multiPartMerge = false;  // QR
    bool expandToUPCA = false;    // UPC-E and UPC-E1

    bool AcceptsLength(std::size_t length) const {
        const auto count = static_cast<std::ptrdiff_t>(length);
        return count >= minimumLength && (maximumLength <= 0 || count <= maximumLength);
    }
};

class Config {
public:
    // Results of the setters that can refuse.
    static constexpr int kAccepted = 0;
    static constexpr int kRefused = -1;

    DecodingSpeed decodingSpeed = 1;
    std::string encodingCharacterSet;  // overrides what a symbol says or suggests
    Formatting formatting = Formatting::kDisabled;
    int maximumResultsCount = 1;
    int duplicatesDelayMs = 0;  // a symbol is not reported again within this time
    bool upcEanDeblur = false;
    bool enableMisshaped1D = false;
    bool enableVINRestrictions = false;
    int enableComposite = 0;
    int lineSharpening = 1;  // the one custom option that is not process-wide; 0 never sharpens scan lines

    // Every decoder starts disabled.
    Config();
    std::shared_ptr<Config> Clone() const { return std::make_shared<Config>(*this); }

    // The type must be a known one. The named operations below take any number.
    SpecificConfig& operator[](DecoderType type) { return decoders_[static_cast<std::size_t>(type)]; }
    const SpecificConfig& operator[](DecoderType type) const { return decoders_[static_cast<std::size_t>(type)]; }

    // `decodingSpeed` as an index into a table of the four speeds.
    int Speed() const { return std::clamp(decodingSpeed, 0, 3); }
    int ResultLimit() const { return std::max(maximumResultsCount, 1); }

    bool IsEnabled(DecoderType type) const { return IsKnown(type) && (*this)[type].enabled; }
    void Enable(DecoderType type);
    void Disable(DecoderType type);
    void SetEnabledDecoders(std::span<const DecoderType> types);
    std::vector<DecoderType> GetEnabledDecoders() const;
    static std::vector<DecoderType> GetAvailableDecoders();
    static std::string GetTypeName(DecoderType type) { return std::string(TypeName(type)); }

    int GetMinimumLength(DecoderType type) const { return IsKnown(type) ? (*this)[type].minimumLength : 0; }
    int GetMaximumLength(DecoderType type) const { return IsKnown(type) ? (*this)[type].maximumLength : 0; }
    // Throws std::invalid_argument for a negative length or a maximum below the minimum.
    int SetLengthRange(DecoderType type, int minimum, int maximum);
    int GetExpectedCount(DecoderType type) const { return IsKnown(type) ? (*this)[type].expectedCount : 0; }
    int SetExpectedCount(DecoderType type, int count);

    // In percent of the frame.
    const ZVRect& RegionOfInterest() const { return regionOfInterest_; }
    void SetRegionOfInterest(float left, float top, float width, float height) {
        regionOfInterest_ = {left, top, width, height};
    }

    // The getters give kRefused for an unknown option.
    int SetCustomOption(std::string_view key, int value);
    int GetCustomOption(std::string_view key) const;
    static int SetGlobalOption(GlobalOption option, int value);
    static int GetGlobalOption(GlobalOption option);

private:
    std::array<SpecificConfig, kDecoderTypeCount> decoders_{};
    ZVRect regionOfInterest_{0, 0, 100, 100};
};

struct ConfigResponse {
    int result = 0;
    std::string message;
    std::shared_ptr<Config> config;
};

}  // namespace NSZentrova
