/*
 * Shows a document's sites on a web page by sending it small scripts, and turns console messages
 * from that page back into SitePicked signals. Scripts made before the page has loaded wait in
 * FPending; once loadFinished has run the page's start call and then the waiting text, they go
 * straight to Run. Rows are the common key: positions, factors, selections and picks all use the
 * document's row index, so ShowSites has to come first and sets the row count the others are
 * checked against.
 */
#include "listwindow/MapView.h"

#include "browser/PageSettings.h"
#include "hazard/ReplyText.h"
#include "listwindow/ListText.h"
#include "mesh/HalfSquareGrid.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <bit>
#include <cmath>
#include <limits>

namespace ListWindow {

namespace {

// Takes the clicks the list page reports; refuses every navigation but the page's own loading.
class ListPage : public QWebEnginePage {
public:
    ListPage(const QUrl& pageUrl, MapView* view)
        : QWebEnginePage(view), FPageUrl(pageUrl), FView(view) {}

    // Zero until ShowSites sets it, so a pick is dropped while there are no rows for it to name.
    std::size_t Rows = 0;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString& source) override {
        // The row is parsed from the text after this prefix and must be below Rows: with 10 rows,
        // "tolvera-list:pick 9" emits 9, while 10 or a word emits nothing.
        static const QString pick = QStringLiteral("tolvera-list:pick ");
        if (url() != FPageUrl || !source.startsWith(QStringLiteral("file:")) ||
            !message.startsWith(pick))
            return;
        bool number = false;
        const qulonglong row = message.mid(pick.size()).toULongLong(&number);
        if (number && row < Rows)
            emit FView->SitePicked(static_cast<std::size_t>(row));
    }

    // The view's own load of the page comes through here too, so FPageUrl must be exactly the URL
    // passed to load().
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || url == FPageUrl;
    }

private:
    QUrl FPageUrl;
    MapView* FView;
};

// The cast holds because the constructor installs a ListPage; setting another kind of page on the
// view would break it.
ListPage* PageOf(MapView* view) {
    return static_cast<ListPage*>(view->page());
}

// The factor a site is coloured by: the service's 2020 model once answered, else the table's;
// NaN for none.
float Factor(const ListDocument& document, std::size_t k) {
    const RowResult& result = document.Result(k);
    const std::optional<std::size_t> arv = document.ServiceColumn("jshis_v4");
    bool number = false;
    double value = 0;
    // With three values and the column at index 3, the bounds check fails and the table's text is
    // used. The same happens when the service's text is not a number.
    if (result.Asked && arv && *arv < result.Values.size())
        value = QString::fromStdString(result.Values[*arv]).toDouble(&number);
    if (!number)
        value = document.FactorText(k).toDouble(&number);
    return number ? static_cast<float>(value) : std::numeric_limits<float>::quiet_NaN();
}

// Numbers for the page as base64 of their float32 bytes (little-endian, as on every machine the
// program is built for): a few bytes a site, which the page reads without parsing a text.
QString Floats(const std::vector<float>& numbers) {
    // The single value 1.0 is the bytes 00 00 80 3F and becomes "AACAPw==". NaN survives this way,
    // which JSON numbers could not carry.
    static_assert(std::endian::native == std::endian::little);
    const QByteArray bytes(reinterpret_cast<const char*>(numbers.data()),
                           static_cast<qsizetype>(numbers.size() * sizeof(float)));
    return QString::fromLatin1(bytes.toBase64());
}

std::vector<float> Factors(const ListDocument& document) {
    std::vector<float> factors(document.RowCount());
    for (std::size_t k = 0; k < factors.size(); ++k)
        factors[k] = Factor(document, k);
    return factors;
}

} // namespace

QString ListPagePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/TolveraList.html");
}

