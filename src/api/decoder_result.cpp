/*
 * Copies an engine record into the public result and reads locations out of its extras. Extras are
 * plain text; those whose key starts with "location_" describe a quadrilateral, which is parsed
 * into a ZVLocation. setBaseResult fills the extras first and then derives the list of locations
 * from them through the same lookups that callers use. Malformed numbers or points do not raise
 * errors but come out as zeros or default points.
 */
#include "zentrova/decoder_result.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>

#include "foundation/text.h"
#include "model/result.h"

namespace ZentrovaCore {
namespace {

constexpr std::string_view kLocationPrefix = "location_";

bool IsText(std::string_view bytes) { return NSZentrova::IsValidUtf8(NSZentrova::AsBytes(bytes)); }

Point Widen(NSZentrova::ZVPoint point) { return {point.x, point.y}; }

// An index that is negative or past the end gives a default point. std::ssize is signed, which
// keeps the comparison with a signed index correct.
Point PointAt(std::span<const Point> points, int index) {
    return index >= 0 && index < std::ssize(points) ? points[index] : Point{};
}

std::string_view Trim(std::string_view text, std::string_view characters) {
    // If nothing but `characters` is found, the search returns npos and the whole text is removed.
    // In the next line npos + 1 then wraps to 0, which gives an empty view.
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(characters)));
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

// 0 when the text does not begin with a number.
float LeadingNumber(std::string_view text) {
    // std::from_chars accepts neither leading spaces nor a plus sign, so both go first. " +12.5"
    // gives 12.5.
    text = Trim(text, " +");
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "(x,y)"
Point ParsePoint(std::string_view text) {
    text = Trim(text, "()");
    // Anything but exactly one comma is ambiguous: "(1,5,2)" gives a default point.
    if (std::ranges::count(text, ',') != 1) return {};
    const std::size_t comma = text.find(',');
    return {LeadingNumber(text.substr(0, comma)), LeadingNumber(text.substr(comma + 1))};
}

// "[(x,y),(x,y),(x,y),(x,y)]"
Quad ParseQuad(std::string_view text) {
    constexpr std::string_view kSeparator = "),(";
    text = Trim(text, "[]");
    Quad quad;
    for (Point& point : quad) {
        // Splitting "(1,2),(3,4)" at "),(" leaves "(1,2" and "3,4)"; ParsePoint trims the odd
        // brackets.
        const std::size_t end = text.find(kSeparator);
        point = ParsePoint(text.substr(0, end));
        // With fewer than four points the rest keep their defaults. Text after a fourth point is
        // ignored.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + kSeparator.size());
    }
    return quad;
}

}  // namespace

void ZVDecoderResult::setBaseResult(const NSZentrova::BaseResult& record) {
    barcodeType_ = static_cast<int>(record.barcodeType);
    barcodeTypeName_ = record.barcodeTypeName;
    binaryData_ = record.binaryData;
    // Text that is not valid UTF-8 is left out; the bytes remain available in binaryData_.
    textualData_ = IsText(record.textualData) ? std::optional(record.textualData) : std::nullopt;

    for (std::size_t i = 0; i < location_.size(); ++i) location_[i] = Widen(record.location[i]);
    polygon_.resize(record.polygonLocation.size());
    std::ranges::transform(record.polygonLocation, polygon_.begin(), Widen);

    // Clearing lets one object take several records in turn. An extra is skipped if its key or its
    // value is not valid UTF-8.
    extra_.clear();
    for (const auto& [key, value] : record.extra)
        if (IsText(key) && IsText(value)) extra_.emplace(key, value);

    // Must follow the filling of extra_, which both lookups read. value() cannot fail, since each
    // name comes from a key that is present.
    extraLocations_.clear();
    for (const std::string& name : getLocationsNamesFromExtras())
        extraLocations_.push_back(getLocationFromExtras(name).value());
}

std::optional<std::string> ZVDecoderResult::getStringForKey(const std::string& key) const {
    const auto entry = extra_.find(key);
    if (entry == extra_.end()) return std::nullopt;
    return entry->second;
}

std::vector<std::string> ZVDecoderResult::getAllKeys() const {
    std::vector<std::string> keys(extra_.size());
    std::ranges::transform(extra_, keys.begin(), &Extras::value_type::first);
    return keys;
}

std::vector<std::string> ZVDecoderResult::getLocationsNamesFromExtras() const {
    std::vector<std::string> names;
    for (const auto& [key, value] : extra_)
        if (key.starts_with(kLocationPrefix)) names.push_back(key.substr(kLocationPrefix.size()));
    // Ignores case, so "b", "A", "C" become "A", "b", "C".
    std::ranges::sort(names, [](const auto& a, const auto& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

// Takes the name without its prefix: "x" looks up "location_x".
std::optional<ZVLocation> ZVDecoderResult::getLocationFromExtras(const std::string& name) const {
    const auto text = getStringForKey(std::string(kLocationPrefix) + name);
    if (!text) return std::nullopt;
    return ZVLocation(ParseQuad(*text), name);
}

Point ZVDecoderResult::locationAt(int index) const { return PointAt(location_, index); }

Point ZVDecoderResult::polygonPointAt(int index) const { return PointAt(polygon_, index); }

}  // namespace ZentrovaCore
