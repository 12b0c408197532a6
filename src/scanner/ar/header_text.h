#pragma once

#include <string>
#include <string_view>

#include "scanner/names.h"

namespace NSZentrova::scanner {

/// Fills in the tokens of ZentrovaARConfig::headerTextFormat and reduces the outcome to one line.
std::string formatHeaderText(const ZVDecoderResult& result, std::string_view format);

}  // namespace NSZentrova::scanner
