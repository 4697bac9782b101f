#include "tools/lookup/RemoteQuery.h"

#include "hazard/HttpClient.h"
#include "hazard/MeshInfoRequest.h"
#include "hazard/ReplyText.h"

#include <QString>

namespace Lookup {

bool IsServiceVersion(int version) {
    return version >= 1 && version <= MaxServiceVersion;
}

TRemoteAnswer AskService(Hazard::HttpClient& client, const std::string& baseUrl, int version,
                         float latitude, float longitude) noexcept {
    using Kind = TRemoteAnswer::Kind;
    // The window's area test, made with a version it accepts so that only the position decides.
    if (!IsServiceVersion(version) || !Hazard::InServiceArea(1, latitude, longitude))
        return {Kind::NotAsked, {}};
    try {
        const std::string body = client.Get(Hazard::MeshInfoUrl(
            QString::fromStdString(baseUrl), Hazard::MeshInfoTarget(version, latitude, longitude)));
        return {Kind::Value, Hazard::ArvFromReply(body).toStdString()};
    } catch (const Hazard::EHttpError& fault) {
        const long status = fault.Status();
        if (status == 404)
            return {Kind::NotFound, {}};
        // Status 0 is a transport failure: refused, reset, timed out, name not resolved.
        const Kind kind = status == 0 || status == 503 ? Kind::Retry : Kind::Failed;
        return {kind, fault.Message().toStdString()};
    } catch (const Exception& fault) {
        return {Kind::Failed, fault.Message().toStdString()};
    } catch (...) {
        return {Kind::Failed, "the request failed"};
    }
}

} // namespace Lookup