MapView::MapView(QWidget* parent) : QWebEngineView(parent) {
    const QUrl pageUrl = QUrl::fromLocalFile(ListPagePath());
    auto* page = new ListPage(pageUrl, this);
    setPage(page);
    // The page comes from a file: URL, and the engine keeps such pages from loading remote
    // addresses, such as map tiles over the network, unless this is on.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            return;
        const TolveraUnit::TPageSettings settings = TolveraUnit::ReadPageSettings();
        const QJsonObject options{
            {QStringLiteral("tileUrl"), settings.TileUrl},
            {QStringLiteral("attribution"), QStringLiteral("地理院タイル")},
            {QStringLiteral("legendTitle"), Text("地盤増幅率", "Amplification factor")},
            {QStringLiteral("noValue"), Text("値なし", "no value")}};
        Run(QStringLiteral("TolveraList.start(%1);")
                .arg(QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))));
        // Set after start has been sent and before Loaded is emitted, so a slot on Loaded can call
        // ShowSites and have its script run at once.
        FReady = true;
        if (!FPending.isEmpty())
            Run(FPending);
        FPending.clear();
        emit Loaded();
    });
    load(pageUrl);
}

void MapView::Run(const QString& script) {
    page()->runJavaScript(script);
}

void MapView::ShowSites(const ListDocument& document) {
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    // Latitude and longitude alternate, so row 3 fills entries 6 and 7. A faulty row keeps its NaN
    // pair instead of being left out, since dropping it would shift the index of every later row.
    std::vector<float> positions(2 * document.RowCount(), none);
    for (std::size_t k = 0; k < document.RowCount(); ++k) {
        const Sites::SiteRow& row = document.Row(k);
        if (row.Fault == Sites::RowFault::None && std::isfinite(row.Position.Lat) &&
            std::isfinite(row.Position.Lon)) {
            positions[2 * k] = row.Position.Lat;
            positions[2 * k + 1] = row.Position.Lon;
        }
    }
    FRows = document.RowCount();
    PageOf(this)->Rows = FRows;
    const QString script = QStringLiteral("TolveraList.setSites(\"%1\", \"%2\");")
                               .arg(Floats(positions), Floats(Factors(document)));
    // A new set of sites replaces the waiting script, including a selection made for the earlier
    // list; ShowFactors and SelectSite append, so that they run after it.
    if (FReady)
        Run(script);
    else
        FPending = script;
}

void MapView::ShowFactors(const ListDocument& document) {
    // Only the row counts are compared. Another list of the same length would keep the old
    // positions, so a change of list needs ShowSites.
    if (document.RowCount() != FRows)
        return ShowSites(document);
    const QString script =
        QStringLiteral("TolveraList.setFactors(\"%1\");").arg(Floats(Factors(document)));
    if (FReady)
        Run(script);
    else
        FPending += script;
}

void MapView::SelectSite(std::size_t row, const SiteDetail& detail, bool bringIntoView) {
    if (row >= FRows)
        return;
    QJsonObject shown;
    Mesh::THalfSquareEdges edges;
    // A code that does not parse leaves out the outline and its label, but the values are still
    // shown.
    if (Mesh::HalfSquareEdges(detail.Code.toStdString(), edges)) {
        QJsonArray outline;
        for (const Mesh::TPoint& corner : Mesh::HalfSquareCorners(edges))
            outline.push_back(
                QJsonArray{static_cast<double>(corner.Lat), static_cast<double>(corner.Lon)});
        shown.insert(QStringLiteral("code"), detail.Code);
        shown.insert(QStringLiteral("outline"), outline);
    }
    if (!detail.Cell.Ring.empty()) {
        QJsonArray ring;
        for (const Hazard::TGeoPoint& point : detail.Cell.Ring)
            ring.push_back(QJsonArray{point.Lat, point.Lon});
        shown.insert(QStringLiteral("cell"), ring);
        shown.insert(QStringLiteral("cellCode"), QString::fromStdString(detail.Cell.Code));
    }
    QJsonArray values;
    for (const auto& [name, text] : detail.Values)
        values.push_back(
            QJsonArray{Hazard::WithoutBidiControls(name), Hazard::WithoutBidiControls(text)});
    shown.insert(QStringLiteral("values"), values);
    // The JSON goes in with the last arg call because each call fills the lowest marker left: a
    // "%2" inside a site's text would otherwise be taken for a place to fill.
    const QString script =
        QStringLiteral("TolveraList.select(%1, %2, %3);")
            .arg(row)
            .arg(bringIntoView ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)));
    if (FReady)
        Run(script);
    else
        FPending += script;
}

} // namespace ListWindow
