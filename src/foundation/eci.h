// The character sets that Extended Channel Interpretation numbers select, and text from bytes that designators divide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace NSZentrova {

class ECICharacterSet {
public:
    // None for a number that selects no character set.
    static std::optional<ECICharacterSet> ByValue(int value);

    // A name that byteArrayToStingUsingEncoding knows; it lives for the process.
    std::string_view Name() const { return name_; }

    bool operator==(const ECICharacterSet&) const = default;

private:
    explicit ECICharacterSet(std::string_view name) : name_(name) {}

    std::string_view name_;
};

// The data of a symbol whose ECI designators may change the character set anywhere in it. A decoder notes each
// designator at the number of bytes it has decoded so far; the text then reads every run in its own set.
class EciRuns {
public:
    // The bytes from `offset` on are in `set`, up to the next change.
    void Change(size_t offset, ECICharacterSet set) { designators_.push_back({offset, set}); }

    bool Empty() const { return designators_.empty(); }
    // Of the last designator; none before the first.
    std::optional<ECICharacterSet> Last() const;

    // UTF-8. A configured character set, when not empty, reads the whole data and overrides every designator;
    // otherwise the bytes before the first designator are read in `initial` (empty for the usual guess).
    std::string Text(std::span<const uint8_t> bytes, std::string_view configured, std::string_view initial = {}) const;

    bool operator==(const EciRuns&) const = default;

private:
    struct Designator {
        size_t offset;
        ECICharacterSet set;

        bool operator==(const Designator&) const = default;
    };
    std::vector<Designator> designators_;
};

}  // namespace NSZentrova
