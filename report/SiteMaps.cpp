/*
 * Turns site records into map figures for the site pages and the summary. MakeReportMaps works in
 * three passes whose order matters: it settles each figure's view, has the tile store fetch the
 * tiles those views need, then composes the images on several workers. A figure that already
 * carries a note by the second pass has no position to show and is left out of the drawing.
 * Afterwards the note says which tiles a map lacks. The position comes from the batch's output
 * fields, and the credit and tile template from the settings.
 */
#include "report/SiteMaps.h"

#include "browser/PageSettings.h"
#include "mesh/HalfSquareGrid.h"
#include "mesh/TokyoToWgs.h"
#include "report/MapImage.h"
#include "rtl/SideBySide.h"

#include <QUrl>
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace Report {

namespace {

constexpr double SiteMapDpi = 240;
// The overview is a larger image: coarser, so that its page stays small.
constexpr double SummaryMapDpi = 150;
// The summary map is no closer than a town's streets, even for sites side by side.
constexpr int SummaryDeepestZoom = 16;
// Maps composed at once (the machine shares its cores with the engine that prints).
constexpr int ComposeWorkers = 4;

// Denominator goes to ViewAtScale, Title becomes the figure's heading.
struct TScale {
    double Denominator;
    const char* Title;
};
// Each entry gives one figure on every site page, in this order.
constexpr TScale SiteScales[] = {{25000, "縮尺 約1:25,000"}, {2500, "縮尺 約1:2,500"}};

// Empty or non-numeric text gives nullopt, so a field the batch left blank is never taken for 0
// degrees.
std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A code that HalfSquareEdges rejects gives an empty ring: the outline keeps its label but has no
// corners.
std::vector<TLatLon> HalfSquareRing(const QString& code) {
    Mesh::THalfSquareEdges edges;
    if (!Mesh::HalfSquareEdges(code.toStdString(), edges))
        return {};
    std::vector<TLatLon> ring;
    for (const Mesh::TPoint& corner : Mesh::HalfSquareCorners(edges))
        ring.push_back({static_cast<double>(corner.Lat), static_cast<double>(corner.Lon)});
    return ring;
}

// Returns two outlines whatever is known of the site, so that a missing cell is still explained by
// its label.
std::vector<TMapOutline> Outlines(const TSiteRecord& site, bool offline) {
    const QString half = site.Value("mesh_code");
    TMapOutline halfSquare{QString::fromLatin1(HalfSquareColour),
                           QStringLiteral("2分の1地域メッシュ（500 m）%1").arg(half),
                           HalfSquareRing(half)};
    TMapOutline cell{QString::fromLatin1(CellColour),
                     QStringLiteral("J-SHIS 250 m メッシュ %1").arg(site.CellCode), site.CellRing};
    if (site.CellCode.isEmpty())
        cell.Label = QStringLiteral("J-SHIS 250 m メッシュ（コードなし）");
    // Tested after the code, so an absent ring has the last word: a site with neither code nor
    // ring is labelled as not obtained, not as lacking a code.
    if (site.CellRing.empty())
        cell.Label = offline ? QStringLiteral("J-SHIS 250 m メッシュ：未取得（オフライン）")
                             : QStringLiteral("J-SHIS 250 m メッシュ：サービスの応答になし");
    return {halfSquare, cell};
}

// What the map box says about the tiles it lacks; empty when it lacks none.
QString LackingNote(const TComposedMap& composed, const TTileStore& store, bool offline) {
    // Nothing lacking and nothing drawn means that the tiles of this view are all known to be
    // empty, which is no failure.
    if (composed.Lacking == 0)
        return composed.Drawn == 0 ? QStringLiteral("この範囲の地図タイルはありません") : QString();
    // Offline the cache is to blame, so the note gives a count and no server reason.
    const QString count = QString::number(composed.Lacking);
    if (offline)
        return composed.Drawn == 0
                   ? QStringLiteral("オフラインで作成。キャッシュに地図タイルがありません（%1 枚）")
                         .arg(count)
                   : QStringLiteral("キャッシュにない地図タイル %1 枚を欠きます（オフライン）")
                         .arg(count);
    // The reason the run stopped asking covers every tile it did not get.
    const QString reason = store.StopReason().isEmpty() ? composed.Reason : store.StopReason();
    // With 3 tiles lacking and 9 drawn the note gives the count and the reason; with none drawn,
    // the reason alone.
    return composed.Drawn == 0
               ? QStringLiteral("地図タイルを取得できません：%1").arg(reason)
               : QStringLiteral("地図タイル %1 枚を取得できません：%2").arg(count, reason);
}

} // namespace

// The placeholders become 0 before parsing because braces do not belong in a URL. The replacing is
// done on a copy, since QString::replace changes its object. authority() keeps a port, so a host
// on port 8080 is credited with it.
QString TileAttribution(const QString& tileUrl) {
    const QString host = QUrl(QString(tileUrl)
                                  .replace(QLatin1String("{z}"), QLatin1String("0"))
                                  .replace(QLatin1String("{x}"), QLatin1String("0"))
                                  .replace(QLatin1String("{y}"), QLatin1String("0")))
                             .authority();
    if (host == QLatin1String("cyberjapandata.gsi.go.jp"))
        return QStringLiteral("出典：地理院タイル");
    return QStringLiteral("地図タイル：%1").arg(host);
}

TMapSource MapSourceFromSettings() {
    const TolveraUnit::TPageSettings settings = TolveraUnit::ReadPageSettings();
    // Only the problems that name the tile setting matter to the maps; those of other page
    // settings are dropped.
    QStringList problems;
    for (const QString& problem : settings.Problems)
        if (problem.contains(QLatin1String("map/tileUrl")))
            problems << problem;
    return {settings.TileUrl, TileAttribution(settings.TileUrl), problems};
}

// A latitude without its longitude does not count: both must parse, or the Tokyo Datum pair is
// tried, and that too must be complete.
std::optional<TLatLon> SitePosition(const TSiteRecord& site) {
    const auto lat = Number(site.Value("lat_used")), lon = Number(site.Value("lon_used"));
    if (lat && lon)
        return TLatLon{*lat, *lon};
    const auto tokyoLat = Number(site.Value("tokyo_lat")),
               tokyoLon = Number(site.Value("tokyo_lon"));
    if (!tokyoLat || !tokyoLon)
        return std::nullopt;
    // TokyoToWgs returns long double; the figures work in double, hence the narrowing below.
    long double wgsLat = 0, wgsLon = 0;
    Mesh::TokyoToWgs(*tokyoLat, *tokyoLon, wgsLat, wgsLon);
    return TLatLon{static_cast<double>(wgsLat), static_cast<double>(wgsLon)};
}

// Fills the sites' Maps in place and returns the summary figure with the count of incomplete maps.
// Blocks while tiles are fetched and composed. With summaryMap false the summary still collects
// its title and markers, but gets no view and no image.
TReportMaps MakeReportMaps(std::vector<TSiteRecord>& sites, const TMapSource& source,
                           TTileStore& store, bool offline, bool summaryMap, bool sitePages) {
    // First every figure's view, so that their tiles are fetched together.
    std::vector<TMapFigure*> drawn;
    std::vector<TLatLon> positions;
    TReportMaps maps;
    TMapFigure& summary = maps.Summary;
    summary.Title = QStringLiteral("地点の位置（番号は表の番号）");
    summary.Attribution = source.Attribution;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        TSiteRecord& site = sites[i];
        const std::optional<TLatLon> position = SitePosition(site);
        if (position) {
            positions.push_back(*position);
            // The number is the record's place in the list, not a count of markers: if the second
            // of three sites has no position, the markers read 1 and 3, as in the table.
            summary.Markers.push_back({*position, QString::number(i + 1)});
        }
        if (!sitePages)
            continue;
        // Maps left from an earlier call would otherwise stay in front of the new ones.
        site.Maps.clear();
        for (const TScale& scale : SiteScales) {
            TMapFigure figure;
            figure.Title = QString::fromUtf8(scale.Title);
            figure.Attribution = source.Attribution;
            if (position) {
                figure.View = ViewAtScale(*position, scale.Denominator, SiteMapWidth, SiteMapHeight,
                                          SiteMapDpi);
                figure.Outlines = Outlines(site, offline);
                figure.Markers = {{*position, QString()}};
            } else {
                // The size is set even without a position, so that the box keeps its place on the
                // page. The note keeps the figure out of the list to be drawn.
                figure.View.WidthMm = SiteMapWidth;
                figure.View.HeightMm = SiteMapHeight;
                figure.Note = QStringLiteral("位置がありません");
            }
            site.Maps.push_back(std::move(figure));
        }
    }
    if (summaryMap && positions.empty()) {
        summary.View.WidthMm = SummaryMapWidth;
        summary.View.HeightMm = SummaryMapHeight;
        summary.Note = QStringLiteral("位置のある地点がありません");
    } else if (summaryMap) {
        summary.View = ViewAround(positions, SummaryMapWidth, SummaryMapHeight, 6, SummaryMapDpi,
                                  SummaryDeepestZoom);
        drawn.push_back(&summary);
    }
    // The pointers are taken only now, when every Maps vector is complete: a later push_back could
    // move the figures and leave the pointers dangling. Nothing may be added to sites or their
    // Maps until the workers have ended.
    for (TSiteRecord& site : sites)
        for (TMapFigure& figure : site.Maps)
            if (figure.Note.isEmpty())
                drawn.push_back(&figure);

    // Neighbouring sites share tiles, and the set keeps each address once, while the vector keeps
    // the order in which the figures need them.
    std::vector<std::string> wanted;
    std::set<std::string> seen;
    for (const TMapFigure* figure : drawn)
        for (const TTileKey& key : figure->View.Tiles())
            if (const std::string url = TileAddress(source.TileUrl, key); seen.insert(url).second)
                wanted.push_back(url);
    store.Fetch(wanted);

    // Each figure on its own (images only, no fonts: any thread), a few at a time.
    std::atomic<std::size_t> next{0}, incomplete{0};
    // The shared counter hands each index to one worker, so a figure is written by a single thread
    // and needs no lock.
    auto compose = [&] {
        for (std::size_t i = next++; i < drawn.size(); i = next++) {
            TMapFigure& figure = *drawn[i];
            const TComposedMap composed = ComposeMap(figure.View, store, source.TileUrl);
            figure.Note = LackingNote(composed, store, offline);
            // A map that lacks tiles and drew none gets only its note. One whose tiles are all
            // empty keeps its blank image, since nothing is missing from it.
            if (composed.Drawn > 0 || composed.Lacking == 0)
                figure.Image = composed.Jpeg;
            incomplete += composed.Lacking > 0;
        }
    };
    // hardware_concurrency may return 0, which becomes one worker; 16 cores give four. The workers
    // use this function's locals by reference, so the call must not return before they end.
    SideBySide::RunWorkers(
        std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(ComposeWorkers)),
        compose);
    maps.Incomplete = incomplete;
    return maps;
}

} // namespace Report
