/*
 * Fetches a URL with one blocking libcurl transfer. Each call makes its own handle, limits it to
 * the allowed protocols and lets the write callback gather the body in the response. A transfer
 * that fails yields just the error, without the part already received; one that completes yields
 * body and status, even when the status is an HTTP error such as 404.
 */
#include "platform/network/url_loader.h"

#include <curl/curl.h>
#include <strings.h>

#include <memory>
#include <string_view>

namespace NSZentrova::platform {
namespace {

constexpr long kTimeoutSeconds = 30;
constexpr long kMostRedirects = 5;

std::size_t AppendWithinLimit(char* bytes, std::size_t /*one*/, std::size_t count, void* target) {
    auto& body = *static_cast<std::string*>(target);
    // The body never grows past the limit, so the subtraction cannot wrap. Taking fewer bytes than
    // offered makes libcurl stop with CURLE_WRITE_ERROR.
    if (count > kLargestDownload - body.size()) return 0;
    body.append(bytes, count);
    return count;
}

bool IsSecure(const std::string& url) {
    constexpr std::string_view kScheme = "https:";
    return strncasecmp(url.c_str(), kScheme.data(), kScheme.size()) == 0;
}

UrlResponse Failure(CURLcode code) {
    return {.transportError = ZentrovaSDK::Error{"libcurl", code, curl_easy_strerror(code)}, .status = 0, .body = {}};
}

}  // namespace

UrlResponse LoadUrl(const std::string& url) {
    // A static is initialized once even when threads arrive together, and a failed start is
    // reported again on every later call.
    static const CURLcode kStartup = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (kStartup != CURLE_OK) return Failure(kStartup);
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    CURL* curl = handle.get();
    // The list holds for redirects too, which is what keeps an https URL from being led to http.
    if (!curl || curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, IsSecure(url) ? "https" : "http,https") != CURLE_OK)
        return Failure(CURLE_FAILED_INIT);

    UrlResponse response;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMostRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendWithinLimit);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) return Failure(code == CURLE_WRITE_ERROR ? CURLE_FILESIZE_EXCEEDED : code);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

}  // namespace NSZentrova::platform
