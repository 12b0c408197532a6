#include "matrix/aztec/decoder.h"

#include <algorithm>
#include <cmath>

#include "ecc/reed_solomon.h"
#include "matrix/aztec/bit_stream.h"

namespace NSZentrova::aztec {
namespace {

const GaloisField& FieldOf(int codewordBits) {
    switch (codewordBits) {
        case 6: return GaloisField::AZTEC_DATA_6;
        case 8: return GaloisField::AZTEC_DATA_8;
        case 10: return GaloisField::AZTEC_DATA_10;
        default: return GaloisField::AZTEC_DATA_12;
    }
}

// A misread mode message can leave so few check words that noise "corrects" into a valid word. Any correction within
// the capacity is accepted unless what it leaves to spare would often be met by random codewords as well.
bool IsConvincing(const Correction& correction, int codewordCount, int codewordBits) {
    constexpr double kMaxChanceOfAccident = 1e-4;
    const double values = 1 << codewordBits;
    double chance = std::pow(values, -correction.spareChecks);
    for (int i = 0; i < correction.errors; ++i)
        chance *= (codewordCount - correction.erasures - i) / (values * (i + 1));
    return chance <= kMaxChanceOfAccident;
}

// Cuts the codewords down to their corrected data.
bool CorrectInput(std::vector<int>& codewords, const Parameters& parameters) {
    const int checkCount = static_cast<int>(codewords.size()) - parameters.dataCodewords;
    if (checkCount <= 0) return false;
    const auto correction =
        ReedSolomonDecoder(FieldOf(parameters.CodewordBits())).Decode(std::span(codewords), checkCount);
    const int codewordCount = static_cast<int>(codewords.size());
    codewords.resize(parameters.dataCodewords);
    return correction && IsConvincing(*correction, codewordCount, parameters.CodewordBits());
}

// No codeword is all zeros or all ones: the encoder stuffs in a different last bit, which is dropped here.
std::optional<BaseResult> DecodeCodewords(std::span<const int> data, int codewordBits, std::string_view characterSet) {
    const int allOnes = (1 << codewordBits) - 1;
    std::vector<uint8_t> bytes((data.size() * codewordBits + 7) / 8);
    int count = 0;
    for (const int codeword : data) {
        if (codeword == 0 || codeword == allOnes) return std::nullopt;
        const int lastBit = codeword == 1 || codeword == allOnes - 1 ? 1 : 0;
        for (int bit = codewordBits - 1; bit >= lastBit; --bit, ++count)
            bytes[count / 8] |= (codeword >> bit & 1) << (7 - count % 8);
    }
    return ParseBitStream(Bits(bytes, count), characterSet);
}

}  // namespace

std::optional<BaseResult> AztecDecoder::DecodeBitMatrix(const ModuleGrid& bits, const Parameters& parameters) {
    Reading reading{parameters, ExtractCodewords(bits, parameters)};
    if (std::find(failed_.begin(), failed_.end(), reading) != failed_.end()) return std::nullopt;
    std::vector<int> codewords = reading.codewords;
    if (!CorrectInput(codewords, parameters)) {
        failed_.push_back(std::move(reading));
        return std::nullopt;
    }
    auto result = DecodeCodewords(codewords, parameters.CodewordBits(), characterSet_);
    if (result) result->SetType(parameters.compact ? BarcodeType::kAztecCompact : BarcodeType::kAztec);
    return result;
}

}  // namespace NSZentrova::aztec
