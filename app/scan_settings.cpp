/*
 * Turns names and values given as text into calls on a Config. The table of decoder names is the
 * base: a name's position in it is the number that the library uses for that decoder. ApplySetting
 * splits an assignment, looks the name up in a map of setters built for the given Config, has
 * ParseInteger check the value against Ranges, and then calls the setter. ListOfSettings prints
 * that same table of ranges through Wrapped, so the help and the check agree. A refused word
 * throws before the Config is changed, and only constant tables outlive a call.
 */
#include "scan_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string_view>

using ZentrovaCore::Config;

namespace {

// Wrapped also starts its column count here, which makes the first word open a new line.
constexpr std::size_t kColumns = 80;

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

// Used only to suggest a spelling; names themselves are matched exactly. The cast to unsigned char
// is needed because std::tolower is undefined for negative values, which a plain char can hold.
bool SameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    return std::ranges::equal(a, b, {}, lower, lower);
}

// The position of the name in kDecoderNames is the result, so "qr" gives 2. Case matters: "QR" is
// refused, but the second search finds "qr" and the message suggests it.
int DecoderType(std::string_view name) {
    const auto* const found = std::find(kDecoderNames.begin(), kDecoderNames.end(), name);
    if (found != kDecoderNames.end()) return static_cast<int>(found - kDecoderNames.begin());
    const auto* const alike =
        std::find_if(kDecoderNames.begin(), kDecoderNames.end(), [&](auto known) { return SameLetters(known, name); });
    throw std::invalid_argument("unknown decoder '" + std::string(name) + "': " +
                                (alike != kDecoderNames.end() ? "did you mean '" + std::string(*alike) + "'?"
                                                              : std::string("'zentrova scan --help' lists them")));
}

constexpr int kLargest = std::numeric_limits<int>::max();

// Both ends are included. A Range left at its defaults admits every int, which is what RangeOf
// returns for a setting without an entry.
struct Range {
    int lowest = std::numeric_limits<int>::min();
    int highest = kLargest;

    // The open end is tested first, so {1, kLargest} reads "at least 1". Two neighbouring values
    // read as a choice, {0, 1} as "0 or 1", and a wider range such as {0, 3} as "0 to 3".
    [[nodiscard]] std::string Text() const {
        if (highest == kLargest) return "at least " + std::to_string(lowest);
        if (highest == lowest + 1) return std::to_string(lowest) + " or " + std::to_string(highest);
        return std::to_string(lowest) + " to " + std::to_string(highest);
    }
};

constexpr Range kSwitch{0, 1};
constexpr Range kCount{0, kLargest};

// The values that mean something, where fewer than every int do. A decoder's settings are named "decoder.setting", and
// ".setting" stands for the same setting of every decoder.
const std::map<std::string, Range, std::less<>>& Ranges() {
    // Built on the first call and shared by RangeOf and ListOfSettings. An entry with a decoder's
    // name takes precedence over the one that starts with a dot, so msi.checksum goes up to 6
    // while code39.checksum stops at 1.
    static const std::map<std::string, Range, std::less<>> ranges{
        {"decodingSpeed", {0, 3}},
        {"formatting", {0, 4}},
        {"maximumResultsCount", {1, kLargest}},
        {"duplicatesDelayMs", kCount},
        {"upcEanDeblur", kSwitch},
        {"enableMisshaped1D", kSwitch},
        {"enableVINRestrictions", kSwitch},
        {"enableComposite", kSwitch},
        {".enabled", kSwitch},
        {".expectedCount", kCount},
        {".minimumLength", kCount},
        {".maximumLength", kCount},
        {".checksum", kSwitch},  // a check digit or none, for the 2 of 5 codes
        {"code11.checksum", {0, 2}},
        {"msi.checksum", {0, 6}},
        {".expandToUPCA", kSwitch},
        {"qr.multiPartMerge", kSwitch},
        {"idDocument.masterChecksum", kSwitch},
        {"enable_ocr_functionality", kSwitch},
        {"decoding_timeout_ms", kCount},
    };
    return ranges;
}

// Looks for the full name first, then for the part from the first dot on. "code11.checksum" is
// found as it stands, "code39.checksum" falls back to ".checksum", and "qr.dpmMode" matches
// neither and so may be any int.
Range RangeOf(const std::string& name) {
    const auto& ranges = Ranges();
    if (const auto exact = ranges.find(name); exact != ranges.end()) return exact->second;
    // A name without a dot must not pass npos to substr, which would throw std::out_of_range;
    // starting at name.size() gives an empty key instead, and the table has none.
    const std::size_t dot = name.find('.');
    if (const auto any = ranges.find(name.substr(dot == std::string::npos ? name.size() : dot)); any != ranges.end())
        return any->second;
    return {};
}

