#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "matrix/module_grid.h"
#include "matrix/qr/version.h"

namespace NSZentrova::qr {

// These read an upright binarised symbol whose side is the version's dimension.

// False when the symbol has version blocks and neither of them names this version.
bool VersionBlocksAgree(const ModuleGrid& bits, const Version& version);

std::optional<FormatInformation> ReadFormatInformation(const ModuleGrid& bits, const Version& version);

// The unmasked codewords in placement order. The four-bit codeword of M1 and M3 fills the high half of its byte.
std::vector<uint8_t> ReadCodewords(const ModuleGrid& bits, const Version& version, const FormatInformation& format);

}  // namespace NSZentrova::qr
