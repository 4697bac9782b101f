#include "browser/HostPage.h"

#include "browser/ChannelScript.h"

#include <QDesktopServices>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace TolveraUnit {

namespace {

const QString& ScriptName() {
    static const QString name = QStringLiteral("tolvera-external");
    return name;
}

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

THostPage::THostPage(TPageChannel::ExternalFactory makeExternal, TPageChannel::MethodTest isMethod,
                     QObject* parent)
    : QWebEnginePage(parent), FChannel(std::move(makeExternal), std::move(isMethod)) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // The map page is a local file that shows web tiles and asks a web address search.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // A file dropped on the page would replace the map page with that file.
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    connect(this, &QWebEnginePage::loadingChanged, this, &THostPage::OnLoadingChanged);
    connect(this, &QWebEnginePage::newWindowRequested, this, &THostPage::OnNewWindowRequested);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this] { FChannel.CloseDocument(); });
}

THostPage::~THostPage() = default;

void THostPage::ProgramNavigates(const QUrl& url) {
    FChannel.CloseDocument();
    FProgramLoad = true;
    FMapPage = url.isLocalFile() ? url.adjusted(QUrl::RemoveFragment) : QUrl();
    QWebEngineScriptCollection& collection = scripts();
    for (const QWebEngineScript& old : collection.find(ScriptName()))
        collection.remove(old);
    if (FMapPage.isEmpty())
        return;
    QWebEngineScript script;
    script.setName(ScriptName());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(ExternalObjectScript(FChannel.Token(), FMapPage));
    collection.insert(script);
}

bool THostPage::IsMapPage(const QUrl& url) const {
    return !FMapPage.isEmpty() && url.adjusted(QUrl::RemoveFragment) == FMapPage;
}

bool THostPage::FromMapPage(const QUrl& securityOrigin) const {
    // A local file's origin is "file:///": the address of the top document tells which file.
    return !FMapPage.isEmpty() && securityOrigin.scheme() == FMapPage.scheme() &&
           securityOrigin.host() == FMapPage.host() && securityOrigin.port() == FMapPage.port() &&
           IsMapPage(url());
}

bool THostPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                 const QString& defaultValue, QString* result) {
    const QString& marker = ChannelMarker();
    if (!msg.startsWith(marker))
        return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
    if (!FromMapPage(securityOrigin))
        return false;
    struct Answering {
        int& depth;
        explicit Answering(int& d) : depth(d) { ++depth; }
        ~Answering() { --depth; }
    } answering(FAnswering);
    const std::optional<QString> reply = FChannel.Handle(msg.mid(marker.size()));
    if (!reply)
        return false;
    if (result)
        *result = *reply;
    return true;
}

bool THostPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // Frames below the top one may show anything: they never get the external object.
    if (!isMainFrame)
        return true;
    if (FProgramLoad && (type == NavigationTypeTyped || type == NavigationTypeRedirect))
        return true;
    // Reloading the page, or moving within it.
    if (IsMapPage(url) ||
        url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment))
        return type != NavigationTypeTyped || FProgramLoad;
    if (type == NavigationTypeLinkClicked && IsWebAddress(url))
        QDesktopServices::openUrl(url);
    return false;
}

QWebEnginePage* THostPage::createWindow(WebWindowType) {
    return nullptr;
}

void THostPage::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
    // A link meant for a new window goes to the user's browser; script cannot open one.
    if (request.isUserInitiated() && IsWebAddress(request.requestedUrl()))
        QDesktopServices::openUrl(request.requestedUrl());
}

void THostPage::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    FProgramLoad = false;
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
        info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        FHasDocument = true;
    // The view now shows some other document: the map page's objects go with it.
    if (!IsMapPage(url()))
        FChannel.CloseDocument();
}

} // namespace TolveraUnit
