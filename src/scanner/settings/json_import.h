// Applies the JSON form of the settings. It is forgiving: a key that is missing or malformed leaves its setting alone
// or gives it a fallback, usually with a warning on standard output, and the import goes on.
#pragma once

#include <optional>
#include <string_view>

#include "scanner/settings/json.h"

namespace NSZentrova::scanner {

/// Decoders that the object does not mention are disabled.
void ApplyJSONObject(ZentrovaConfig& settings, const JsonObject& root);

/// Fails with invalidDataFormat, changing nothing, when `text` is not JSON. JSON that is no object is ignored.
std::optional<Error> applyJSONData(ZentrovaConfig& settings, std::string_view text);

}  // namespace NSZentrova::scanner
