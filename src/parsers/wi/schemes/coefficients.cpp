/*
 * Turns coded coefficients into detail values and adds them to the reconstruction. A decoder is
 * set up for one component and one way of coding magnitudes, at the level the reconstruction has
 * reached. Each call then reads a sign and an index, lets the quantiser turn the index into a
 * magnitude, and adds the signed value at the given position. A false result means that nothing
 * was added.
 */
#include "parsers/wi/schemes/coefficients.h"

#include <algorithm>

namespace NSZentrova::wi {
namespace {

constexpr int kAdjustedLevels = 2;  // exact steps and gain apply to this many of the finest levels
constexpr int kSeededMagnitudes = 3;

// 0, 101, 100, 1101, 1100, 11101 and so on.
int WiReadPairCode(WiBitReader& reader) {
    // For 1101 the unary part gives 2 pairs and the last bit is 1, so the result is 2 * 2 - 1 = 3;
    // 1100 gives 4.
    const int pairs = reader.ReadUnary();
    return pairs == 0 ? 0 : 2 * pairs - reader.ReadBits(1);
}

}  // namespace

Quantiser::Quantiser(const CodingParameters& coding, bool exactStep, int level)
    : step_(coding.stepValue),
      fineStep_(std::max(1, step_ / (coding.countA + 1))),
      fineCount_(coding.countA > 0 ? step_ / fineStep_ : 0),
      exactStep_(exactStep && level < kAdjustedLevels),
      gainEighths_(!exactStep && level < kAdjustedLevels ? coding.countC : 0) {}

int32_t Quantiser::Magnitude(int64_t index) const {
    const bool fine = index < fineCount_;
    const int step = fine ? fineStep_ : step_;
    const int64_t steps = fine ? index : index - fineCount_;
    if (exactStep_ && steps == 1) return step;
    // A value is placed in the middle of its step. With step 10 and countA 0, index 2 gives 20 + 5
    // = 25; a gain of 2 eighths adds 50 / 8 = 6, making 31.
    const int64_t middle = Wrap(steps * step + step / 2);
    return Wrap(middle + middle * gainEighths_ / 8);
}

CoefficientDecoder::CoefficientDecoder(WiBitReader& reader, Reconstruction& reconstruction, int component,
                                       CoefficientCode code)
    : reader_(reader),
      reconstruction_(reconstruction),
      component_(component),
      code_(code),
      quantiser_(reconstruction.picture().coding, reconstruction.picture().exactStep, reconstruction.level()) {
    switch (code.magnitudes) {
        case MagnitudeCode::kHuffman: model_.emplace(2048, kSeededMagnitudes); break;
        case MagnitudeCode::kHuffmanValue: model_.emplace(256, kSeededMagnitudes); break;
        case MagnitudeCode::kArithmetic:
            // All signs precede the magnitudes in the stream, so they are read before the
            // arithmetic decoder takes over the reader. Decode may then be called at most `count`
            // times, as each call uses up one sign.
            for (int i = 0; i < code.count; ++i) signs_.push_back(reader.ReadBit());
            arithmetic_.emplace(reader, 0);
            break;
        case MagnitudeCode::kSignedArithmetic: arithmetic_.emplace(reader, 1); break;
        default: break;
    }
}

bool CoefficientDecoder::Decode(const Band& band, Position position, int firstIndex) {
    if (reader_.Failed()) return false;
    const std::optional<Coded> coded = Read();
    // Checked again after reading, so that a value cut off by the end of the stream is not added.
    if (!coded || reader_.Failed()) return false;
    const int64_t magnitude = quantiser_.Magnitude(int64_t{coded->index} + firstIndex);
    reconstruction_.AddDetail(component_, band, position, Wrap(coded->negative ? -magnitude : magnitude));
    return true;
}

void CoefficientDecoder::Finish() {
    if (arithmetic_) arithmetic_->Finish();
}

std::optional<CoefficientDecoder::Coded> CoefficientDecoder::Read() {
    switch (code_.magnitudes) {
        // The order within the braces counts: a braced list is evaluated from left to right, so
        // the sign bit is read before the magnitude.
        case MagnitudeCode::kHuffman: return Coded{reader_.ReadBit(), model_->DecodeSymbol(reader_, code_.width)};
        case MagnitudeCode::kHuffmanValue: return Coded{reader_.ReadBit(), model_->DecodeValue(reader_)};
        case MagnitudeCode::kUnary: return Coded{reader_.ReadBit(), reader_.ReadUnary()};
        case MagnitudeCode::kPair: return Coded{reader_.ReadBit(), WiReadPairCode(reader_)};
        case MagnitudeCode::kFixed: return Coded{reader_.ReadBit(), reader_.ReadBits(code_.width)};
        case MagnitudeCode::kArithmetic: return Coded{signs_[nextSign_++], arithmetic_->DecodeSymbol()};
        case MagnitudeCode::kSignedArithmetic:
            // Sign and index share one number: 1 is negative with index 0, 2 positive with index
            // 0, 3 negative with index 1. A value of 0 holds no coefficient and makes Decode
            // return false.
            if (const int value = arithmetic_->DecodeValue(); value > 0) return Coded{value % 2 == 1, (value - 1) / 2};
    }
    return std::nullopt;
}

}  // namespace NSZentrova::wi
