// Reed-Solomon decoding over any of the fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ecc/galois_field.h"

namespace NSZentrova {

// Stands for a codeword that could not be read. An erasure uses up one check symbol, an error two.
constexpr int kErasure = -1;

// What it took to turn the received symbols into a valid word.
struct Correction {
    int errors = 0;
    int erasures = 0;
    // Check symbols left over to confirm the result. With none to spare even noise is often "corrected".
    int spareChecks = 0;

    bool operator==(const Correction&) const = default;
};

// The errors-and-erasures decoder behind every symbology. It allocates nothing.
class ReedSolomonDecoder {
public:
    explicit ReedSolomonDecoder(const GaloisField& field) : field_(field) {}

    // Corrects in place a word whose last `checkCount` symbols are check symbols; a value outside the field counts as
    // an erasure. On success every syndrome of the word is zero. On failure the word is untouched.
    std::optional<Correction> Decode(std::span<int> word, int checkCount) const;
    std::optional<Correction> Decode(std::span<uint8_t> word, int checkCount) const;

private:
    const GaloisField& field_;
};

// Australian Post's view of the decoder: the received word is kept and the message is returned without its parity.
class ReedSolomonZV {
public:
    struct Decoded {
        std::vector<int> message;
        Correction correction;
    };

    explicit ReedSolomonZV(const GaloisField& field) : decoder_(field) {}

    std::optional<Decoded> decode(std::span<const int> received, int parityCount) const;

private:
    ReedSolomonDecoder decoder_;
};

}  // namespace NSZentrova
