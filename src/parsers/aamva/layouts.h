// The ways in which cards write their header and subfile designators: the standard's, and the known departures from it.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace NSZentrova::aamva {

inline constexpr char kDataElementSeparator = '\n';
inline constexpr char kSegmentTerminator = '\r';

enum class FileType { kVehicleDocument, kCard2000, kCard2016 };

// Patterns have one character for each byte. A small letter stands for a digit of the issuer number (i), AAMVA version
// (v), jurisdiction version (j), number of entries (e), or a subfile's offset (o) or length (l); '?' stands for any
// byte, and everything else for itself.
struct Layout {
    std::string_view controls;
    std::string_view fileType;
    std::string_view numbers;
    std::string_view designator = "??oooollll";  // begins with the subfile's type
};

// The standard layout first, then the others in the order in which they are tried.
std::span<const Layout> LayoutsOf(FileType type);

// Whether the text begins with something of this pattern.
bool Fits(std::string_view text, std::string_view pattern);
// The digits that stand for one of the small letters; empty when the pattern does not have it.
std::string_view DigitsFor(char letter, std::string_view text, std::string_view pattern);

// Judges by its first bytes whether a payload is an AAMVA file at all, and of which type.
std::optional<FileType> PreParseHeader(std::string_view payload);

}  // namespace NSZentrova::aamva
