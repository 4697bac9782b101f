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

    // Starts loading a URL or a local file path; returns at once. Page script can call it too.
    Q_INVOKABLE void Navigate(const QString& URL);
    QString LocationURL() const;

protected:
    // A subclass may put its own view in place before the first navigation.
    void ReplaceView(QWebEngineView* view);
    // Called with the address Navigate is about to load, before the load starts; raising an
    // exception refuses the navigation (nothing is loaded).
    virtual void BeforeNavigate(const QUrl& url) { Q_UNUSED(url); }

private:
    QWebEngineView* FView;
};

} // namespace SHDocVw
