/*
 * Carries a request on the program's scheme from the engine to the answers object, and its JSON
 * back to the page. Registration stores the factory and declares the scheme to the engine. The
 * handler then admits a GET if one of its added pages accepts the request's initiator and key, and
 * passes the address on; the reply may come later, so it holds the job through a guarded pointer.
 */
#include "browser/ProgramScheme.h"

#include "browser/HostPage.h"

#include <QBuffer>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace TolveraUnit {

namespace {

// Made at first use; it stays empty until RegisterProgramScheme fills it.
TProgramSchemeAnswersFactory& Factory() {
    static TProgramSchemeAnswersFactory factory;
    return factory;
}

void Reply(QWebEngineUrlRequestJob* job, const QByteArray& json) {
    // The engine reads the body after reply() has returned, so the buffer is the job's child and
    // lives as long as it.
    auto* body = new QBuffer(job);
    body->setData(json);
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("application/json"), body);
}

} // namespace

void RegisterProgramScheme(TProgramSchemeAnswersFactory makeAnswers) {
    Factory() = std::move(makeAnswers);
    QWebEngineUrlScheme scheme(ProgramSchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// For a name not registered the engine returns a default scheme with an empty name, so the
// comparison fails.
bool ProgramSchemeRegistered() {
    return QWebEngineUrlScheme::schemeByName(ProgramSchemeName).name() ==
           QByteArray(ProgramSchemeName);
}

const TProgramSchemeAnswersFactory& ProgramSchemeAnswersFactory() {
    return Factory();
}

TProgramSchemeHandler::TProgramSchemeHandler(std::unique_ptr<TProgramSchemeAnswers> answers,
                                             QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), FAnswers(std::move(answers)) {}

TProgramSchemeHandler::~TProgramSchemeHandler() = default;

void TProgramSchemeHandler::AddPage(THostPage* page) {
    // Pointers to destroyed pages have become null; they are dropped whenever a page is added.
    FPages.removeAll(nullptr);
    FPages.append(page);
}

bool TProgramSchemeHandler::FromMapPage(const QWebEngineUrlRequestJob& job) const {
    const QString key =
        QUrlQuery(job.requestUrl()).queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    for (const QPointer<THostPage>& page : FPages)
        if (page && page->AcceptsProgramRequest(job.initiator(), key))
            return true;
    return false;
}

void TProgramSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != QByteArrayLiteral("GET") || !FromMapPage(*job)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (!FAnswers) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The page may give up on the request (a newer click) before the answer comes.
    FAnswers->Answer(job->requestUrl(),
                     [job = QPointer<QWebEngineUrlRequestJob>(job)](const QByteArray& json) {
                         if (job)
                             Reply(job, json);
                     });
}

} // namespace TolveraUnit
