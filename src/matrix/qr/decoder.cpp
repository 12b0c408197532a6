#include "matrix/qr/decoder.h"

#include <vector>

#include "ecc/reed_solomon.h"
#include "matrix/qr/bit_stream.h"
#include "matrix/qr/placement.h"
#include "matrix/qr/thresholds.h"

namespace NSZentrova::qr {
namespace {

constexpr ThresholdEffort kBinarisationEffort{.countBySpeed = {5, 5, 9, 13}};

// Undoes the interleaving, corrects each block and joins their data. Where the check codewords only detect errors,
// a block must have none.
std::optional<std::vector<uint8_t>> CorrectBlocks(std::span<const uint8_t> codewords, const ECBlocks& structure,
                                                  bool detectsOnly) {
    const int blocks = structure.blockCount;
    if (blocks == 0) return std::nullopt;
    const int dataCount = static_cast<int>(codewords.size()) - blocks * structure.ecCodewordsPerBlock;
    const int shortLength = dataCount / blocks;
    const int shortBlocks = blocks - dataCount % blocks;

    std::vector<uint8_t> data;
    data.reserve(codewords.size());
    for (int block = 0; block < blocks; ++block) {
        const size_t start = data.size();
        for (int i = 0; i < shortLength; ++i) data.push_back(codewords[i * blocks + block]);
        if (block >= shortBlocks) data.push_back(codewords[shortLength * blocks + block - shortBlocks]);
        for (int i = 0; i < structure.ecCodewordsPerBlock; ++i)
            data.push_back(codewords[dataCount + i * blocks + block]);
        const auto correction = ReedSolomonDecoder(GaloisField::QR_CODE_FIELD_256)
                                    .Decode(std::span(data).subspan(start), structure.ecCodewordsPerBlock);
        if (!correction || (detectsOnly && correction->errors + correction->erasures > 0)) return std::nullopt;
        data.resize(data.size() - structure.ecCodewordsPerBlock);
    }
    return data;
}

// Two check codewords are too few to tell M1 from noise, so its finder and quiet zone must be nearly right as well.
bool IsPlausibleM1(const ModuleGrid& bits, int dimension) {
    constexpr int kMaxFaults = 4;  // a fifth of the 23 modules of quiet zone
    int faults = 0;
    for (int y = 0; y < kFinderModules; ++y)
        for (int x = 0; x < kFinderModules; ++x) faults += (bits(x, y) != 0) != IsFinderInk(x, y);
    for (int i = 0; i < dimension; ++i) faults += bits(dimension, i) + bits(i, dimension);
    return faults + bits(dimension, dimension) <= kMaxFaults;
}

}  // namespace

std::optional<BaseResult> DecodeBits(const ModuleGrid& bits, const Version& version, std::string_view characterSet) {
    if (!VersionBlocksAgree(bits, version)) return std::nullopt;
    const auto format = ReadFormatInformation(bits, version);
    if (!format) return std::nullopt;
    // The two check codewords of M1 detect an error but are too few to repair one: any misread corrects into some word.
    const bool detectsOnly = version.versionNumber == kVersionM1;
    const auto data =
        CorrectBlocks(ReadCodewords(bits, version, *format), version.Blocks(format->errorCorrectionLevel), detectsOnly);
    if (!data) return std::nullopt;
    return ParseBitStream(*data, version, characterSet);
}

std::optional<BaseResult> DecodeSymbol(const SampledSymbol& symbol, int baseThreshold, bool inverted,
                                       const Config& config) {
    const Version& version = symbol.version;
    for (const int offset : kBinarisationEffort.Offsets(config)) {
        const ModuleGrid bits = symbol.grid.Binarized(baseThreshold + offset, inverted);
        if (version.versionNumber == kVersionM1 && !IsPlausibleM1(bits, version.Dimension())) continue;
        auto result = DecodeBits(bits, version, config.encodingCharacterSet);
        if (!result) result = DecodeBits(bits.Transposed(), version, config.encodingCharacterSet);
        if (!result) continue;
        result->location = symbol.corners;
        return result;
    }
    return std::nullopt;
}

}  // namespace NSZentrova::qr
