// Error correction as PDF417 and DotCode apply it.
#pragma once

#include <optional>
#include <span>

#include "ecc/reed_solomon.h"

namespace NSZentrova {

// Corrects the codewords of PDF417 or of one DotCode block. Their readers mark unread codewords with kErasure.
class ErrorsCorrectionZVM {
public:
    explicit ErrorsCorrectionZVM(const GaloisField& field) : field_(field) {}

    // Corrects `values` in place, the last `ecCount` being check codewords. Refuses as many erasures as check
    // codewords: any such word can be completed, so nothing would confirm the rest of it.
    std::optional<Correction> Correct(std::span<int> values, int ecCount) const;

private:
    const GaloisField& field_;
};

// Corrects a whole DotCode symbol, whose blocks are interleaved.
class DotcodeErrorCorrection {
public:
    // `codewords` holds the mask value, the data and the check codewords in symbol order; the counts returned are
    // totals over the blocks. After a failure earlier blocks may have been changed.
    static std::optional<Correction> Correct(std::span<int> codewords);
};

}  // namespace NSZentrova
