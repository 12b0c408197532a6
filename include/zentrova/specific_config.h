// The settings of single decoders.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "zentrova/export.h"

namespace NSZentrova {
class SharedConfig;
}

namespace ZentrovaCore {

class Config;

/// A handle on the settings of one decoder type within a Config. It stores nothing: every call reads or writes the
/// configuration that it came from.
class ZENTROVA_API SpecificConfig {
public:
    /// The number by which Config lists this decoder, 0 to 40.
    [[nodiscard]] int decoderType() const { return decoderType_; }
    [[nodiscard]] std::string typeName() const;

    [[nodiscard]] bool enabled() const;
    void setEnabled(bool enabled);

    /// Once a frame has given this many symbols of the type, no more are sought in it; 0 for no limit.
    [[nodiscard]] int expectedCount() const;
    void setExpectedCount(int count);

    /// Limits on the length of a result in bytes, 0 for none. Returns 0; throws std::invalid_argument for a negative
    /// length or a maximum below the minimum.
    int setLengthRangeWithMinimum(int minimum, int maximum);
    [[nodiscard]] int minimumLength() const;
    [[nodiscard]] int maximumLength() const;

protected:
    [[nodiscard]] NSZentrova::SharedConfig& state() const { return *state_; }

private:
    friend class Config;
    SpecificConfig(std::shared_ptr<NSZentrova::SharedConfig> state, int decoderType)
        : state_(std::move(state)), decoderType_(decoderType) {}

    std::shared_ptr<NSZentrova::SharedConfig> state_;
    int decoderType_;
};

/// A symbology whose check characters are optional.
class ZENTROVA_API ChecksumConfig : public SpecificConfig {
public:
    using SpecificConfig::SpecificConfig;

    /// 0 for none; otherwise the symbology's scheme (1 or 2 check characters for Code 11).
    [[nodiscard]] int checksum() const;
    void setChecksum(int checksum);
};

/// A symbology that may be marked directly on a part, as dots.
class ZENTROVA_API DpmConfig : public SpecificConfig {
public:
    using SpecificConfig::SpecificConfig;

    [[nodiscard]] int dpmMode() const;
    void setDpmMode(int mode);
};

class ZENTROVA_API QRConfig : public DpmConfig {
public:
    using DpmConfig::DpmConfig;

    /// Whether the symbols of a structured append are joined into one result.
    [[nodiscard]] bool multiPartMerge() const;
    void setMultiPartMerge(bool merge);
};

class ZENTROVA_API UpcEConfig : public SpecificConfig {
public:
    using SpecificConfig::SpecificConfig;

    [[nodiscard]] bool expandToUPCA() const;
    void setExpandToUPCA(bool expand);
};

class ZENTROVA_API IDDocumentConfig : public SpecificConfig {
public:
    using SpecificConfig::SpecificConfig;

    /// 1 to demand the overall check digit of a machine-readable zone.
    [[nodiscard]] int masterChecksum() const;
    void setMasterChecksum(int checksum);
};

using AztecConfig = SpecificConfig;
using AztecCompactConfig = SpecificConfig;
using QRMicroConfig = DpmConfig;
using Code128Config = SpecificConfig;
using Code93Config = SpecificConfig;
using Code39Config = ChecksumConfig;
using CodabarConfig = SpecificConfig;
using Code11Config = ChecksumConfig;
using MsiConfig = ChecksumConfig;
using UpcAConfig = SpecificConfig;
using UpcE1Config = UpcEConfig;
using Ean13Config = SpecificConfig;
using Ean8Config = SpecificConfig;
using PDF417Config = SpecificConfig;
using PDF417MicroConfig = SpecificConfig;
using DatamatrixConfig = DpmConfig;
using Code25Config = ChecksumConfig;
using Interleaved25Config = ChecksumConfig;
using ITF14Config = SpecificConfig;
using IATA25Config = ChecksumConfig;
using Matrix25Config = ChecksumConfig;
using Datalogic25Config = ChecksumConfig;
using COOP25Config = ChecksumConfig;
using Code32Config = SpecificConfig;
using TelepenConfig = SpecificConfig;
using DotcodeConfig = SpecificConfig;
using Databar14Config = SpecificConfig;
using DatabarLimitedConfig = SpecificConfig;
using DatabarExpandedConfig = SpecificConfig;
using PostalIMBConfig = SpecificConfig;
using PostnetConfig = SpecificConfig;
using PlanetConfig = SpecificConfig;
using AustralianPostConfig = SpecificConfig;
using RoyalMailConfig = SpecificConfig;
using KIXConfig = SpecificConfig;
using JapanesePostConfig = SpecificConfig;
using MaxiCodeConfig = SpecificConfig;
using OCRTextConfig = SpecificConfig;

}  // namespace ZentrovaCore
