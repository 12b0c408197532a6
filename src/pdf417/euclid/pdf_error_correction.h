// Reed-Solomon correction of PDF417 codewords by the extended Euclidean algorithm. It is the textbook method, and
// treats erasures as errors; symbols are decoded with ErrorsCorrectionZVM, which is faster and recovers twice as many
// of them.
#pragma once

#include <span>
#include <string_view>

#include "pdf417/detector/container.h"

namespace NSZentrova::pdf417 {

// What one correction found.
struct PDFErrorCorrectionResult {
    static constexpr int kCorrected = 100;  // the values were clean or were corrected
    static constexpr int kFailed = -1;

    int status = kFailed;
    int codewordCount = 0;
    int checkCount = 0;
    int erasureCount = 0;
    int ecLevel = 0;           // of the symbol, or for MicroPDF417 its number of check codewords
    std::string_view message;  // why it was not tried

    bool Corrected() const { return status == kCorrected; }
};

namespace PDFErrorCorrection {

// Corrects in place values from 0 to 928 or kErasure, the last `checkCount` being check codewords. They are untouched
// after a failure. The report's level is left to the caller.
PDFErrorCorrectionResult Correct(std::span<int> values, int checkCount);

// The same for the codewords that a detector has read into the container.
void Correct(PDFContainer& container, PDFErrorCorrectionResult& report);

}  // namespace PDFErrorCorrection
}  // namespace NSZentrova::pdf417
