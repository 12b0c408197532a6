#pragma once

#include <optional>
#include <span>
#include <string>

#include "foundation/eci.h"

// From corrected codewords to a symbol's bytes: the compaction modes of ISO/IEC 15438 and the composite components of
// ISO/IEC 24723. ECI designators divide the bytes into runs of their character sets, and a macro control block is
// checked and dropped.
namespace NSZentrova::pdf417 {

struct Message {
    std::string bytes;
    EciRuns eci;          // where the character set changes
    bool linked = false;  // the 2D component of a GS1 composite symbol; `bytes` is an element string
};

namespace PDFBitStream {

// `codewords` are the data codewords (0 to 928) without the check codewords; the first is the length descriptor.
// None when they are malformed or hold no data.
std::optional<Message> Decode(std::span<const int> codewords);

// The same for a CC-A component, whose codewords are base-928 digits of the composite bit stream.
std::optional<Message> DecodeCompositeA(std::span<const int> codewords);

}  // namespace PDFBitStream
}  // namespace NSZentrova::pdf417
