#pragma once

#include <optional>
#include <vector>

#include "foundation/deadline.h"
#include "model/config.h"
#include "model/result.h"
#include "pdf417/detector/container.h"
#include "pdf417/prelocation/prelocation.h"

namespace NSZentrova::pdf417 {

// The symbologies that an attempt looks for. MicroPDF417 includes the composite components CC-A and CC-B.
struct Variants {
    bool standard = true;
    bool micro = true;
};

// One attempt to read a PDF417 or MicroPDF417 symbol from a grey image. It borrows the image and the configuration.
class PDF {
public:
    // `effort` is the decoding speed whose amount of work each stage does, by default the configuration's own.
    PDF(const ZVImage& image, const Config& config, Deadline deadline = {}, std::optional<DecodingSpeed> effort = {})
        : config_(config), deadline_(deadline), container_{image, effort.value_or(config.decodingSpeed), deadline} {}

    // The first of the candidates that can be read, located in the pixels of the image. A candidate without lines can
    // only be MicroPDF417, which is found from the boundary alone. A candidate in which a symbol was found but not
    // read is given up. No candidate is begun once the deadline has passed.
    std::optional<BaseResult> Decode(std::vector<ZVPDFPreLocation> preLocations, Variants variants);

private:
    // A symbol found, and what it read as.
    struct Attempt {
        bool found = false;
        std::optional<BaseResult> result;
    };

    Attempt ReadCandidate(ZVPDFPreLocation& preLocation, Variants variants);
    Attempt ReadStandard(ZVPDFPreLocation& preLocation);
    Attempt ReadMicro(const ZVLinesBoundary& boundary);
    std::optional<BaseResult> DecodeCodewords() const;

    const Config& config_;
    Deadline deadline_;
    PDFContainer container_;
};

}  // namespace NSZentrova::pdf417
