#pragma once
// Unit SHDocVw: the platform web browser control, a Chromium view (Qt WebEngine) placed as a
// child control. The main unit's TolveraUnit::TWebBrowser derives from it
// (browser/TolveraWebBrowser.h).
//
// Starting the engine takes far longer than showing a window, so the control starts it late: its
// widget is a plain frame that holds the engine's view once there is one. A Navigate before that
// is kept, and the engine starts as soon as the window around the control has been painted, then
// loads it; anything that needs the view itself (View()) starts the engine at once. (In a program
// that draws the engine in software, EngineGraphics.h, the window is the same before and after;
// drawn with OpenGL, a window that gets the view after it was shown is made anew.)

#include "toolkit/Controls.h"

#include <QUrl>
#include <optional>

class QWebEngineView;

namespace SHDocVw {

class TWebBrowser : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString LocationURL READ LocationURL)
public:
    explicit TWebBrowser(TComponent* AOwner);

    // The engine's view; the first call starts the engine.
    QWebEngineView* View() const;
    bool EngineStarted() const { return FView != nullptr; }

    // Starts loading a URL or a local file path; returns at once. Page script can call it too.
    Q_INVOKABLE void Navigate(const QString& URL);
    QString LocationURL() const;

protected:
    // Called once, as soon as the view exists and before it loads anything.
    virtual void ViewCreated(QWebEngineView* view) { Q_UNUSED(view); }
    // Called with the address Navigate is about to load, before the load starts; raising an
    // exception refuses the navigation (nothing is loaded).
    virtual void BeforeNavigate(const QUrl& url) { Q_UNUSED(url); }

private:
    QWebEngineView* StartEngine();
    void StartEngineOnceWindowIsPainted();
    void Load(const QUrl& url);

    QWidget* FFrame;
    QWebEngineView* FView = nullptr;
    std::optional<QUrl> FPendingUrl;
    bool FStartScheduled = false;
};

} // namespace SHDocVw
