/*
 * Prepares codewords of prime fields for the Reed-Solomon decoder, and splits long DotCode
 * messages into interleaved blocks that are corrected one by one and summed up.
 */
#include "ecc/prime_field_correctors.h"

#include <algorithm>
#include <array>

namespace NSZentrova {

std::optional<Correction> ErrorsCorrectionZVM::Correct(std::span<int> values, int ecCount) const {
    // Negative values must number fewer than the check words. Those that pass are handed on
    // unchanged, as only values beyond the field are reduced.
    if (std::count_if(values.begin(), values.end(), [](int value) { return value < 0; }) >= ecCount)
        return std::nullopt;
    for (int& value : values)
        if (value >= field_.Size()) value %= field_.Size();
    return ReedSolomonDecoder(field_).Decode(values, ecCount);
}

std::optional<Correction> DotcodeErrorCorrection::Correct(std::span<int> codewords) {
    constexpr int kMaxBlockLength = 112;
    const int count = static_cast<int>(codewords.size());
    // Nine codewords hold 3 + 2 = 5 check words and 4 of data; fewer than four codewords leave no
    // data.
    const int dataCount = count - (count / 3 + 2);
    if (dataCount <= 0) return std::nullopt;

    const ErrorsCorrectionZVM corrector(GaloisField::DOTCODE_FIELD_113);
    // Rounded up, so 113 codewords make two blocks, of 57 and 56.
    const int blocks = (count + kMaxBlockLength - 1) / kMaxBlockLength;
    Correction total;
    for (int first = 0; first < blocks; ++first) {
        std::array<int, kMaxBlockLength> block{};
        int length = 0;
        int ecCount = 0;
        for (int i = first; i < count; i += blocks) {
            block[length++] = codewords[i];
            // Check words end the whole sequence, so they also end each block.
            if (i >= dataCount) ++ecCount;
        }
        const auto correction = corrector.Correct(std::span(block).first(length), ecCount);
        if (!correction) return std::nullopt;
        for (int i = 0; i < length; ++i) codewords[first + i * blocks] = block[i];
        total.errors += correction->errors;
        total.erasures += correction->erasures;
        total.spareChecks += correction->spareChecks;
    }
    return total;
}

}  // namespace NSZentrova
