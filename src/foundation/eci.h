// The character sets that Extended Channel Interpretation numbers select.
#pragma once

#include <optional>
#include <string_view>

namespace NSZentrova {

class ECICharacterSet {
public:
    // None for a number that selects no character set.
    static std::optional<ECICharacterSet> ByValue(int value);

    // A name that byteArrayToStingUsingEncoding knows; it lives for the process.
    std::string_view Name() const { return name_; }

private:
    explicit ECICharacterSet(std::string_view name) : name_(name) {}

    std::string_view name_;
};

}  // namespace NSZentrova
