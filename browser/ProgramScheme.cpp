#include "browser/ProgramScheme.h"

#include "browser/HostPage.h"
#include "hazard/MeshInfoRequest.h"
#include "hazard/ServiceSettings.h"
#include "site_panel/SiteQuery.h"
#include "site_panel/SiteReply.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace TolveraUnit {

namespace {

void Reply(QWebEngineUrlRequestJob* job, const QByteArray& json) {
    auto* body = new QBuffer(job);
    body->setData(json);
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("application/json"), body);
}

} // namespace

void RegisterProgramScheme() {
    QWebEngineUrlScheme scheme(ProgramSchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

bool ProgramSchemeRegistered() {
    return QWebEngineUrlScheme::schemeByName(ProgramSchemeName).name() ==
           QByteArray(ProgramSchemeName);
}

TProgramSchemeHandler::TProgramSchemeHandler(QObject* parent)
    : QWebEngineUrlSchemeHandler(parent) {}

void TProgramSchemeHandler::AddPage(THostPage* page) {
    FPages.removeAll(nullptr);
    FPages.append(page);
}

void TProgramSchemeHandler::SetServiceLimits(std::chrono::milliseconds connect,
                                             std::chrono::milliseconds total) {
    FGround.SetLimits(connect, total);
    FHazard.SetLimits(connect, total);
}

bool TProgramSchemeHandler::FromMapPage(const QUrl& initiator) const {
    for (const QPointer<THostPage>& page : FPages)
        if (page && page->AcceptsProgramRequest(initiator))
            return true;
    return false;
}

void TProgramSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != QByteArrayLiteral("GET") || !FromMapPage(job->initiator())) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    TSiteQuery query;
    QString reason;
    if (!ParseSiteQuery(job->requestUrl(), query, reason)) {
        Reply(job, ErrorReply(reason));
        return;
    }
    if (query.What == TSiteQuery::TWhat::HalfSquare) {
        Reply(job, HalfSquareReply(query.Lat, query.Lon));
        return;
    }
    // The service is asked only inside its area, as 取得 asks it.
    if (!Hazard::InServiceArea(1, query.Lat, query.Lon)) {
        Reply(job, ErrorReply(QStringLiteral("サービスの範囲外です")));
        return;
    }
    const Hazard::SiteInfoKind kind = query.What == TSiteQuery::TWhat::Ground
                                          ? Hazard::SiteInfoKind::Ground
                                          : Hazard::SiteInfoKind::Hazard;
    const std::string url = Hazard::MeshInfoUrl(Hazard::ServiceBaseUrl(),
                                                Hazard::SiteInfoTarget(kind, query.Lat, query.Lon));
    TLatestFetch& fetch = kind == Hazard::SiteInfoKind::Ground ? FGround : FHazard;
    // The page may give up on the request (a newer click) before the answer comes.
    fetch.Fetch(url, [job = QPointer<QWebEngineUrlRequestJob>(job), kind](const TFetchOutcome& o) {
        if (job)
            Reply(job, SiteInfoReply(kind, o));
    });
}

} // namespace TolveraUnit
