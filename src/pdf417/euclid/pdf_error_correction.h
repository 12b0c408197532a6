// Reed-Solomon correction of PDF417 codewords by the extended Euclidean algorithm. It is the textbook method, and
// treats erasures as errors; symbols are decoded with ErrorsCorrectionZVM, which is faster and recovers twice as many
// of them.
#pragma once

#include <span>
#include <string_view>

namespace NSZentrova::pdf417 {

struct PDFErrorCorrectionResult {
    bool corrected = false;
    int erasureCount = 0;
    std::string_view message;  // why it was not tried
};

namespace PDFErrorCorrection {

// Corrects in place values from 0 to 928 or kErasure, the last `checkCount` being check codewords. They are untouched
// after a failure.
PDFErrorCorrectionResult Correct(std::span<int> values, int checkCount);

}  // namespace PDFErrorCorrection
}  // namespace NSZentrova::pdf417
