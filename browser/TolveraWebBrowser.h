#pragma once
// The main unit's browser control: the platform control with the host answers the program gives
// (no border, no scroll bars, the engine's own menu, keys, drop target and addresses), the map
// page's external object, and the helpers through which the program's own code reaches the page.

#include "browser/PageChannel.h"
#include "browser/SHDocVw.h"

namespace TolveraUnit {

class THostPage;

class TWebBrowser : public SHDocVw::TWebBrowser {
    Q_OBJECT
public:
    explicit TWebBrowser(TComponent* AOwner);
    ~TWebBrowser() override;

    // Whether the view holds a document at all: the map page from its creation on (before its
    // load event), any other document once its load has ended.
    bool HasDocument() const;
    // Document2: whether the view's document is an HTML document. False, without running any
    // of the page's script, when there is no document.
    bool HasHtmlDocument();
    // Runs script text in the page's global scope as JavaScript and waits until the run has
    // ended; requests the page makes meanwhile are answered before this returns. A script error
    // raises an Exception with the engine's message. Without an HTML document nothing runs.
    void ExecJScript(const QString& Script);

    // The page object; the first call starts the engine (SHDocVw.h).
    THostPage& HostPage() const;

protected:
    void ViewCreated(QWebEngineView* view) override;
    // The first address decides the home document for the life of the control (THostPage); later
    // ones other than it raise Exception, so that page script calling Navigate gets an error.
    void BeforeNavigate(const QUrl& url) override;

private:
    void InstallPage(TPageChannel::ExternalFactory factory);
    // Running script while the page itself waits for the program would only wait for nothing.
    void RaiseIfPageIsWaiting() const;

    THostPage* FPage = nullptr;
};

} // namespace TolveraUnit
