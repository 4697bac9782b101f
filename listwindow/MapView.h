#pragma once
// The map beside the list window's table: the list page (TolveraList.html beside the program)
// in an embedded browser, every site a circle coloured by its factor, the selected one ringed.
// The page can do one thing to the program: say which site was clicked (a console message
// "tolvera-list:pick <row>" from the list page itself); it may not navigate or open windows.

#include "listwindow/ListDocument.h"

#include <QWebEngineView>

namespace ListWindow {

class MapView : public QWebEngineView {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);

    // The list's sites; shown once the page has loaded, and again whenever called.
    void ShowSites(const ListDocument& document);
    // Rings the row's site and brings it into view.
    void SelectSite(std::size_t row);
    bool Ready() const { return FReady; }

signals:
    void SitePicked(std::size_t row);
    void Loaded();

private:
    void Run(const QString& script);

    bool FReady = false;
    QString FPending; // the sites' script, until the page is ready
    std::size_t FRows = 0;
};

// The page's file: TolveraList.html beside the program.
QString ListPagePath();

} // namespace ListWindow