// Accepts a decimal number with an optional minus sign and nothing around it; std::from_chars
// skips no spaces and takes no plus sign.
int ParseInteger(const std::string& name, std::string_view text) {
    const Range range = RangeOf(name);
    long long value = 0;
    // Parsing into a long long lets a number such as 3000000000 reach the range check instead of
    // wrapping around.
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    // "12x" and "3.5" stop before the end, and an empty text reports an error of its own, so all
    // three are no whole number. A number too long even for long long is still a number;
    // from_chars consumes its digits, and the complaint below is about the range.
    if (end != text.end() || (error != std::errc{} && error != std::errc::result_out_of_range))
        throw std::invalid_argument(name + ": '" + std::string(text) + "' is not a whole number");
    if (error != std::errc{} || value < range.lowest || value > range.highest)
        throw std::invalid_argument(name + ": " + std::string(text) + " is out of range, which is " + range.Text());
    // The cast loses nothing, as both ends of a Range are ints.
    return static_cast<int>(value);
}

using Setters = std::map<std::string, std::function<void(int)>>;

// Value is deduced from the setter's parameter, so one template serves setters that take an int, a
// bool or an enumeration. Owner is separate from Handle so that a setter inherited from a base
// class can be bound to a derived handle.
template <class Owner, class Handle, class Value>
std::function<void(int)> Bind(Handle handle, void (Owner::*setter)(Value)) {
    // The handle is copied into the closure. With a pointer to Config, the closure must not
    // outlive that Config; with a decoder's handle, the setting takes effect only because a copy
    // writes through to the same configuration. The closure is mutable because the setter may
    // change its handle.
    return [handle, setter](int value) mutable { std::invoke(setter, handle, static_cast<Value>(value)); };
}

// Adds the settings named "decoder.setting". The first loops cover settings that only some kinds
// of decoder have, and the last one covers those shared by the whole name table.
void AddDecoderProperties(Config& config, Setters& setters) {
    const auto add = [&](auto decoder, const char* property, auto setter) {
        // The key comes from the decoder's own number: type 6 gives "code39.checksum". A type
        // beyond the name table makes at() throw rather than produce a wrong name.
        setters[std::string(kDecoderNames.at(decoder.decoderType())) + "." + property] = Bind(decoder, setter);
    };
    for (const auto& decoder : {config.code39(), config.code11(), config.msi(), config.code25(), config.iata25(),
                                config.matrix25(), config.datalogic25(), config.coop25(), config.interleaved25()})
        add(decoder, "checksum", &ZentrovaCore::ChecksumConfig::setChecksum);
    // A braced list needs elements of one type, so the handle of qr is converted to the type of
    // the other two.
    for (const auto& decoder : {ZentrovaCore::DpmConfig(config.qr()), config.qrMicro(), config.datamatrix()})
        add(decoder, "dpmMode", &ZentrovaCore::DpmConfig::setDpmMode);
    for (const auto& decoder : {config.upcE(), config.upcE1()})
        add(decoder, "expandToUPCA", &ZentrovaCore::UpcEConfig::setExpandToUPCA);
    add(config.qr(), "multiPartMerge", &ZentrovaCore::QRConfig::setMultiPartMerge);
    add(config.idDocument(), "masterChecksum", &ZentrovaCore::IDDocumentConfig::setMasterChecksum);

    for (const std::string_view name : kDecoderNames) {
        // value() throws if the library has no configuration for a name, so a table that does not
        // fit the library fails on the first numeric setting, whichever that is.
        auto decoder = config.getConfigForDecoder(DecoderType(name)).value();
        add(decoder, "enabled", &ZentrovaCore::SpecificConfig::setEnabled);
        add(decoder, "expectedCount", &ZentrovaCore::SpecificConfig::setExpectedCount);
        // The library sets both ends of the length range together. Each of these two setters
        // therefore reads the other end when it runs and passes it back, so that setting a minimum
        // leaves the maximum alone.
        setters[std::string(name) + ".minimumLength"] = [decoder](int length) mutable {
            decoder.setLengthRangeWithMinimum(length, decoder.maximumLength());
        };
        setters[std::string(name) + ".maximumLength"] = [decoder](int length) mutable {
            decoder.setLengthRangeWithMinimum(decoder.minimumLength(), length);
        };
    }
}

// The map refers to the given Config and is meant for immediate use. A new general property needs
// an entry here, one in Ranges if not every int makes sense, and a mention in the text of
// ListOfSettings.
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
    // These keys contain a dot and the general ones do not, so neither group can overwrite the
    // other.
    AddDecoderProperties(config, setters);
    return setters;
}

}  // namespace

std::vector<std::string> AllDecoderNames() { return {kDecoderNames.begin(), kDecoderNames.end()}; }

