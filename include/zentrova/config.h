#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zentrova/export.h"
#include "zentrova/geometry.h"
#include "zentrova/specific_config.h"

namespace NSZentrova {
class Config;
}

namespace ZentrovaCore {

class ConfigResponse;

/// What to look for and how hard to try. Safe to use from several threads; a decode works on the settings as they
/// were when it was asked for. A copy shares nothing with its original but the process-wide options.
class ZENTROVA_API Config {
public:
    /// Process-wide options.
    enum GlobalOption : int {
        kMaximumThreads = 0,  ///< frames processed at once, 1 to 64
        kUseGPU = 1,
        kMulticodeCachingEnabled = 2,
        kMulticodeCachingDuration = 3,  ///< milliseconds
        kLazyInitialization = 4,
        kResultLocationPreview = 5,
        kDisableGPU = 6,
    };

    /// A configuration with its defaults and every decoder disabled.
    static ConfigResponse createConfig();

    Config(const Config& other);
    Config& operator=(const Config& other);
    ~Config() = default;

    AztecConfig aztec() { return {state_, 0}; }
    AztecCompactConfig aztecCompact() { return {state_, 1}; }
    QRConfig qr() { return {state_, 2}; }
    QRMicroConfig qrMicro() { return {state_, 3}; }
    Code128Config code128() { return {state_, 4}; }
    Code93Config code93() { return {state_, 5}; }
    Code39Config code39() { return {state_, 6}; }
    CodabarConfig codabar() { return {state_, 7}; }
    Code11Config code11() { return {state_, 8}; }
    MsiConfig msi() { return {state_, 9}; }
    UpcAConfig upcA() { return {state_, 10}; }
    UpcEConfig upcE() { return {state_, 11}; }
    UpcE1Config upcE1() { return {state_, 12}; }
    Ean13Config ean13() { return {state_, 13}; }
    Ean8Config ean8() { return {state_, 14}; }
    PDF417Config PDF417() { return {state_, 15}; }
    PDF417MicroConfig PDF417Micro() { return {state_, 16}; }
    DatamatrixConfig datamatrix() { return {state_, 17}; }
    Code25Config code25() { return {state_, 18}; }
    Interleaved25Config interleaved25() { return {state_, 19}; }
    ITF14Config itf14() { return {state_, 20}; }
    IATA25Config iata25() { return {state_, 21}; }
    Matrix25Config matrix25() { return {state_, 22}; }
    Datalogic25Config datalogic25() { return {state_, 23}; }
    COOP25Config coop25() { return {state_, 24}; }
    Code32Config code32() { return {state_, 25}; }
    TelepenConfig telepen() { return {state_, 26}; }
    DotcodeConfig dotcode() { return {state_, 27}; }
    IDDocumentConfig idDocument() { return {state_, 28}; }
    Databar14Config databar14() { return {state_, 29}; }
    DatabarLimitedConfig databarLimited() { return {state_, 30}; }
    DatabarExpandedConfig databarExpanded() { return {state_, 31}; }
    PostalIMBConfig postalIMB() { return {state_, 32}; }
    PostnetConfig postnet() { return {state_, 33}; }
    PlanetConfig planet() { return {state_, 34}; }
    AustralianPostConfig australianPost() { return {state_, 35}; }
    RoyalMailConfig royalMail() { return {state_, 36}; }
    KIXConfig kix() { return {state_, 37}; }
    JapanesePostConfig japanesePost() { return {state_, 38}; }
    MaxiCodeConfig maxiCode() { return {state_, 39}; }
    OCRTextConfig ocrText() { return {state_, 40}; }

    /// None for an unknown decoder type.
    std::optional<SpecificConfig> getConfigForDecoder(int decoderType);

    /// Enables exactly these decoder types; unknown ones are ignored.
    void setEnabledDecoders(const std::vector<int>& decoderTypes);
    [[nodiscard]] std::vector<int> getEnabledDecoders() const;
    [[nodiscard]] std::vector<int> getAvailableDecoders() const;

    /// 0 is fastest, 3 tries hardest.
    [[nodiscard]] int decodingSpeed() const;
    void setDecodingSpeed(int speed);

    /// The IANA name of the character set that payloads are read in; empty to let the symbol decide.
    [[nodiscard]] std::string encodingCharacterSet() const;
    void setEncodingCharacterSet(const std::string& name);

    /// Which parser turns payloads into the extras "formattedText" and "formattedJSON"; 0 for none, 1 to choose by
    /// the payload, 2 GS1, 3 AAMVA, 4 South African driving licence.
    [[nodiscard]] int formatting() const;
    void setFormatting(int formatting);

    [[nodiscard]] int maximumResultsCount() const;
    void setMaximumResultsCount(int count);

    /// For how long a result is not reported again.
    [[nodiscard]] int duplicatesDelayMs() const;
    void setDuplicatesDelayMs(int milliseconds);

    /// Reads UPC and EAN symbols that are out of focus.
    [[nodiscard]] bool upcEanDeblur() const;
    void setUpcEanDeblur(bool enabled);

    /// Reads crumpled and curved linear symbols.
    [[nodiscard]] bool enableMisshaped1D() const;
    void setEnableMisshaped1D(bool enabled);

    /// For vehicle identification numbers: Code 39 then reads VINs only, and no Code 32; the linear decoders scan more
    /// lines; the free-text decoder keeps only the VINs in its lines. The other symbologies read as without it.
    [[nodiscard]] bool enableVINRestrictions() const;
    void setEnableVINRestrictions(bool enabled);

    /// 1 joins the two halves of a GS1 composite symbol.
    [[nodiscard]] int enableComposite() const;
    void setEnableComposite(int enabled);

    /// The part of the image that is searched, in percent.
    [[nodiscard]] Rect regionOfInterest() const;
    void setRegionOfInterestWithLeft(float left, float top, float width, float height);

    /// Options by name, such as "decoding_timeout_ms". All but "line_sharpening" are process-wide. An unknown key is
    /// ignored when set and reads as -1.
    [[nodiscard]] int getcustomOption(const std::string& key) const;
    void setcustomOption(const std::string& key, int value);

    /// Returns 0, or -1 when the option or the value is refused.
    static int setGlobalOption(int option, int value);
    static int getGlobalOption(int option);

    /// Supplies, for the whole process, the issuer's public keys for South African driving licences of version 1 or 2.
    /// The library has none of its own, and does not parse a licence without them. Each key is a PKCS #1 RSAPublicKey
    /// in URL-safe base64, with a modulus of 128 or of 74 bytes; two empty texts remove the keys. Returns 0, or -1
    /// when the version or a key is refused.
    static int setSADLPublicKeys(int version, const std::string& key128, const std::string& key74);

    /// A snapshot of the settings in the engine's form.
    [[nodiscard]] NSZentrova::Config getZvConfig() const;

private:
    explicit Config(const NSZentrova::Config& settings);

    std::shared_ptr<NSZentrova::SharedConfig> state_;
};

/// The answer of Config::createConfig().
class ConfigResponse {
public:
    explicit ConfigResponse(std::string message) : message_(std::move(message)) {}

    [[nodiscard]] std::shared_ptr<Config> config() const { return config_; }
    void setConfig(std::shared_ptr<Config> config) { config_ = std::move(config); }

    /// 0 on success.
    [[nodiscard]] int result() const { return result_; }
    void setResult(int result) { result_ = result; }

    [[nodiscard]] const std::string& message() const { return message_; }

private:
    std::shared_ptr<Config> config_;
    int result_ = 0;
    std::string message_;
};

}  // namespace ZentrovaCore
