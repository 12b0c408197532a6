#include "foundation/vin.h"

#include <algorithm>
#include <array>

namespace NSZentrova {
namespace {

constexpr std::size_t kLength = 17;
constexpr std::size_t kCheckDigitPlace = 8;
constexpr std::size_t kModelYearPlace = 9;
constexpr std::size_t kCorrectedTail = 3;

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ";
constexpr std::string_view kValues = "012345678912345678123457923456789";
constexpr std::array<int, kLength> kWeights{8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::string_view kNotModelYears = "UZ0";
// Countries are still being assigned within every other first character, so a finer list would refuse real vehicles.
constexpr char kUnassignedRegion = '0';

bool Validates(std::string_view number) {
    int sum = 0;
    for (std::size_t i = 0; i < kLength; ++i) {
        const std::size_t index = kAlphabet.find(number[i]);
        if (index == std::string_view::npos) return false;
        sum += (kValues[index] - '0') * kWeights[i];
    }
    return number[kCheckDigitPlace] == "0123456789X"[sum % 11] && number[0] != kUnassignedRegion &&
           kNotModelYears.find(number[kModelYearPlace]) == std::string_view::npos;
}

}  // namespace

VIN::VIN(std::string_view text, Mode mode) : text_(text) {
    const bool imported = text.size() == kLength + 1 && text.front() == 'I';
    if (text.size() != kLength && !imported) return;
    const std::string_view number = std::string_view(text_).substr(imported ? 1 : 0);

    if (mode == Mode::kCorrectOcr) {
        std::ranges::replace(text_, 'O', '0');
        // A serial number ends in digits, but a text that checks out as it stands is not second-guessed.
        if (!Validates(number))
            for (const std::string_view confusion : {"I1", "B8", "F4"})
                std::replace(text_.end() - kCorrectedTail, text_.end(), confusion[0], confusion[1]);
    }
    valid_ = Validates(number);
}

}  // namespace NSZentrova
