// Who stands behind the issuer identification number of a header.
#pragma once

#include <optional>
#include <string_view>

namespace NSZentrova::aamva {

std::optional<std::string_view> JurisdictionOf(int iin);

}  // namespace NSZentrova::aamva
