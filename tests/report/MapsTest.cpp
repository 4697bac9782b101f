// The report's maps without an engine: where the paper lies on the tile grid (its scale checked
// by ground distances, not by the projection's own formula), the figure's SVG read back as
// XML, and the tile store against a tile server on the fake service (what it asks, how often,
// how many at once, and when it stops asking).
#include "report/MapFigure.h"
#include "report/MapImage.h"
#include "report/MapView.h"
#include "report/TileStore.h"
#include "tests/support/FakeTiles.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace Report;
using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TestSupport::RecordedRequest;

namespace {

constexpr double MetresPerDegree = 6378137.0 * std::numbers::pi / 180.0;

// A point `east` and `north` metres from `from`, on the tile grid's sphere.
TLatLon Offset(const TLatLon& from, double east, double north) {
    return {from.Lat + north / MetresPerDegree,
            from.Lon + east / (MetresPerDegree * std::cos(from.Lat * std::numbers::pi / 180))};
}

// At 1:25,000 a kilometre is 40 mm of paper and at 1:2,500 100 m are; the centre is the
// paper's middle; the tiles are as fine as the print wants (or the deepest there are), never
// upsampled; the tiles listed cover the paper.
TEST(MapView, APaperAtAScaleHasThatScaleAndItsTilesCoverIt) {
    const struct {
        TLatLon Centre;
        double Scale, Metres, Dpi;
        int Zoom;
    } cases[] = {
        {{35.6, 139.7}, 25000, 1000, 240, 16}, {{35.6, 139.7}, 2500, 100, 240, 18},
        {{26.2, 127.7}, 25000, 1000, 240, 16}, {{45.4, 141.7}, 25000, 1000, 240, 16},
        {{35.6, 139.7}, 25000, 1000, 100, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Centre.Lat);
        const TMapView view = ViewAtScale(c.Centre, c.Scale, 89, 56, c.Dpi);
        EXPECT_EQ(view.Zoom, c.Zoom);
        const QPointF middle = view.ToPaper(c.Centre);
        EXPECT_NEAR(middle.x(), 44.5, 1e-9);
        EXPECT_NEAR(middle.y(), 28, 1e-9);
        const double mm = c.Metres / (c.Scale / 1000);
        const QPointF east = view.ToPaper(Offset(c.Centre, c.Metres, 0));
        const QPointF north = view.ToPaper(Offset(c.Centre, 0, c.Metres));
        EXPECT_NEAR(east.x() - middle.x(), mm, mm * 0.002);
        EXPECT_NEAR(middle.y() - north.y(), mm, mm * 0.002);
        EXPECT_NEAR(view.MetresPerMm, c.Scale / 1000, 1e-9);
        EXPECT_LE(view.ImageWidth, std::ceil(89 * c.Dpi / 25.4));
        EXPECT_LE(view.ImageWidth, std::ceil(view.WidthPx));
        EXPECT_GE(view.ImageWidth, std::min(std::ceil(89 * c.Dpi / 25.4), std::ceil(view.WidthPx)));
        // Every corner of the paper lies in a tile of the list, and the list is no wider.
        const std::vector<TTileKey> tiles = view.Tiles();
        for (const QPointF corner : {view.TopLeft, view.TopLeft + QPointF(view.WidthPx, 0),
                                     view.TopLeft + QPointF(0, view.HeightPx),
                                     view.TopLeft + QPointF(view.WidthPx, view.HeightPx)}) {
            const TTileKey key{view.Zoom, static_cast<int>(corner.x() / TilePixels),
                               static_cast<int>(corner.y() / TilePixels)};
            EXPECT_NE(std::find(tiles.begin(), tiles.end(), key), tiles.end());
        }
        const int across = static_cast<int>(std::ceil(view.WidthPx / TilePixels)) + 1;
        const int down = static_cast<int>(std::ceil(view.HeightPx / TilePixels)) + 1;
        EXPECT_LE(tiles.size(), static_cast<std::size_t>(across * down));
    }
}

// The map of all sites shows each with the margin to spare, as close as it can up to the
// deepest zoom asked; one site alone is at that zoom.
TEST(MapView, AMapOfSitesShowsEachWithItsMargin) {
    const std::vector<std::vector<TLatLon>> lists = {
        {{35.6, 139.7}, {34.7, 135.5}, {33.6, 130.4}},
        {{35.6, 139.7}, {35.61, 139.71}},
        {{35.6, 139.7}},
        {{43.06, 141.35}, {26.21, 127.68}},
    };
    for (const auto& sites : lists) {
        SCOPED_TRACE(sites.size());
        const TMapView view = ViewAround(sites, 182, 96, 6, 200, 16);
        for (const TLatLon& site : sites) {
            const QPointF at = view.ToPaper(site);
            EXPECT_GE(at.x(), 6 - 1e-9);
            EXPECT_LE(at.x(), 182 - 6 + 1e-9);
            EXPECT_GE(at.y(), 6 - 1e-9);
            EXPECT_LE(at.y(), 96 - 6 + 1e-9);
        }
        EXPECT_LE(view.Zoom, 16);
        if (view.Zoom < 16) {
            // One zoom closer would not show them all.
            const TMapView closer = ViewAround(sites, 182 / 2.0, 96 / 2.0, 3, 200, 16);
            EXPECT_LE(closer.Zoom, view.Zoom);
        }
    }
    EXPECT_EQ(ViewAround({{35.6, 139.7}}, 182, 96, 6, 200, 16).Zoom, 16);
}

TEST(MapFigure, TheScaleBarIsARoundLengthWithinItsRoom) {
    const struct {
        double MetresPerMm, Room, Metres;
    } cases[] = {{25, 22, 500}, {2.5, 22, 50}, {25, 40, 1000}, {2.5, 8, 20}, {3000, 45, 100000}};
    for (const auto& c : cases)
        EXPECT_EQ(ScaleBarMetres(c.MetresPerMm, c.Room), c.Metres)
            << c.MetresPerMm << " " << c.Room;
}

// The figure's SVG: each outline's points where the view puts its ring, the marker at the
// position, every text as text (markup and bidi controls from a label shown as text, dropped);
// a figure without an image is the box that says why.
TEST(MapFigure, TheOverlayPutsEachShapeWhereTheViewDoesAndKeepsTextAsText) {
    TMapFigure figure;
    figure.Title = QStringLiteral("縮尺 約1:25,000");
    figure.View = ViewAtScale({35.6, 139.7}, 25000, 89, 56, 240);
    figure.Image = QByteArray("jpeg");
    figure.Attribution = QStringLiteral("地図タイル：<b>host</b>");
    const std::vector<TLatLon> ring = {{35.598, 139.698}, {35.598, 139.703}, {35.602, 139.703}};
    figure.Outlines = {
        {QString::fromLatin1(HalfSquareColour), QStringLiteral("<i>533935163</i>\u202E"), ring}};
    figure.Markers = {{{35.6, 139.7}, QString()}};
    const QString html = MapFigureHtml(figure);
    const qsizetype from = html.indexOf(QStringLiteral("<svg"));
    const qsizetype to = html.indexOf(QStringLiteral("</svg>")) + 6;
    ASSERT_GT(from, 0);
    QXmlStreamReader svg(html.mid(from, to - from));
    QStringList texts;
    int polygons = 0, markers = 0;
    while (!svg.atEnd()) {
        svg.readNext();
        if (svg.isStartElement() && svg.name() == QStringLiteral("polygon")) {
            ++polygons;
            const QStringList points =
                svg.attributes().value(QStringLiteral("points")).toString().split(' ');
            ASSERT_EQ(points.size(), 3);
            for (int i = 0; i < 3; ++i) {
                const QPointF expected = figure.View.ToPaper(ring[i]);
                EXPECT_NEAR(points[i].section(',', 0, 0).toDouble(), expected.x(), 0.006);
                EXPECT_NEAR(points[i].section(',', 1, 1).toDouble(), expected.y(), 0.006);
            }
            EXPECT_EQ(svg.attributes().value(QStringLiteral("stroke")).toString(),
                      QString::fromLatin1(HalfSquareColour));
        } else if (svg.isStartElement() && svg.name() == QStringLiteral("circle")) {
            ++markers;
            EXPECT_NEAR(svg.attributes().value(QStringLiteral("cx")).toDouble(), 44.5, 0.006);
            EXPECT_NEAR(svg.attributes().value(QStringLiteral("cy")).toDouble(), 28, 0.006);
        } else if (svg.isStartElement() && svg.name() == QStringLiteral("text")) {
            texts << svg.readElementText();
        }
    }
    ASSERT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_EQ(polygons, 1);
    EXPECT_EQ(markers, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("<i>533935163</i>")))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("地図タイル：<b>host</b>")));
    EXPECT_TRUE(texts.contains(QStringLiteral("500 m")));
    EXPECT_FALSE(html.contains(QChar(0x202E)));

    figure.Image.clear();
    figure.Note = QStringLiteral("タイルサーバーが<応答>しません");
    const QString none = MapFigureHtml(figure);
    EXPECT_TRUE(none.contains(QStringLiteral("地図なし：タイルサーバーが&lt;応答&gt;しません")));
    EXPECT_FALSE(none.contains(QStringLiteral("<svg")));
    EXPECT_FALSE(none.contains(QStringLiteral("<img")));
}

class TileStoreTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        server.SetHandler(TestSupport::PatternTiles());
    }
    TTileSettings Settings(bool offline = false) const {
        TTileSettings settings;
        settings.CacheFolder = cache.filePath(QStringLiteral("tiles"));
        settings.Offline = offline;
        return settings;
    }
    std::vector<std::string> Urls(int count, int zoom = 16) const {
        std::vector<std::string> urls;
        for (int i = 0; i < count; ++i)
            urls.push_back(
                TileAddress(TestSupport::TileTemplate(server), {zoom, 58000 + i, 25000}));
        return urls;
    }
    QTemporaryDir cache;
    FakeHazardService server;
};

// Each tile the cache lacks is asked once, a few at a time over kept connections; a second store
// on the same folder (the next run) asks nothing and gives the same images; offline asks
// nothing either and has the cached tiles. The composed map holds the tiles' pixels.
TEST_F(TileStoreTest, TilesAreAskedOnceAndKeptBetweenRuns) {
    const std::vector<std::string> urls = Urls(24);
    {
        TTileStore store(Settings());
        store.Fetch(urls);
        store.Fetch(urls);
        EXPECT_EQ(server.RequestCount(), urls.size());
        EXPECT_EQ(store.Requests(), urls.size());
        EXPECT_LE(server.ConnectionCount(), Settings().Parallel);
        for (const RecordedRequest& request : server.Requests()) {
            EXPECT_EQ(request.Header("User-Agent").value_or(""), "Tolvera");
            EXPECT_EQ(request.Header("Cookie"), std::nullopt);
        }
        EXPECT_TRUE(store.StopReason().isEmpty());
    }
    server.ClearRequests();
    for (const bool offline : {false, true}) {
        TTileStore again(Settings(offline));
        again.Fetch(urls);
        for (std::size_t i = 0; i < urls.size(); ++i) {
            const TTile tile = again.Tile(urls[i]);
            ASSERT_EQ(tile.State, TileState::Image) << i;
            EXPECT_EQ(tile.Bytes, TestSupport::PatternTile(16, 58000 + static_cast<int>(i), 25000));
        }
    }
    EXPECT_EQ(server.RequestCount(), 0u);

    // A view over those tiles: its image shows the pattern's two colours, nothing hatched.
    TMapView view;
    view.Zoom = 16;
    view.TopLeft = QPointF(58000 * 256.0, 25000 * 256.0);
    view.WidthPx = 512;
    view.HeightPx = 200;
    view.WidthMm = 50;
    view.HeightMm = 20;
    view.ImageWidth = 512;
    view.ImageHeight = 200;
    TTileStore store(Settings(true));
    const TComposedMap composed = ComposeMap(view, store, TestSupport::TileTemplate(server));
    EXPECT_EQ(composed.Drawn, 2);
    EXPECT_EQ(composed.Lacking, 0);
    QImage image;
    ASSERT_TRUE(image.loadFromData(composed.Jpeg, "JPEG"));
    ASSERT_EQ(image.size(), QSize(512, 200));
    for (const QPoint at : {QPoint(100, 100), QPoint(356, 100)}) {
        // The pattern's colour of the tile: (x + y) even, or odd.
        const QColor expected = (at.x() < 256) ? QColor(236, 232, 210) : QColor(214, 230, 236);
        const QColor got = image.pixelColor(at);
        EXPECT_NEAR(got.red(), expected.red(), 8) << at.x();
        EXPECT_NEAR(got.blue(), expected.blue(), 8) << at.x();
    }

    // Offline, a view that reaches past the cached tiles: those are hatched grey and counted,
    // with why; the cached one is drawn.
    view.TopLeft = QPointF((58000 + 23) * 256.0, 25000 * 256.0);
    const TComposedMap part = ComposeMap(view, store, TestSupport::TileTemplate(server));
    EXPECT_EQ(part.Drawn, 1);
    EXPECT_EQ(part.Lacking, 1);
    EXPECT_EQ(part.Reason, QStringLiteral("オフライン"));
    ASSERT_TRUE(image.loadFromData(part.Jpeg, "JPEG"));
    const QColor cached = image.pixelColor(100, 100), lacking = image.pixelColor(300, 100);
    EXPECT_GT(cached.blue(), 200);
    EXPECT_NEAR(lacking.red(), lacking.blue(), 12);
    EXPECT_LT(lacking.red(), 225);
    EXPECT_EQ(server.RequestCount(), 0u);
}