// Filters the full list and keeps its order; 23 of the 41 names remain. A decoder added to
// kDecoderNames is on by default unless it is also put in kOnlyOnRequest.
std::vector<std::string> DefaultDecoderNames() {
    auto names = AllDecoderNames();
    std::erase_if(names, [](const std::string& name) { return std::ranges::count(kOnlyOnRequest, name) > 0; });
    return names;
}

void EnableDecoders(Config& config, const std::vector<std::string>& names) {
    std::vector<int> types(names.size());
    // All names are translated before the Config is touched, so one unknown name leaves the
    // enabled decoders as they were. The vector is sized beforehand because transform writes into
    // existing elements.
    std::ranges::transform(names, types.begin(), DecoderType);
    config.setEnabledDecoders(types);
}

// Property names are tried before custom options, so a property wins if both had the same name.
void ApplySetting(Config& config, const std::string& assignment) {
    // The split is at the first equals sign, so any later ones belong to the value.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) throw std::invalid_argument("'" + assignment + "' is not NAME=VALUE");
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);

    // The one setting with a text value; it bypasses ParseInteger and the table of ranges.
    if (name == "encodingCharacterSet") {
        config.setEncodingCharacterSet(value);
    } else if (const Setters setters = NumericProperties(config); setters.contains(name)) {
        // ParseInteger runs before the setter is called, so a value that is refused changes
        // nothing.
        setters.at(name)(ParseInteger(name, value));
    } else if (config.getcustomOption(name) == -1) {
        // An answer of -1 from getcustomOption is taken to mean that the library knows no such
        // option. Asking first turns a misspelt name into an error.
        throw std::invalid_argument("unknown setting '" + name + "': 'zentrova scan --help' lists them");
    } else {
        // A custom option without an entry in Ranges accepts any int.
        config.setcustomOption(name, ParseInteger(name, value));
    }
}

std::string ListOfSettings() {
    constexpr char kUnbroken = '\x1F';  // keeps a setting on the line of its range
    std::string ranges;
    // The map is sorted and a dot sorts before letters, so the settings common to the decoders
    // come first.
    for (const auto& [name, range] : Ranges()) {
        // An entry such as ".checksum" becomes "DECODER.checksum 0 or 1,". Its inner spaces are
        // then swapped for the placeholder, because Wrapped would break a line at any of them.
        std::string entry = (name.starts_with('.') ? "DECODER" + name : name) + " " + range.Text() + ",";
        std::ranges::replace(entry, ' ', kUnbroken);
        ranges += " " + entry;
    }
    // Turns the comma after the last entry into a full stop; this needs at least one entry in the
    // table.
    ranges.back() = '.';
    ranges = Wrapped(ranges);
    // The spaces can come back only after wrapping, when the line breaks are settled.
    std::ranges::replace(ranges, kUnbroken, ' ');
    // This text is written by hand, unlike the ranges appended to it, so it has to be kept in step
    // with NumericProperties.
    return "Settings of --set:" +
           Wrapped(
               " decodingSpeed, formatting (0 none, 1 by the payload, 2 GS1, 3 AAMVA, 4 South African licence), "
               "maximumResultsCount, duplicatesDelayMs, upcEanDeblur, enableMisshaped1D, enableVINRestrictions, "
               "enableComposite, encodingCharacterSet (a character set's name); DECODER.enabled, "
               ".minimumLength, .maximumLength, .expectedCount (0 for no limit), .checksum (code39, code11, msi "
               "and the 2 of 5 codes), .dpmMode (qr, qrMicro, datamatrix), .expandToUPCA (upcE, upcE1), "
               "qr.multiPartMerge, idDocument.masterChecksum; the custom options enable_ocr_functionality (1 "
               "for ocrText), decoding_timeout_ms (per file, 0 for none), decode_document_min_quality, "
               "decode_document_image_only, SADL_decode_image, single_line_scan, center_only_scan, "
               "tight_1d_location, upce_leading_zero, location_expanding_1d, relaxed_2d_location and "
               "line_sharpening.") +
           "\nValues they take:" + ranges;
}

std::string Wrapped(std::string_view words) {
    std::string text;
    // Starting with a full line forces a break before the first word, so the result begins with a
    // newline unless there are no words at all.
    std::size_t column = kColumns;
    while (!words.empty()) {
        // The search starts at 1 to step over the word's own leading space. The last word has no
        // space after it, and min turns npos into the remaining length.
        const std::size_t end = std::min(words.find(' ', 1), words.size());
        const std::string_view word = words.substr(0, end);
        words.remove_prefix(end);
        // A line may be filled exactly: at column 70, a word of 10 characters with its space still
        // fits and one of 11 moves down. A word longer than a line is not cut but gets a line to
        // itself.
        if (column + word.size() > kColumns) {
            // One space is written here and the second comes with the word, which makes the indent
            // of two; the column therefore restarts at 1.
            text += "\n ";
            column = 1;
        }
        text += word;
        column += word.size();
    }
    return text;
}
