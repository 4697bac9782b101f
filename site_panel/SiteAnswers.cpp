/*
 * Turns each question of the map page into a reply, at once or after a fetch. Answer settles
 * unreadable questions, half squares and positions outside the service area on the spot, and
 * passes the rest to a fetcher whose callback builds the JSON. Ground, hazard and curves have
 * separate fetchers, so a new question can displace only a waiting one of its own kind.
 */
#include "site_panel/SiteAnswers.h"

#include "hazard/HazardCurve.h"
#include "hazard/MeshInfoRequest.h"
#include "hazard/ServiceSettings.h"
#include "site_panel/CurveReply.h"
#include "site_panel/SiteQuery.h"
#include "site_panel/SiteReply.h"

namespace TolveraUnit {

void TSiteAnswers::SetServiceLimits(std::chrono::milliseconds connect,
                                    std::chrono::milliseconds total) {
    FGround.SetLimits(connect, total);
    FHazard.SetLimits(connect, total);
    FCurves.SetLimits(connect, total);
}

void TSiteAnswers::Answer(const QUrl& url, TReply reply) {
    TSiteQuery query;
    QString reason;
    if (!ParseSiteQuery(url, query, reason)) {
        reply(ErrorReply(reason));
        return;
    }
    // Comes before the area check, so a half square is answered outside the service area too.
    if (query.What == TSiteQuery::TWhat::HalfSquare) {
        reply(HalfSquareReply(query.Lat, query.Lon));
        return;
    }
    // The service is asked only inside its area, as 取得 asks it.
    if (!Hazard::InServiceArea(1, query.Lat, query.Lon)) {
        reply(ErrorReply(QStringLiteral("サービスの範囲外です")));
        return;
    }
    if (query.What == TSiteQuery::TWhat::Curve) {
        std::vector<Hazard::CurveRequest> requests = Hazard::DefaultCurveRequests();
        std::vector<std::string> addresses;
        for (const Hazard::CurveRequest& request : requests)
            addresses.push_back(Hazard::MeshInfoUrl(
                Hazard::ServiceBaseUrl(), Hazard::CurveTarget(request, query.Lat, query.Lon)));
        // The callback outlives this call and therefore owns the requests. CurveReply matches them
        // to outcomes by index, so the addresses must keep their order.
        FCurves.FetchAll(std::move(addresses),
                         [reply = std::move(reply), requests = std::move(requests)](
                             const std::vector<TFetchOutcome>& outcomes) {
                             reply(CurveReply(requests, outcomes));
                         });
        return;
    }
    // Half squares and curves have returned above, so whatever is not Ground here is Hazard.
    const Hazard::SiteInfoKind kind = query.What == TSiteQuery::TWhat::Ground
                                          ? Hazard::SiteInfoKind::Ground
                                          : Hazard::SiteInfoKind::Hazard;
    const std::string address = Hazard::MeshInfoUrl(
        Hazard::ServiceBaseUrl(), Hazard::SiteInfoTarget(kind, query.Lat, query.Lon));
    TLatestFetch& fetch = kind == Hazard::SiteInfoKind::Ground ? FGround : FHazard;
    fetch.Fetch(address, [reply = std::move(reply), kind, query](const TFetchOutcome& outcome) {
        reply(SiteInfoReply(kind, outcome, query.Lat, query.Lon));
    });
}

} // namespace TolveraUnit
