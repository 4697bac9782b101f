#pragma once
// Unit SHDocVw: the platform web browser control, a Chromium view (Qt WebEngine) placed as a
// child control. The main unit's TolveraUnit::TWebBrowser derives from it
// (browser/TolveraWebBrowser.h).

#include "toolkit/Controls.h"

#include <QUrl>

class QWebEngineView;

namespace SHDocVw {

class TWebBrowser : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString LocationURL READ LocationURL)
public:
    explicit TWebBrowser(TComponent* AOwner);
    QWebEngineView* View() const { return FView; }

    // Starts loading a URL or a local file path; returns at once.
    Q_INVOKABLE void Navigate(const QString& URL);
    QString LocationURL() const;

protected:
    // A subclass may put its own view in place before the first navigation.
    void ReplaceView(QWebEngineView* view);
    // Called with the address Navigate is about to load, before the load starts.
    virtual void BeforeNavigate(const QUrl& url) { Q_UNUSED(url); }

private:
    QWebEngineView* FView;
};

} // namespace SHDocVw
