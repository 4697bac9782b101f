#include "browser/HostPage.h"

#include "browser/ChannelScript.h"
#include "browser/MapProfile.h"
#include "browser/PageRequestInterceptor.h"
#include "browser/PageSettingsScript.h"
#include "browser/UserGesture.h"
#include "rtl/SysUtils.h"

#include <QDesktopServices>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace TolveraUnit {

namespace {

const QString& ScriptName() {
    static const QString name = QStringLiteral("tolvera-external");
    return name;
}

} // namespace

THostPage::THostPage(TPageChannel::ExternalFactory makeExternal, TPageChannel::MethodTest isMethod,
                     QWebEngineView* view)
    : QWebEnginePage(MapProfile(), view), FChannel(std::move(makeExternal), std::move(isMethod)),
      FInterceptor(new TPageRequestInterceptor(FRules, this)),
      FGesture(new TUserGesture(view, this)), FSiteKey(NewPageKey()) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // The map page is a local file that shows web tiles and asks a web address search.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // A file dropped on the page would replace the map page with that file.
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    setUrlRequestInterceptor(FInterceptor);
    connect(this, &QWebEnginePage::loadingChanged, this, &THostPage::OnLoadingChanged);
    connect(this, &QWebEnginePage::newWindowRequested, this, &THostPage::OnNewWindowRequested);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this] { FChannel.CloseDocument(); });
}

THostPage::~THostPage() {
    // The interceptor reads the rules, which go before the engine's page does.
    setUrlRequestInterceptor(nullptr);
}

void THostPage::ProgramNavigates(const QUrl& url) {
    if (FRules.HasHome()) {
        if (!FRules.IsHome(url))
            throw Exception(
                QStringLiteral("地図ページのほかには移動できません: %1").arg(url.toString()));
        FChannel.CloseDocument();
        // The reloaded document gets the settings as they are now.
        if (!FRules.MapPage().isEmpty())
            InstallPageSettingsScript(scripts(), FRules.MapPage(), FSiteKey);
        return;
    }
    FRules.SetHome(url);
    if (FRules.MapPage().isEmpty())
        return;
    QWebEngineScript script;
    script.setName(ScriptName());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(ExternalObjectScript(FChannel.Token(), FRules.MapPage()));
    scripts().insert(script);
    InstallPageSettingsScript(scripts(), FRules.MapPage(), FSiteKey);
}

bool THostPage::IsMapPage(const QUrl& url) const {
    return !FRules.MapPage().isEmpty() && FRules.IsHome(url);
}

bool THostPage::FromMapPage(const QUrl& securityOrigin) const {
    // A local file's origin is "file:///": the address of the top document tells which file.
    const QUrl& page = FRules.MapPage();
    return !page.isEmpty() && securityOrigin.scheme() == page.scheme() &&
           securityOrigin.host() == page.host() && securityOrigin.port() == page.port() &&
           IsMapPage(url());
}

bool THostPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                 const QString& defaultValue, QString* result) {
    const QString& marker = ChannelMarker();
    if (!msg.startsWith(marker))
        return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
    if (!FromMapPage(securityOrigin))
        return false;
    const std::optional<QString> reply = Answer(msg.mid(marker.size()));
    if (!reply)
        return false;
    // The injected script announces the map page as soon as it is created: from then on there is
    // a document to search in, long before the page's load event.
    FHasDocument = true;
    if (result)
        *result = *reply;
    return true;
}

std::optional<QString> THostPage::Answer(const QString& request) {
    struct Answering {
        int& depth;
        explicit Answering(int& d) : depth(d) { ++depth; }
        ~Answering() { --depth; }
    } answering(FAnswering);
    // The engine called; nothing may be thrown back into it. What the channel cannot answer is
    // refused, and the page's call throws.
    try {
        return FChannel.Handle(request);
    } catch (...) {
        return std::nullopt;
    }
}

bool THostPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame)
        return FRules.MayLoad(url);
    if (FRules.MayShowInMainFrame(url))
        return true;
    if (type == NavigationTypeLinkClicked && TMapPageRules::IsWebAddress(url))
        OpenOutside(url);
    return false;
}

void THostPage::OpenOutside(const QUrl& url) {
    // Script follows links just as the user does; only the user's own click or key lets one out.
    if (FGesture->Consume())
        QDesktopServices::openUrl(url);
}

QWebEnginePage* THostPage::createWindow(WebWindowType) {
    return nullptr;
}

void THostPage::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
    // A link meant for a new window goes to the user's browser; script cannot open one.
    if (request.isUserInitiated() && TMapPageRules::IsWebAddress(request.requestedUrl()))
        OpenOutside(request.requestedUrl());
}

void THostPage::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    const bool ended = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                       info.status() == QWebEngineLoadingInfo::LoadFailedStatus;
    if (ended)
        FHasDocument = true;
    // The view now shows some other document: the map page's objects go with it.
    if (!IsMapPage(url()))
        FChannel.CloseDocument();
    // The engine moves to about:blank without asking; the home document comes back.
    if (ended && FRules.HasHome() && !FRules.IsHome(info.url()))
        QTimer::singleShot(0, this, [this] { load(FRules.Home()); });
}

} // namespace TolveraUnit
