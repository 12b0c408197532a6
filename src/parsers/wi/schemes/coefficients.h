// Reads detail coefficients, each a sign and the index of a magnitude, and adds them to the picture.
#pragma once

#include <optional>
#include <vector>

#include "parsers/wi/stream/arithmetic_decoder.h"
#include "parsers/wi/stream/byte_model.h"
#include "parsers/wi/synthesis/reconstruction.h"

namespace NSZentrova::wi {

// The magnitudes of one level. The first indexes divide one step finely, and the others count whole steps.
class Quantiser {
public:
    Quantiser(const CodingParameters& coding, bool exactStep, int level);

    int32_t Magnitude(int64_t index) const;

private:
    int step_;
    int fineStep_;
    int fineCount_;
    bool exactStep_;
    int gainEighths_;
};

enum class MagnitudeCode {
    kHuffman,           // a symbol of an adaptive code, which escapes to `width` bits
    kHuffmanValue,      // one or more bytes of an adaptive code
    kUnary,             // as many 1 bits as the index, then a 0
    kPair,              // half the index in unary, then its parity
    kFixed,             // `width` bits
    kArithmetic,        // a symbol, with the signs of all `count` coefficients sent ahead
    kSignedArithmetic,  // a value that holds the sign too, or says that there is no coefficient
};

struct CoefficientCode {
    MagnitudeCode magnitudes;
    int width = 0;
    int count = 0;
};

inline constexpr int kWidthFieldBits = 5;

// For one component at the reconstruction's current level; nothing that it learns outlives it.
class CoefficientDecoder {
public:
    CoefficientDecoder(WiBitReader& reader, Reconstruction& reconstruction, int component, CoefficientCode code);

    // The stream leaves out indexes below `firstIndex`. False when there is no coefficient or it could not be read.
    bool Decode(const Band& band, Position position, int firstIndex = 0);
    // Reads what closes the coefficients.
    void Finish();

private:
    struct Coded {
        bool negative;
        int index;
    };

    std::optional<Coded> Read();

    WiBitReader& reader_;
    Reconstruction& reconstruction_;
    int component_;
    CoefficientCode code_;
    Quantiser quantiser_;
    std::optional<WiByteModel> model_;
    std::optional<WiArithmeticDecoder> arithmetic_;
    std::vector<bool> signs_;
    std::size_t nextSign_ = 0;
};

}  // namespace NSZentrova::wi
