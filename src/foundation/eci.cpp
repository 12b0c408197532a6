/*
 * Maps ECI numbers to character set names through a fixed table and decodes a symbol's bytes run
 * by run. EciRuns::Text follows the designators in the order they were noted: each one ends the
 * run before it and names the set for the next.
 */
#include "foundation/eci.h"

#include <algorithm>
#include <utility>

#include "foundation/text.h"

namespace NSZentrova {
namespace {

constexpr std::pair<int, std::string_view> kAssignments[] = {
    {0, "Cp437"},         {1, "ISO-8859-1"},    {2, "Cp437"},         {3, "ISO-8859-1"},   {4, "ISO-8859-2"},
    {5, "ISO-8859-3"},    {6, "ISO-8859-4"},    {7, "ISO-8859-5"},    {8, "ISO-8859-6"},   {9, "ISO-8859-7"},
    {10, "ISO-8859-8"},   {11, "ISO-8859-9"},   {12, "ISO-8859-10"},  {13, "ISO-8859-11"}, {15, "ISO-8859-13"},
    {16, "ISO-8859-14"},  {17, "ISO-8859-15"},  {18, "ISO-8859-16"},  {20, "Shift_JIS"},   {21, "windows-1250"},
    {22, "windows-1251"}, {23, "windows-1252"}, {24, "windows-1256"}, {25, "UTF-16BE"},    {26, "UTF-8"},
    {27, "US-ASCII"},     {28, "Big5"},         {29, "GB2312"},       {30, "EUC-KR"},      {170, "US-ASCII"},
};

}  // namespace

// Numbers that share a name, such as 1 and 3, give equal sets. Gaps in the table, such as 14 and
// 19, give none.
std::optional<ECICharacterSet> ECICharacterSet::ByValue(int value) {
    for (const auto& [number, name] : kAssignments)
        if (number == value) return ECICharacterSet(name);
    return std::nullopt;
}

std::optional<ECICharacterSet> EciRuns::Last() const {
    if (designators_.empty()) return std::nullopt;
    return designators_.back().set;
}

std::string EciRuns::Text(std::span<const uint8_t> bytes, std::string_view configured, std::string_view initial) const {
    if (!configured.empty()) return byteArrayToStingUsingEncoding(bytes, configured);
    std::string text;
    size_t start = 0;
    std::string_view characterSet = initial;
    const auto readUpTo = [&](size_t end) {
        // Keeps runs in order and within the data, whatever offset was noted. Two designators at
        // offset 4 leave an empty run between them, which is skipped, so the later set reads from
        // byte 4.
        end = std::clamp(end, start, bytes.size());
        if (end > start) text += byteArrayToStingUsingEncoding(bytes.subspan(start, end - start), characterSet);
        start = end;
    };
    for (const Designator& designator : designators_) {
        readUpTo(designator.offset);
        characterSet = designator.set.Name();
    }
    readUpTo(bytes.size());
    return text;
}

}  // namespace NSZentrova
