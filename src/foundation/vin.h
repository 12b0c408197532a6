// Vehicle identification numbers (ISO 3779, with the North American check digit).
#pragma once

#include <string>
#include <string_view>

namespace NSZentrova {

class VIN {
public:
    enum class Mode {
        kExact = 0,
        kCorrectOcr = 1,  // reads O as 0 anywhere, and I, B and F as 1, 8 and 4 in the last three places
    };

    // The text is 17 characters, or 18 with the "I" that marks an import on a label.
    VIN(std::string_view text, Mode mode);

    bool isValid() const { return valid_; }
    // The text with the corrections that made it valid; an import mark stays.
    const std::string& getVin() const { return text_; }

private:
    std::string text_;
    bool valid_ = false;
};

}  // namespace NSZentrova
