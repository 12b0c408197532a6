#include "matrix/datamatrix/decoder.h"

#include "ecc/reed_solomon.h"
#include "matrix/datamatrix/bit_stream.h"
#include "matrix/datamatrix/placement.h"

namespace NSZentrova::datamatrix {
namespace {

// Codewords are dealt to the blocks in turn. `firstCheckBlock` gets the first error-correction codeword.
std::optional<std::vector<uint8_t>> CorrectInterleaved(std::span<const uint8_t> codewords, const DMVersion& version,
                                                       int firstCheckBlock) {
    const int blocks = version.blockCount;
    const int dataCount = version.DataCodewords();
    std::vector<uint8_t> data(dataCount);
    std::vector<uint8_t> word;
    word.reserve(codewords.size());
    for (int block = 0; block < blocks; ++block) {
        word.clear();
        for (int i = block; i < dataCount; i += blocks) word.push_back(codewords[i]);
        const int firstCheck = dataCount + (block - firstCheckBlock + blocks) % blocks;
        for (int i = firstCheck; i < version.TotalCodewords(); i += blocks) word.push_back(codewords[i]);
        if (!ReedSolomonDecoder(GaloisField::DATA_MATRIX_FIELD_256).Decode(std::span(word), version.ecCodewords))
            return std::nullopt;
        for (int i = block; i < dataCount; i += blocks) data[i] = word[i / blocks];
    }
    return data;
}

// The mirror image that keeps the clock sides at the top and on the right.
ModuleGrid Mirrored(const ModuleGrid& bits) {
    ModuleGrid mirrored(bits.Rows(), bits.Columns());
    for (int y = 0; y < bits.Rows(); ++y)
        for (int x = 0; x < bits.Columns(); ++x) mirrored(bits.Rows() - 1 - y, bits.Columns() - 1 - x) = bits(x, y);
    return mirrored;
}

}  // namespace

std::optional<std::vector<uint8_t>> CorrectDataBlocks(std::span<const uint8_t> codewords, const DMVersion& version) {
    if (std::ssize(codewords) != version.TotalCodewords()) return std::nullopt;
    // Only in 144 x 144 do the data end in the middle of a turn, and encoders disagree on whether the turn goes on.
    const int nextBlock = version.DataCodewords() % version.blockCount;
    auto data = CorrectInterleaved(codewords, version, nextBlock);
    if (!data && nextBlock != 0) data = CorrectInterleaved(codewords, version, 0);
    return data;
}

std::optional<BaseResult> DecodeBits(const ModuleGrid& bits, std::string_view characterSet) {
    const DMVersion* version = VersionForDimensions(bits.Columns(), bits.Rows(), 0);
    if (version == nullptr) return std::nullopt;
    // A rectangle shows by its shape whether it is mirrored; a square has to be tried both ways.
    std::optional<std::vector<uint8_t>> data;
    if (bits.Columns() >= bits.Rows()) data = CorrectDataBlocks(GetCodewords(bits, *version), *version);
    if (!data && bits.Columns() <= bits.Rows())
        data = CorrectDataBlocks(GetCodewords(Mirrored(bits), *version), *version);
    if (!data) return std::nullopt;
    return ParseBitStream(*data, characterSet);
}

}  // namespace NSZentrova::datamatrix
