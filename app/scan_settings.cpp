#include "scan_settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>

using ZentrovaCore::Config;

namespace {

// Indexed by decoder type.
constexpr std::array<std::string_view, 41> kDecoderNames{"aztec",
                                                         "aztecCompact",
                                                         "qr",
                                                         "qrMicro",
                                                         "code128",
                                                         "code93",
                                                         "code39",
                                                         "codabar",
                                                         "code11",
                                                         "msi",
                                                         "upcA",
                                                         "upcE",
                                                         "upcE1",
                                                         "ean13",
                                                         "ean8",
                                                         "PDF417",
                                                         "PDF417Micro",
                                                         "datamatrix",
                                                         "code25",
                                                         "interleaved25",
                                                         "itf14",
                                                         "iata25",
                                                         "matrix25",
                                                         "datalogic25",
                                                         "coop25",
                                                         "code32",
                                                         "telepen",
                                                         "dotcode",
                                                         "idDocument",
                                                         "databar14",
                                                         "databarLimited",
                                                         "databarExpanded",
                                                         "postalIMB",
                                                         "postnet",
                                                         "planet",
                                                         "australianPost",
                                                         "royalMail",
                                                         "kix",
                                                         "japanesePost",
                                                         "maxiCode",
                                                         "ocrText"};

// These have no check character or hardly a start pattern, so clutter can pass for them; or they rename what another
// decoder reads; or they read no barcode at all.
constexpr std::array<std::string_view, 18> kOnlyOnRequest{
    "code11",    "msi",    "upcE1",        "code25",     "iata25",  "matrix25", "datalogic25",
    "coop25",    "code32", "dotcode",      "idDocument", "postnet", "planet",   "australianPost",
    "royalMail", "kix",    "japanesePost", "ocrText"};

int DecoderType(std::string_view name) {
    const auto* const found = std::find(kDecoderNames.begin(), kDecoderNames.end(), name);
    if (found == kDecoderNames.end()) throw std::invalid_argument("unknown decoder '" + std::string(name) + "'");
    return static_cast<int>(found - kDecoderNames.begin());
}

int ParseInteger(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    if (error != std::errc{} || end != text.end())
        throw std::invalid_argument("'" + std::string(text) + "' is not a whole number");
    return value;
}

using Setters = std::map<std::string, std::function<void(int)>>;

template <class Owner, class Handle, class Value>
std::function<void(int)> Bind(Handle handle, void (Owner::*setter)(Value)) {
    return [handle, setter](int value) mutable { std::invoke(setter, handle, static_cast<Value>(value)); };
}

void AddDecoderProperties(Config& config, Setters& setters) {
    const auto add = [&](auto decoder, const char* property, auto setter) {
        setters[std::string(kDecoderNames.at(decoder.decoderType())) + "." + property] = Bind(decoder, setter);
    };
    for (const auto& decoder : {config.code39(), config.code11(), config.msi(), config.code25(), config.iata25(),
                                config.matrix25(), config.datalogic25(), config.coop25(), config.interleaved25()})
        add(decoder, "checksum", &ZentrovaCore::ChecksumConfig::setChecksum);
    for (const auto& decoder : {ZentrovaCore::DpmConfig(config.qr()), config.qrMicro(), config.datamatrix()})
        add(decoder, "dpmMode", &ZentrovaCore::DpmConfig::setDpmMode);
    for (const auto& decoder : {config.upcE(), config.upcE1()})
        add(decoder, "expandToUPCA", &ZentrovaCore::UpcEConfig::setExpandToUPCA);
    add(config.qr(), "multiPartMerge", &ZentrovaCore::QRConfig::setMultiPartMerge);
    add(config.idDocument(), "masterChecksum", &ZentrovaCore::IDDocumentConfig::setMasterChecksum);

    for (const std::string_view name : kDecoderNames) {
        auto decoder = config.getConfigForDecoder(DecoderType(name)).value();
        add(decoder, "enabled", &ZentrovaCore::SpecificConfig::setEnabled);
        add(decoder, "expectedCount", &ZentrovaCore::SpecificConfig::setExpectedCount);
        setters[std::string(name) + ".minimumLength"] = [decoder](int length) mutable {
            decoder.setLengthRangeWithMinimum(length, decoder.maximumLength());
        };
        setters[std::string(name) + ".maximumLength"] = [decoder](int length) mutable {
            decoder.setLengthRangeWithMinimum(decoder.minimumLength(), length);
        };
    }
}

Setters NumericProperties(Config& config) {
    Setters setters{
        {"decodingSpeed", Bind(&config, &Config::setDecodingSpeed)},
        {"formatting", Bind(&config, &Config::setFormatting)},
        {"maximumResultsCount", Bind(&config, &Config::setMaximumResultsCount)},
        {"duplicatesDelayMs", Bind(&config, &Config::setDuplicatesDelayMs)},
        {"upcEanDeblur", Bind(&config, &Config::setUpcEanDeblur)},
        {"enableMisshaped1D", Bind(&config, &Config::setEnableMisshaped1D)},
        {"enableVINRestrictions", Bind(&config, &Config::setEnableVINRestrictions)},
        {"enableComposite", Bind(&config, &Config::setEnableComposite)},
    };
    AddDecoderProperties(config, setters);
    return setters;
}

}  // namespace

std::vector<std::string> AllDecoderNames() { return {kDecoderNames.begin(), kDecoderNames.end()}; }

std::vector<std::string> DefaultDecoderNames() {
    auto names = AllDecoderNames();
    std::erase_if(names, [](const std::string& name) { return std::ranges::count(kOnlyOnRequest, name) > 0; });
    return names;
}

void EnableDecoders(Config& config, const std::vector<std::string>& names) {
    std::vector<int> types(names.size());
    std::ranges::transform(names, types.begin(), DecoderType);
    config.setEnabledDecoders(types);
}

void ApplySetting(Config& config, const std::string& assignment) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) throw std::invalid_argument("'" + assignment + "' is not NAME=VALUE");
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);

    if (name == "encodingCharacterSet") {
        config.setEncodingCharacterSet(value);
    } else if (const Setters setters = NumericProperties(config); setters.contains(name)) {
        setters.at(name)(ParseInteger(value));
    } else {
        config.setcustomOption(name, ParseInteger(value));
        if (config.getcustomOption(name) == -1) throw std::invalid_argument("unknown setting '" + name + "'");
    }
}
