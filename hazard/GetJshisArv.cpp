/*
 * Takes a position through area check, URL, blocking GET and the cut of the value. Both public
 * functions wrap their client's Get in a lambda and hand it to Query, so checks and failure
 * handling are the same for either client.
 */
#include "hazard/GetJshisArv.h"

#include "hazard/HttpClient.h"
#include "hazard/MeshInfoRequest.h"
#include "hazard/ReplyText.h"
#include "hazard/TIdHTTP.h"

namespace Hazard {

namespace {

template <class Fetch>
QString Query(Fetch&& fetch, const QString& baseUrl, int version, float latitude,
              float longitude) noexcept {
    // Tested before the URL is built, so a refused position costs no request.
    if (!InServiceArea(version, latitude, longitude))
        return {};
    // Every failure is the empty result, whatever it was.
    try {
        const std::string body =
            fetch(MeshInfoUrl(baseUrl, MeshInfoTarget(version, latitude, longitude)));
        return ArvFromReply(body);
    } catch (...) {
        // Needed because the function is noexcept: an exception leaving it would end the program.
        return {};
    }
}

} // namespace

QString GetJshisArv(TIdHTTP& http, const QString& baseUrl, int version, float latitude,
                    float longitude) noexcept {
    return Query([&](const std::string& url) { return http.Get(url); }, baseUrl, version, latitude,
                 longitude);
}

QString GetJshisArv(HttpClient& client, const QString& baseUrl, int version, float latitude,
                    float longitude) noexcept {
    return Query([&](const std::string& url) { return client.Get(url); }, baseUrl, version,
                 latitude, longitude);
}

} // namespace Hazard
