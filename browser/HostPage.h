#pragma once
// The page object behind the program's browser: it hands the map page its external object and
// keeps every other document away from it.
//
// The program's first navigation decides the view's home document (TMapPageRules); only the map
// page gets window.external, and only requests from its top document are answered; a request
// from any other document is refused without effect. The main frame never leaves the home
// document: a later navigation the program is asked for elsewhere raises an error, one the page
// starts is refused (a web link the user clicked opens in the user's browser, one per click), and
// a document the engine shows without asking (about:blank) is replaced by the home document
// again. No new window is created. Every request of the view is held to the same rules.

#include "browser/PageChannel.h"
#include "browser/PageRules.h"

#include <QUrl>
#include <QWebEnginePage>

class QWebEngineView;

namespace TolveraUnit {

class TPageRequestInterceptor;
class TUserGesture;

class THostPage : public QWebEnginePage {
    Q_OBJECT
public:
    THostPage(TPageChannel::ExternalFactory makeExternal, TPageChannel::MethodTest isMethod,
              QWebEngineView* view);
    ~THostPage() override;

    // The program is about to load `url`. The first address becomes the home document; a later
    // one must be the home document again (a reload), else this raises Exception and nothing is
    // loaded.
    void ProgramNavigates(const QUrl& url);
    QUrl MapPage() const { return FRules.MapPage(); }
    const TMapPageRules& Rules() const { return FRules; }

    // True while a request of the page is being answered: the page's script is then waiting for
    // the program, so the program cannot run script in it.
    bool AnsweringPage() const { return FAnswering > 0; }
    // Whether a document exists in the view: from the map page's creation on (before its load
    // event), or once any load has ended.
    bool HasDocument() const { return FHasDocument; }

    TPageChannel& Channel() { return FChannel; }

    // Whether a request to the program's URL scheme comes from the map page's own script
    // (ProgramScheme.h): a document of the map page's origin, with the key that only the map page
    // is given (TOLVERA_SETTINGS.siteKey). A tile server or an address search that redirects to
    // the scheme knows no key.
    bool AcceptsProgramRequest(const QUrl& initiator, const QString& key) const {
        return FromMapPage(initiator) && key == FSiteKey;
    }

protected:
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool IsMapPage(const QUrl& url) const;
    bool FromMapPage(const QUrl& securityOrigin) const;
    std::optional<QString> Answer(const QString& request);
    void OpenOutside(const QUrl& url);
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnNewWindowRequested(QWebEngineNewWindowRequest& request);

    TPageChannel FChannel;
    TMapPageRules FRules;
    TPageRequestInterceptor* FInterceptor;
    TUserGesture* FGesture;
    // New for every page object, random, never shown to any document but the map page.
    const QString FSiteKey;
    int FAnswering = 0;
    bool FHasDocument = false;
};

} // namespace TolveraUnit
