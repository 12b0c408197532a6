// Turns the 144 codewords of a MaxiCode symbol into its message.
#pragma once

#include <span>
#include <string>

namespace NSZentrova::maxicode {

enum DecodeError : int {
    kInvalidArguments = -2,
    kIncorrectCodewordCount = -3,
    kCorrectionFailed = -4,
    kInvalidMode = -5,
    kBitIndexOutOfRange = -6,
    kCodewordIndexOutOfRange = -7,
    kSubsetSizeError = -8,
    kInvalidPostcodeLength = -9,
    kInvalidPostcodeCharacter = -10,
    kIncompleteNumericShift = -11,
    kNumericShiftOverflow = -12,
    kIncompleteEci = -13,
    kInternalError = -99,
};

std::string MessageOf(int errorCode);

struct ZVMaxi_DecoderResult {
    bool success = false;
    std::string text;         // UTF-8; empty on failure
    std::string bytes;        // the message as the symbol holds it, before its character sets are applied
    int mode = -1;            // set once the primary message is corrected, also when it names no valid mode
    int correctionCount = 0;  // blocks that were corrected, or found clean
    std::string message;      // "Success", or what went wrong
    int errorCode = 0;        // 0, or a DecodeError
};

// Codewords 0 to 9 are the primary message, 10 to 19 its check symbols, 20 to 143 the secondary message, whose two
// halves are interleaved. Every function works on its arguments and constant tables only.
class MaxiCodeDecoder {
public:
    // Corrects `codewords` in place, block by block: a block that cannot be corrected is left as it was, and so are
    // those after it.
    static ZVMaxi_DecoderResult Decode(std::span<int> codewords);

    // Decodes `length` codewords from `start` through the code sets. Returns 0 or a DecodeError; `out` is replaced only
    // on success.
    static int decodeMessageStream(std::span<const int> codewords, int start, int length, std::string& out);
};

}  // namespace NSZentrova::maxicode
