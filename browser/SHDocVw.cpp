#include "browser/SHDocVw.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineView>

namespace SHDocVw {

TWebBrowser::TWebBrowser(TComponent* AOwner) : TWinControl(AOwner), FView(new QWebEngineView) {
    FView->setFocusPolicy(Qt::StrongFocus);
    SetWidget(FView);
}

void TWebBrowser::ReplaceView(QWebEngineView* view) {
    QWidget* old = FView;
    FView = view;
    FView->setFocusPolicy(Qt::StrongFocus);
    SetWidget(view);
    if (Parent()) {
        view->setParent(Parent()->ClientWidget());
        UpdateWidgetGeometry();
        view->setVisible(Visible());
    }
    delete old;
}

void TWebBrowser::Navigate(const QString& URL) {
    // A plain path (absolute, as the program passes it) is a local file; anything else a URL.
    const bool isPath = QDir::isAbsolutePath(URL) && !URL.contains(QLatin1String("://"));
    const QUrl url = isPath ? QUrl::fromLocalFile(URL) : QUrl::fromUserInput(URL);
    BeforeNavigate(url);
    FView->load(url);
}

QString TWebBrowser::LocationURL() const {
    return FView->url().toString();
}

} // namespace SHDocVw
