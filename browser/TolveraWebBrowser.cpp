#include "browser/TolveraWebBrowser.h"

#include "browser/ExternalObject.h"
#include "browser/HostPage.h"
#include "browser/MapProfile.h"
#include "browser/ProgramScheme.h"
#include "browser/ScriptRun.h"
#include "rtl/SysUtils.h"

#include <QWebEngineScript>
#include <QWebEngineView>

namespace TolveraUnit {

namespace {

// The script itself inside a try statement of the program's own at the top level, so that it runs
// in the global scope (declarations with let, const or class stay inside the run) and a thrown
// error comes back as its message: the statement's value is true when the script ends, else the
// message. No eval: a page's Content Security Policy may forbid it, and the program builds every
// script it runs itself, so the text is well-formed.
QString GuardedScript(const QString& script) {
    return QStringLiteral("try {\n") + script +
           QStringLiteral("\n;true} catch (e) { let m = \"\"; try { m = String(e !== null && "
                          "typeof e === \"object\" && \"message\" in e ? e.message : e) || "
                          "String(e); } catch (e2) {} m }");
}

} // namespace

TWebBrowser::TWebBrowser(TComponent* AOwner) : SHDocVw::TWebBrowser(AOwner) {}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::ViewCreated(QWebEngineView*) {
    InstallPage(&NewExternalObject);
}

THostPage& TWebBrowser::HostPage() const {
    View();
    return *FPage;
}

void TWebBrowser::InstallPage(TPageChannel::ExternalFactory factory) {
    QWebEngineView* view = View();
    auto* page = new THostPage(std::move(factory), &IsScriptMethod, view);
    view->setPage(page);
    if (TProgramSchemeHandler* handler = ProgramSchemeHandler())
        handler->AddPage(page);
    if (FPage && FPage != page)
        delete FPage;
    FPage = page;
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    view->setAcceptDrops(true);
}

void TWebBrowser::BeforeNavigate(const QUrl& url) {
    FPage->ProgramNavigates(url);
}

bool TWebBrowser::HasDocument() const {
    return FPage && FPage->HasDocument();
}

void TWebBrowser::RaiseIfPageIsWaiting() const {
    if (FPage && FPage->AnsweringPage())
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
    if (outcome.metaType().id() == QMetaType::QString && !outcome.toString().isEmpty())
        throw Exception(outcome.toString());
    throw Exception(QStringLiteral("ページでスクリプトを実行できませんでした"));
}

} // namespace TolveraUnit
