#pragma once
// The page object behind the program's browser: it hands the map page its external object and
// keeps every other document away from it.
//
// Only the map page (the local file the program navigated to) gets window.external, and only
// requests from its top document are answered; a request from any other document is refused
// without effect. The main frame never leaves the map page on its own: a link to the web opens
// in the user's browser, any other navigation is refused, and no new window is created.

#include "browser/PageChannel.h"

#include <QUrl>
#include <QWebEnginePage>

namespace TolveraUnit {

class THostPage : public QWebEnginePage {
    Q_OBJECT
public:
    THostPage(TPageChannel::ExternalFactory makeExternal, TPageChannel::MethodTest isMethod,
              QObject* parent);
    ~THostPage() override;

    // The program is about to load `url`: a local file becomes the map page (the only document
    // with an external object); any other address leaves the program with no map page.
    void ProgramNavigates(const QUrl& url);
    QUrl MapPage() const { return FMapPage; }

    // True while a request of the page is being answered: the page's script is then waiting for
    // the program, so the program cannot run script in it.
    bool AnsweringPage() const { return FAnswering > 0; }
    // Whether a load has committed a document to the view (none before the first).
    bool HasDocument() const { return FHasDocument; }

    TPageChannel& Channel() { return FChannel; }

protected:
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool IsMapPage(const QUrl& url) const;
    bool FromMapPage(const QUrl& securityOrigin) const;
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnNewWindowRequested(QWebEngineNewWindowRequest& request);

    TPageChannel FChannel;
    QUrl FMapPage;
    int FAnswering = 0;
    bool FHasDocument = false;
    bool FProgramLoad = false;
};

} // namespace TolveraUnit
