/*
 * Reads a row of bar states as the digits of a POSTNET or PLANET symbol and splits the digits into
 * named fields. `Decode` tests the number of bars first, lets `DigitsOf` turn each five bars into
 * a digit through a table built at compile time, and then hands the digits to the parser of the
 * code asked for. A row that fails on length, frame, pattern or digit sum gives no symbol. The
 * parsers take plain strings and instead report a wrong length or check digit in `message`.
 */
#include "linear/postal/postnet.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace NSZentrova::linear::Postnet {
namespace {

constexpr int kBarsPerDigit = 5;
// Each count is five bars a digit plus the two frame bars: 6, 7, 10 and 12 digits here, 12 and 14
// for PLANET.
constexpr std::array kPostnetBarCounts{32, 37, 52, 62};
constexpr std::array kPlanetBarCounts{62, 72};

// Two of a digit's five bars are tall. They weigh 7, 4, 2, 1 and 0, and add up to the digit, 7 + 4 standing for 0.
constexpr std::array<int, 1 << kBarsPerDigit> MakeDigitOfPattern() {
    constexpr std::array kWeights{7, 4, 2, 1, 0};
    std::array<int, 1 << kBarsPerDigit> digits{};
    // Only 10 of the 32 patterns have exactly two tall bars; the others keep -1, which `DigitsOf`
    // rejects.
    std::ranges::fill(digits, -1);
    for (int first = 0; first < kBarsPerDigit; ++first)
        for (int second = first + 1; second < kBarsPerDigit; ++second) {
            // The first bar is the highest bit, matching the order in which `DigitsOf` shifts bars
            // in. With the second and fourth bars tall the pattern is 0b01010 and the digit 4 + 1
            // = 5.
            const int pattern = 1 << (kBarsPerDigit - 1 - first) | 1 << (kBarsPerDigit - 1 - second);
            digits[pattern] = (kWeights[first] + kWeights[second]) % 11;
        }
    return digits;
}
constexpr std::array ZVPostnet_CHARS = MakeDigitOfPattern();

bool IsCheckDigitRight(const std::string& digits) {
    const int sum = std::accumulate(digits.begin(), digits.end() - 1, 0, [](int s, char c) { return s + c - '0'; });
    // The outer remainder turns 10 into 0 when the other digits already add up to a multiple of
    // ten. In 123455 they add up to 15, so the check digit is 5. `digits` must not be empty.
    return digits.back() - '0' == (10 - sum % 10) % 10;
}

void Check(ZVPostnetDecodedInfo& info) {
    if (IsCheckDigitRight(info.text))
        info.success = true;
    else
        info.message = "Check digit mismatch";
}

// The digits of the bars, or none.
std::optional<std::string> DigitsOf(BarReading bars, bool planet) {
    const auto isTall = [&](ZVPostalBarType bar) { return (bar != ZVPostalBarTypeTracker) != planet; };
    // The frame is tested on the bar itself, not through `isTall`, because it is tall in PLANET
    // too.
    if (bars.front() == ZVPostalBarTypeTracker || bars.back() == ZVPostalBarTypeTracker) return std::nullopt;
    std::string digits;
    // The strict comparison keeps the closing frame bar out of the last group: of 32 bars, the
    // groups begin at 1, 6 and so on to 26.
    for (size_t group = 1; group + kBarsPerDigit < bars.size(); group += kBarsPerDigit) {
        int pattern = 0;
        for (const ZVPostalBarType bar : bars.subspan(group, kBarsPerDigit)) pattern = pattern << 1 | isTall(bar);
        if (ZVPostnet_CHARS[pattern] < 0) return std::nullopt;
        digits += static_cast<char>('0' + ZVPostnet_CHARS[pattern]);
    }
    const int sum = std::accumulate(digits.begin(), digits.end(), 0, [](int s, char c) { return s + c - '0'; });
    if (digits.empty() || sum % 10 != 0) return std::nullopt;
    return digits;
}

}  // namespace

ZVPostnetDecodedInfo ParsePostnet(const std::string& digits) {
    ZVPostnetDecodedInfo info{.text = digits};
    const size_t count = digits.size();
    if (count < 6) {
        info.message = "Invalid length: too short";
        return info;
    }
    if (count != 6 && count != 7 && count != 10 && count != 12) {
        info.message = "Invalid length: " + std::to_string(count);
        return info;
    }
    info.checkDigit = digits.substr(count - 1);
    switch (count) {
        case 6:
            info.postnetType = "A";
            info.zip = digits.substr(0, 5);
            break;
        case 7:
            info.postnetType = "B";
            info.zip = "???" + digits.substr(0, 2);
            info.plus4 = digits.substr(2, 4);
            break;
        default:
            info.postnetType = count == 10 ? "C" : "DPBC";
            info.zip = digits.substr(0, 5);
            info.plus4 = digits.substr(5, 4);
            if (count == 12) info.deliveryPoint = digits.substr(9, 2);
    }
    Check(info);
    return info;
}

ZVPostnetDecodedInfo ParsePlanet(const std::string& digits) {
    ZVPostnetDecodedInfo info{.text = digits};
    if (digits.size() != 12 && digits.size() != 14) {
        info.message = "Invalid length: must be 12 or 14 digits";
        return info;
    }
    info.service = digits.substr(0, 2);
    // Leaves out the two service digits and the check digit, so 9 or 11 digits remain.
    info.trackingNumber = digits.substr(2, digits.size() - 3);
    info.checkDigit = digits.substr(digits.size() - 1);
    Check(info);
    return info;
}

DecodedSymbol Decode(BarReading bars, bool planet) {
    const auto count = static_cast<int>(bars.size());
    if (planet ? std::ranges::find(kPlanetBarCounts, count) == kPlanetBarCounts.end()
               : std::ranges::find(kPostnetBarCounts, count) == kPostnetBarCounts.end())
        return std::nullopt;
    // 62 bars may be either code, but a digit has two tall bars in POSTNET and three in PLANET, so
    // no row passes as both.
    auto digits = DigitsOf(bars, planet);
    if (!digits) return std::nullopt;

    const ZVPostnetDecodedInfo info = planet ? ParsePlanet(*digits) : ParsePostnet(*digits);
    ZVOnedDetectorResult result{.barcodeType = planet ? BarcodeType::kPlanet : BarcodeType::kPostnet,
                                .name = planet ? "Planet" : "Postnet",
                                .bytes = *digits,
                                .text = *std::move(digits)};
    // Fields that the symbol's length does not provide stay empty and get no entry.
    for (const auto& [key, value] : {std::pair{"barcode_type", &info.postnetType},
                                     {"service", &info.service},
                                     {"zip", &info.zip},
                                     {"plus4", &info.plus4},
                                     {"delivery_pt", &info.deliveryPoint},
                                     {"tracking_num", &info.trackingNumber},
                                     {"check_digit", &info.checkDigit},
                                     {"message", &info.message}})
        if (!value->empty()) result.extras.emplace(key, *value);
    return result;
}

}  // namespace NSZentrova::linear::Postnet
