#pragma once
// The map beside the list window's table: the list page (TolveraList.html beside the program)
// in an embedded browser, every site a circle coloured by its factor, the selected one ringed
// with its 500 m half square and the service's 250 m cell outlined and a panel of its values
// beside.
// The page can do one thing to the program: say which site was clicked (a console message
// "tolvera-list:pick <row>" from the list page itself); it may not navigate or open windows.

#include "listwindow/ListDocument.h"

#include <QWebEngineView>
#include <utility>
#include <vector>

namespace ListWindow {

// What the map shows of the selected site: its half-mesh code (the square outlined, labelled with
// it; none for a row without a code), the service's 250 m cell (outlined, labelled with the
// service's code; none before the service answered) and its values as the panel lists them, each
// a name and a text. The page shows every text as text, never as markup.
struct SiteDetail {
    QString Code;
    Sites::ServiceCell Cell;
    std::vector<std::pair<QString, QString>> Values;
};

class MapView : public QWebEngineView {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);

    // The list's sites; shown once the page has loaded, and again whenever called.
    void ShowSites(const ListDocument& document);
    // The sites' colours by their factors now, the sites where they were.
    void ShowFactors(const ListDocument& document);
    // Rings the row's site, outlines its half square and shows its panel; brings it into view
    // unless only its values changed.
    void SelectSite(std::size_t row, const SiteDetail& detail, bool bringIntoView = true);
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
