#include "sites/RemoteQuery.h"

#include "hazard/HttpClient.h"
#include "hazard/MeshInfoRequest.h"
#include "hazard/ReplyText.h"

#include <QCoreApplication>

namespace Sites {

bool IsServiceVersion(int version) {
    return version >= 1 && version <= MaxServiceVersion;
}

ServiceAnswer AskService(Hazard::HttpClient& client, const std::string& baseUrl, int version,
                         float latitude, float longitude) noexcept {
    using Kind = ServiceAnswer::Kind;
    try {
        const std::string body = client.Get(Hazard::MeshInfoUrl(
            QString::fromStdString(baseUrl), Hazard::MeshInfoTarget(version, latitude, longitude)));
        return {Kind::Value, Hazard::ArvFromReply(body).toStdString(), {}, 0};
    } catch (const Hazard::EHttpError& fault) {
        const long status = fault.Status();
        if (status == 404)
            return {Kind::NotFound, {}, {}, 0};
        if (status == 403)
            return {Kind::Refused, {}, fault.Message(), 0};
        if ((status == 429 || status == 503) && fault.RetryAfter() > 0)
            return {Kind::Wait, {}, fault.Message(), fault.RetryAfter()};
        // Status 0 is a transport failure: refused, reset, timed out, name not resolved.
        const bool again = status == 0 || status == 429 || status == 503;
        return {again ? Kind::Retry : Kind::Failed, {}, fault.Message(), 0};
    } catch (const Exception& fault) {
        return {Kind::Failed, {}, fault.Message(), 0};
    } catch (...) {
        return {Kind::Failed,
                {},
                QCoreApplication::translate("tolvera-lookup", "the request failed"),
                0};
    }
}

} // namespace Sites
