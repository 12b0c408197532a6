#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "zentrova_sdk/types.h"

namespace NSZentrova::platform {

constexpr std::size_t kLargestDownload = std::size_t{1} << 20;

struct UrlResponse {
    std::optional<ZentrovaSDK::Error> transportError;  ///< in the domain "libcurl"
    long status = 0;                                   ///< of HTTP
    std::string body;
};

/// Fetches an http or https URL, blocking for half a minute at most. Certificates are checked, a redirect never leads
/// from https to http, and a body beyond kLargestDownload is an error.
UrlResponse LoadUrl(const std::string& url);

}  // namespace NSZentrova::platform
