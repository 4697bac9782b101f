#include "browser/SHDocVw.h"

#include "browser/EngineGraphics.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWindow>

namespace SHDocVw {

namespace {

// Calls back once, right after the first paint of a window (or at once for a window that is
// already on screen).
class TAfterFirstPaint : public QObject {
public:
    TAfterFirstPaint(QWidget* window, std::function<void()> then)
        : QObject(window), FThen(std::move(then)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After the whole window has been painted and put on screen.
            QTimer::singleShot(0, watched, FThen);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> FThen;
};

} // namespace

TWebBrowser::TWebBrowser(TComponent* AOwner) : TWinControl(AOwner), FFrame(new QWidget) {
    auto* layout = new QVBoxLayout(FFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    FFrame->setFocusPolicy(Qt::StrongFocus);
    SetWidget(FFrame);
}

QWebEngineView* TWebBrowser::View() const {
    // Made at the first need: the control is the same before and after.
    return FView ? FView : const_cast<TWebBrowser*>(this)->StartEngine();
}

QWebEngineView* TWebBrowser::StartEngine() {
    if (FView)
        return FView;
    TolveraUnit::MakeEngineGraphics();
    FView = new QWebEngineView(FFrame);
    FView->setFocusPolicy(Qt::StrongFocus);
    FFrame->setFocusProxy(FView);
    FFrame->layout()->addWidget(FView);
    ViewCreated(FView);
    if (FPendingUrl) {
        const QUrl url = *FPendingUrl;
        FPendingUrl.reset();
        Load(url);
    }
    return FView;
}

void TWebBrowser::StartEngineOnceWindowIsPainted() {
    if (FStartScheduled)
        return;
    FStartScheduled = true;
    QPointer<TWebBrowser> self(this);
    auto start = [self] {
        // Nothing may cross the event loop. The kept address is the first one, which no rule
        // refuses; were it refused, nothing would be loaded, as for any refused navigation.
        try {
            if (self)
                self->StartEngine();
        } catch (...) {
        }
    };
    QWidget* window = FFrame->window();
    if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed())
        QTimer::singleShot(0, this, start);
    else
        new TAfterFirstPaint(window, start);
}

void TWebBrowser::Navigate(const QString& URL) {
    // A plain path (absolute, as the program passes it) is a local file; anything else a URL.
    const bool isPath = QDir::isAbsolutePath(URL) && !URL.contains(QLatin1String("://"));
    const QUrl url = isPath ? QUrl::fromLocalFile(URL) : QUrl::fromUserInput(URL);
    if (!FView && !FPendingUrl) {
        FPendingUrl = url;
        StartEngineOnceWindowIsPainted();
        return;
    }
    // A second address before the engine has started: the first is loaded now, and this one is
    // judged as any later navigation is.
    StartEngine();
    Load(url);
}

void TWebBrowser::Load(const QUrl& url) {
    BeforeNavigate(url);
    FView->load(url);
}

QString TWebBrowser::LocationURL() const {
    if (!FView)
        return FPendingUrl ? FPendingUrl->toString() : QString();
    return FView->url().toString();
}

} // namespace SHDocVw