// A server that fails or refuses is asked a few times and then no more in the run: each tile
// not had says why; a tile the server does not have (404) is an empty tile, kept; offline with
// nothing cached nothing is asked, and every tile is missing.
TEST_F(TileStoreTest, AFailingServerIsAskedAFewTimesThenNoMore) {
    const struct {
        const char* Name;
        FakeReply Reply;
        bool Offline;
        std::size_t MostRequests;
        TileState State;
        const char* Reason; // in every tile's reason or the run's
    } cases[] = {
        {"503", FakeReply::Status(503, "Service Unavailable"), false, 3 + 3, TileState::Failed,
         "HTTP 503 Service Unavailable"},
        {"429", FakeReply::Status(429, "Too Many Requests"), false, 1 + 3, TileState::Failed,
         "HTTP 429 Too Many Requests"},
        {"no image", FakeReply::Ok("<html></html>"), false, 3 + 3, TileState::Failed,
         "画像ではありません"},
        {"404", FakeReply::Status(404, "Not Found"), false, 24, TileState::Empty, ""},
        {"offline", FakeReply::Status(500, "never asked"), true, 0, TileState::Missing,
         "オフライン"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(QDir(cache.filePath(QStringLiteral("tiles"))).removeRecursively());
        server.ClearRequests();
        server.SetHandler([reply = c.Reply](const RecordedRequest&) { return reply; });
        const std::vector<std::string> urls = Urls(24);
        TTileStore store(Settings(c.Offline));
        store.Fetch(urls);
        EXPECT_LE(server.RequestCount(), c.MostRequests);
        EXPECT_EQ(store.Requests(), server.RequestCount());
        const QString why = QString::fromUtf8(c.Reason);
        if (c.State == TileState::Failed) {
            EXPECT_TRUE(store.StopReason().contains(why)) << store.StopReason().toStdString();
        }
        for (const std::string& url : urls) {
            const TTile tile = store.Tile(url);
            const bool asked = tile.State == c.State;
            // Tiles not asked once the run stopped are missing, with the run's reason.
            EXPECT_TRUE(asked || tile.State == TileState::Missing) << url;
            if (c.State != TileState::Empty) {
                EXPECT_TRUE(tile.Reason.contains(why) || tile.Reason == store.StopReason())
                    << tile.Reason.toStdString();
            }
        }
        if (c.State == TileState::Empty) {
            // Kept: the next run asks nothing for them either.
            server.ClearRequests();
            TTileStore(Settings()).Fetch(urls);
            EXPECT_EQ(server.RequestCount(), 0u);
        }
    }
}

} // namespace
