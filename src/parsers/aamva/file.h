// The structure of an AAMVA file: a header, a designator for each subfile, and the subfiles.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "parsers/aamva/elements.h"
#include "parsers/aamva/layouts.h"

namespace NSZentrova::aamva {

// All texts are views of the payload or of constants.

struct AAMVAFileHeader {
    std::string_view fileType;
    std::string_view iinText;
    std::string_view avnText;  // the AAMVA version number; empty when the header has none
    int avn = 0;
    int entries = 0;
    std::size_t length = 0;
};

struct AAMVASubFile {
    DocumentType documentType{};
    std::string_view data;  // after the type letters, up to and with the terminator
    int warnings = 0;       // where its designator and the data disagree
};

struct File {
    FileType fileType{};
    AAMVAFileHeader header;
    std::vector<AAMVASubFile> subfiles;  // in the order of the data; never empty
    int warnings = 0;                    // departures from the standard met so far, the subfiles' included
};

// Reads the payload with the first layout that fits it. Designators are often wrong about offsets and lengths, so the
// subfiles are sought in the data.
std::optional<File> ReadFile(std::string_view payload);

}  // namespace NSZentrova::aamva
