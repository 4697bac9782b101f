#pragma once
// Where the client's cookies apply. A cookie that a reply sets without a Path attribute is sent
// on every later request to its host: the version 2 request of a lookup carries the cookies of
// the version 1 reply, although the two targets lie in different folders. A cookie with a Path
// keeps it.

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Hazard {

// A libcurl header callback: collects the Set-Cookie values of the final reply into the
// std::vector<std::string> given as its user data.
size_t CollectSetCookie(char* data, size_t size, size_t count, void* user) noexcept;

// After a transfer to `host` with the request target `target`: every cookie that one of
// `setCookies` set without a Path (libcurl stores it under the target's folder) is moved to "/",
// deletions included.
void WidenCookiesWithoutPath(CURL* curl, const std::vector<std::string>& setCookies,
                             std::string_view host, const std::string& target);

} // namespace Hazard
