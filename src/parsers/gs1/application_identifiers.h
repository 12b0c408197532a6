// The GS1 application identifiers (AIs) that we know.
#pragma once

#include <cstddef>
#include <string_view>

namespace NSZentrova::gs1 {

struct GSField {
    enum class Length { kFixed, kVariable };  // a variable field may be ended early by a group separator

    std::string_view prefix;  // the AI, less a last digit that only qualifies it, such as a number of decimals
    std::size_t aiLength;
    Length length;
    std::size_t dataLength;  // of all its components together, at most
    std::string_view name;
};

// The AI that the data begins with, or null.
const GSField* FindApplicationIdentifier(std::string_view data);

}  // namespace NSZentrova::gs1
