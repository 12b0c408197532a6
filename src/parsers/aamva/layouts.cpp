#include "parsers/aamva/layouts.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

#include "parsers/text.h"

namespace NSZentrova::aamva {
namespace {

// The third control character is a record separator, which cards omit or replace.
constexpr std::string_view kStandard = "@\n\x1E\r";
constexpr std::string_view kNoRecordSeparator = "@\n\r";
constexpr std::string_view kFileSeparator = "@\n\x1C\r";
constexpr std::string_view kTab = "@\n\t\r";

constexpr Layout kVehicleLayouts[] = {
    {kStandard, "AAMVA", "iiiiiivvee"},
    {kNoRecordSeparator, "AAMVA", "iiiiiivvee"},
    {kFileSeparator, "AAMVA", "iiiiiivvee"},
    {kTab, "AAMVA", "iiiiiivvee"},
    {kFileSeparator, "AAMVA", "iiiiiiee"},  // from here on without a version
    {kTab, "AAMVA", "iiiiiiee"},
    {kNoRecordSeparator, "AAMVA", "iiiiiiee"},
    {kStandard, "AAMVA", "iiiiiiee"},
};

constexpr Layout kCard2000Layouts[] = {
    {kStandard, "ANSI ", "iiiiiivvee"},
    {kNoRecordSeparator, "ANSI ", "iiiiiivvee"},
    {kStandard, "ANSI", "iiiiiivvee"},  // Mississippi
    {kStandard, "AAMVA", "iiiiiivvee"},
    {kFileSeparator, "AAMVA", "iiiiiiee"},
    {kStandard, "AAMVA", "iiiiiiee"},
    {kNoRecordSeparator, "ANSI", "iiiiiivvee"},
    {kNoRecordSeparator, "AAMVA", "iiiiiivvee"},
    {kNoRecordSeparator, "AAMVA", "iiiiiiee"},
    {kFileSeparator, "AAMVA", "iiiiiiee", "????oo?lll"},  // padded with blanks: "DL  28 204"
    {kFileSeparator, "AAMVA", "iiiiiivvee"},
    {kFileSeparator, "ANSI ", "iiiiiivvee"},
};

constexpr Layout kCard2016Layouts[] = {
    {kStandard, "ANSI ", "iiiiiivvjjee"},
    {kNoRecordSeparator, "ANSI ", "iiiiiivvjjee"},
    {kStandard, "ANSI ", "iiiiiijjee"},
    {kStandard, "ANSI ", "iiiiiivvee"},  // looks like the one before, which wins
    {kFileSeparator, "ANSI ", "iiiiiivvjjee"},
    {kStandard, "ANSI ", "iiiiiivvjjee", "??oooo?llll"},  // South Carolina: five digits of length
    {kNoRecordSeparator, "ANSI ", "iiiiiivvjjee", "??oooo?llll"},
    {kNoRecordSeparator, "ANSI ", "iiiiiijjee"},
    {"?@\n\x1E\r", "ANSI ", "iiiiiivvjjee"},                    // a leading blank
    {kStandard, "ANSI ", "?iiiiii?vv?jj?ee", "???oooo?llll?"},  // line feeds between the items
    {"@?\n\x1E\r?", "ANSI ", "iiiiiivvjjee"},                   // Illinois: CR LF for both LF and CR
};

constexpr std::size_t kProbeLength = 25;
constexpr int kFewestControlCharacters = 3;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Full name, class, restrictions and endorsements have other codes in every later version.
bool HasElementsOf2000(std::string_view payload) {
    return Contains(payload, "\nDAA") || Contains(payload, "\nDAR") || Contains(payload, "\nDAS") ||
           Contains(payload, "\nDAT");
}

// What follows the issuer number. The 2000 header has no jurisdiction version, so its first designator comes four
// digits later, or two when the version is missing as well.
// A number as the standard conversion to a long integer reads it: white space and a sign may come first, nothing may
// follow, and it has to fit in 32 bits.
std::optional<int> LongIntegerOf(std::string_view text) {
    const std::string number(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || end != number.c_str() + number.size() || errno == ERANGE) return std::nullopt;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

struct HeaderEnd {
    HeaderEnd(std::string_view probe, std::string_view fileType) {
        constexpr std::size_t kIinLength = 6;
        text = Slice(probe, probe.find(fileType) + fileType.size() + kIinLength);
        version = LongIntegerOf(text.substr(0, 2)).value_or(0);
    }

    bool HasEarlyVersion() const { return version == 1 || version == 2; }
    std::size_t Designator() const { return text.find(Contains(text, "EN") ? "EN" : "DL"); }

    std::string_view text;
    int version;
};

}  // namespace

std::span<const Layout> LayoutsOf(FileType type) {
    if (type == FileType::kVehicleDocument) return kVehicleLayouts;
    if (type == FileType::kCard2000) return kCard2000Layouts;
    return kCard2016Layouts;
}

bool Fits(std::string_view text, std::string_view pattern) {
    const auto fits = [](char wanted, char c) {
        const bool isPlaceholder = IsLetter(wanted) && !IsCapital(wanted);
        return wanted == '?' || (isPlaceholder ? IsDigit(c) : c == wanted);
    };
    return text.size() >= pattern.size() && std::equal(pattern.begin(), pattern.end(), text.begin(), fits);
}

std::string_view DigitsFor(char letter, std::string_view text, std::string_view pattern) {
    return Slice(text, pattern.find(letter), std::count(pattern.begin(), pattern.end(), letter));
}

std::optional<FileType> PreParseHeader(std::string_view payload) {
    if (payload.size() < kProbeLength) return std::nullopt;
    const std::size_t blanks = payload.starts_with(" @\n") ? 1 : 0;
    const std::string_view probe = payload.substr(blanks, kProbeLength);
    const auto inProbe = [probe](char c) { return probe.find(c) != std::string_view::npos; };
    if (std::count_if(kStandard.begin(), kStandard.end(), inProbe) < kFewestControlCharacters) return std::nullopt;

    const auto card2000Or = [payload](bool hasHeaderOf2000, FileType other) {
        return hasHeaderOf2000 && HasElementsOf2000(payload) ? FileType::kCard2000 : other;
    };
    if (Contains(probe, "AAMVA")) {
        const HeaderEnd end(probe, "AAMVA");
        const std::size_t designator = end.text.find("DL");
        const bool inPlace = designator == 4 - blanks || designator == 2 - blanks;
        return card2000Or(end.HasEarlyVersion() && inPlace, FileType::kVehicleDocument);
    }
    if (Contains(probe, "ANSI ")) {
        const HeaderEnd end(probe, "ANSI ");
        const bool iinLacksADigit = end.version == 10 && end.Designator() == 3;
        return card2000Or((end.HasEarlyVersion() && end.Designator() == 4) || iinLacksADigit, FileType::kCard2016);
    }
    if (Contains(probe, "ANSI")) {
        const HeaderEnd end(probe, "ANSI");
        return card2000Or(end.version == 1 && end.Designator() == 4, FileType::kCard2016);
    }
    return std::nullopt;
}

}  // namespace NSZentrova::aamva
