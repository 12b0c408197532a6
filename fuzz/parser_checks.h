// What must hold for every parser's output, whatever its input.
#pragma once

#include <rapidjson/document.h>

#include <cstdlib>
#include <span>
#include <string>

#include "model/result.h"
#include "parsers/output.h"

namespace NSZentrova {

// A parse that ends at a warning limit still counts as done, with both texts empty; any other output is a valid text
// and a valid JSON document.
inline void RequireValidOutput(const std::string& text, const std::string& json) {
    if (text.empty() && json.empty()) return;
    if (!IsValidUtf8(AsBytes(text)) || !IsValidUtf8(AsBytes(json))) std::abort();
    if (rapidjson::Document().Parse(json.c_str()).HasParseError()) std::abort();
}

inline void FuzzPayloadParser(ParseStatus (*parse)(BaseResult&), std::span<const uint8_t> payload) {
    BaseResult result{.barcodeType = BarcodeType::kPDF417, .binaryData = {payload.begin(), payload.end()}, .gs1 = true};
    if (parse(result) == ParseStatus::kParsed) {
        RequireValidOutput(result.extra.at(kFormattedTextKey), result.extra.at(kFormattedJsonKey));
    } else if (!result.extra.empty()) {
        std::abort();
    }
}

}  // namespace NSZentrova
