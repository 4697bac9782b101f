#include "browser/TolveraWebBrowser.h"

#include "browser/ExternalObject.h"
#include "browser/HostPage.h"
#include "browser/ScriptRun.h"
#include "rtl/SysUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace TolveraUnit {

namespace {

QString JsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Runs the text through indirect eval, so it runs in the global scope as a script of its own,
// and turns a thrown error into its message. Success yields true, failure the message text.
QString GuardedScript(const QString& script) {
    return QStringLiteral("(function (s) { try { (0, eval)(s); return true; } catch (e) { "
                          "return String(e !== null && typeof e === \"object\" && \"message\" in "
                          "e ? e.message : e); } })(") +
           JsonString(script) + QStringLiteral(")");
}

} // namespace

TWebBrowser::TWebBrowser(TComponent* AOwner) : SHDocVw::TWebBrowser(AOwner) {
    InstallPage(&NewExternalObject);
}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::InstallPage(TPageChannel::ExternalFactory factory) {
    QWebEngineView* view = View();
    auto* page = new THostPage(std::move(factory), &IsScriptMethod, view);
    view->setPage(page);
    if (FPage && FPage != page)
        delete FPage;
    FPage = page;
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    view->setAcceptDrops(true);
}

void TWebBrowser::SetExternalFactoryForTesting(TPageChannel::ExternalFactory factory) {
    InstallPage(std::move(factory));
}

void TWebBrowser::BeforeNavigate(const QUrl& url) {
    FPage->ProgramNavigates(url);
}

bool TWebBrowser::HasDocument() const {
    return FPage->HasDocument();
}

void TWebBrowser::RaiseIfPageIsWaiting() const {
    if (FPage->AnsweringPage())
        throw Exception(
            QStringLiteral("ページからの呼び出しの処理中はページのスクリプトを実行できません"));
}

bool TWebBrowser::HasHtmlDocument() {
    if (!HasDocument())
        return false;
    RaiseIfPageIsWaiting();
    // Asked in a world of the program's own, where page script cannot change the answer.
    const QVariant type = RunScriptAndWait(*FPage, QStringLiteral("document.contentType"),
                                           QWebEngineScript::ApplicationWorld);
    const QString contentType = type.toString();
    return contentType == QLatin1String("text/html") ||
           contentType == QLatin1String("application/xhtml+xml");
}

void TWebBrowser::ExecJScript(const QString& Script) {
    if (!HasHtmlDocument())
        return;
    const QVariant outcome =
        RunScriptAndWait(*FPage, GuardedScript(Script), QWebEngineScript::MainWorld);
    if (outcome.metaType().id() == QMetaType::Bool && outcome.toBool())
        return;
    if (outcome.metaType().id() == QMetaType::QString)
        throw Exception(outcome.toString());
    throw Exception(QStringLiteral("ページでスクリプトを実行できませんでした"));
}

} // namespace TolveraUnit
