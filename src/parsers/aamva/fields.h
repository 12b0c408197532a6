// From a subfile's data to named values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parsers/aamva/file.h"

namespace NSZentrova::aamva {

struct NamedValue {
    std::string_view name;
    std::string value;  // UTF-8
};

// Counts a file's departures from the standard. A file that departs this often was not understood.
class Warnings {
public:
    static constexpr int kTooMany = 36;

    explicit Warnings(int count) : count_(count) {}
    // Whether the file now has too many.
    bool Add() { return ++count_ >= kTooMany; }
    bool TooMany() const { return count_ >= kTooMany; }

private:
    int count_;
};

struct SubfileContents {
    // The standard elements found, or a jurisdiction subfile's own fields, in output order.
    std::vector<NamedValue> mandatory;
    // Set when the optional elements were sought: empty when they took no field.
    std::optional<std::vector<NamedValue>> optional;
};

// Standard elements go by their names and a jurisdiction's own by their codes; fields of unknown codes are left out.
SubfileContents ReadSubfile(const AAMVASubFile& subfile, int version, Warnings& warnings);

}  // namespace NSZentrova::aamva
