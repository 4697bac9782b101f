// The list window's map in a real browser engine: every site with a position a circle coloured
// by its factor, a row selected in the table rings its site, a click on a site selects its row,
// the selected site's half square is outlined and its values listed as text beside, and the map's
// picture is written as a PNG; the service's 250 m cell of the selected site is outlined as the
// service gave it, also when the list is opened again. Leaves screenshots of the window with its
// map.

#include "listwindow/FetchRun.h"
#include "listwindow/KeptCells.h"
#include "listwindow/ListText.h"
#include "listwindow/ListWindow.h"
#include "mesh/HalfSquareGrid.h"
#include "tests/listwindow/ListFiles.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/GeoJsonReplies.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The value of a script in the map's page, once it has run.
QVariant Evaluate(ListWindow::MapView& map, const QString& script) {
    return ListFiles::Evaluate(*map.page(), script);
}

// Opens the list (`bytes`, written to a file in `dir`) in the window with its map, and waits until
// the map has its `sites` sites and has drawn them (their clusters' index is built apart).
void OpenWithMap(ListWindow::Window& window, QTemporaryDir& dir, const QByteArray& bytes,
                 int sites) {
    const QString path = dir.filePath(QStringLiteral("sites.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString error;
    ASSERT_TRUE(window.Load(path, error)) << error.toStdString();
    window.resize(1100, 700);
    window.show();
    ListWindow::MapView& map = *window.Map();
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.Ready(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Evaluate(map, QStringLiteral("TolveraList.markerCount()")).toInt() == sites; },
        20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Evaluate(map, QStringLiteral("TolveraList.ready()")).toBool(); }, 20000));
}

TEST(ListMap, ShowsColouredSitesAndFollowsTheSelectionBothWays) {
    QTemporaryDir dir;
    ListWindow::Window window(nullptr, true);
    // Three rows have a position (the one outside Japan too); the fourth has none.
    ASSERT_NO_FATAL_FAILURE(OpenWithMap(window, dir, ListFiles::Cp932(ListFiles::ListText), 3));
    ListWindow::MapView& map = *window.Map();
    QString error;
    // Tokyo station by the table's 1.5432, Osaka without a value.
    EXPECT_EQ(Evaluate(map, QStringLiteral("TolveraList.markerColour(0)")).toString(),
              QStringLiteral("#ffffbf"));
    EXPECT_EQ(Evaluate(map, QStringLiteral("TolveraList.markerColour(1)")).toString(),
              QStringLiteral("#9e9e9e"));
    EXPECT_TRUE(Evaluate(map, QStringLiteral("TolveraList.markerColour(3)")).isNull());

    // Row → site.
    QTableView& table = *window.Table();
    table.selectionModel()->setCurrentIndex(window.Filter()->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Evaluate(map, QStringLiteral("TolveraList.selected()")).toInt() == 1; },
        10000));

    // Site → row: a click of the mouse on Tokyo station's circle.
    ASSERT_TRUE(Evaluate(map, QStringLiteral("TolveraList.select(0); true")).toBool());
    QTest::qWait(500); // the map's move to the site ends
    const QVariantList point = Evaluate(map, QStringLiteral("TolveraList.markerPoint(0)")).toList();
    ASSERT_EQ(point.size(), 2);
    QWidget* surface = map.focusProxy() ? map.focusProxy() : &map;
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier,
                      QPoint(point[0].toInt(), point[1].toInt()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex current = table.selectionModel()->currentIndex();
            return current.isValid() && window.Filter()->mapToSource(current).row() == 0;
        },
        10000));

    const QString shots = QStringLiteral(TOLVERA_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    EXPECT_TRUE(window.grab().save(shots + QStringLiteral("/list-map.png")));
    const QString png = dir.filePath(QStringLiteral("map.png"));
    ASSERT_TRUE(window.ExportTo(png, ListWindow::Window::ExportKind::Png, error))
        << error.toStdString();
    const QImage picture(png);
    EXPECT_EQ(picture.size(), map.size() * map.devicePixelRatio());
}

// The service's 2020 factor, once answered, colours its site by its class, a class's lower bound
// within it; the sites keep their places when only their colours change.
TEST(ListMap, ColoursEachAnsweredFactorByItsClassFromItsLowerBoundOn) {
    QTemporaryDir dir;
    ListWindow::Window window(nullptr, true);
    ASSERT_NO_FATAL_FAILURE(OpenWithMap(window, dir, ListFiles::Cp932(ListFiles::ListText), 3));
    ListWindow::MapView& map = *window.Map();
    ListWindow::ListDocument& document = *window.Document();
    const std::optional<std::size_t> arv = document.ServiceColumn("jshis_v4");
    ASSERT_TRUE(arv.has_value());
    const QVariantList before =
        Evaluate(map, QStringLiteral("TolveraList.markerPoint(0)")).toList();
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"0.9999", "#2c7bb6"}, {"1.0", "#abd9e9"}, {"1.3999", "#abd9e9"}, {"1.4", "#ffffbf"},
        {"1.8", "#fdae61"},    {"2.2", "#d7191c"}, {"3.45", "#d7191c"},
    };
    for (const auto& [factor, colour] : cases) {
        SCOPED_TRACE(factor);
        ListWindow::RowResult answer;
        answer.Values.resize(document.ServiceColumns().size());
        answer.Values[*arv] = factor;
        document.SetResult(0, answer);
        window.RefreshMapColours();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return Evaluate(map, QStringLiteral("TolveraList.markerColour(0)")).toString() ==
                       QLatin1String(colour);
            },
            10000))
            << Evaluate(map, QStringLiteral("TolveraList.markerColour(0)"))
                   .toString()
                   .toStdString();
    }
    EXPECT_EQ(Evaluate(map, QStringLiteral("TolveraList.markerPoint(0)")).toList(), before);
}

// A click of the mouse on the map at a point of its page.
void ClickAt(ListWindow::MapView& map, const QVariantList& point) {
    ASSERT_EQ(point.size(), 2);
    QWidget* surface = map.focusProxy() ? map.focusProxy() : &map;
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier,
                      QPoint(point[0].toInt(), point[1].toInt()));
}

TEST(ListMap, ClustersOverlappingSitesAndStillSelectsASiteOnItsOwn) {
    // 3,000 sites within a few metres of Tokyo station, and one in Sapporo.
    constexpr int Near = 3000;
    QByteArray list = "name,lat,lon\n";
    for (int k = 0; k < Near; ++k)
        list += "t" + QByteArray::number(k) + "," + QByteArray::number(35.6812 + k * 1e-7, 'f', 7) +
                ",139.7671\n";
    list += "sapporo,43.0686,141.3508\n";
    QTemporaryDir dir;
    ListWindow::Window window(nullptr, true);
    ASSERT_NO_FATAL_FAILURE(OpenWithMap(window, dir, list, Near + 1));
    ListWindow::MapView& map = *window.Map();
    const auto drawn = [&] {
        return Evaluate(map, QStringLiteral("TolveraList.drawn()")).toList();
    };
    // Japan in view: the crowd is a cluster or a few, never thousands of circles.
    QVariantList now = drawn();
    ASSERT_EQ(now.size(), 2);
    EXPECT_GE(now[0].toInt(), 1);
    EXPECT_LE(now[0].toInt() + now[1].toInt(), 10);
    const QString shots = QStringLiteral(TOLVERA_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    EXPECT_TRUE(window.grab().save(shots + QStringLiteral("/list-map-clusters.png")));

    // A click on a cluster zooms in to its sites.
    const double zoom = Evaluate(map, QStringLiteral("TolveraList.zoom()")).toDouble();
    ASSERT_NO_FATAL_FAILURE(
        ClickAt(map, Evaluate(map, QStringLiteral("TolveraList.clusterPoint()")).toList()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Evaluate(map, QStringLiteral("TolveraList.zoom()")).toDouble() > zoom; },
        10000));

    // Sapporo, on its own, is a site: a click selects its row.
    ASSERT_TRUE(Evaluate(map, QStringLiteral("TolveraList.select(%1); true").arg(Near)).toBool());
    QTest::qWait(500); // the map's move to the site ends
    ASSERT_NO_FATAL_FAILURE(ClickAt(
        map, Evaluate(map, QStringLiteral("TolveraList.markerPoint(%1)").arg(Near)).toList()));
    QTableView& table = *window.Table();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex current = table.selectionModel()->currentIndex();
            return current.isValid() && window.Filter()->mapToSource(current).row() == Near;
        },
        10000));
}

// Where the page can start no worker, it builds the clusters' index itself and draws the same.
TEST(ListMap, DrawsTheSitesAlsoWhereNoWorkerStarts) {
    QTemporaryDir dir;
    ListWindow::Window window(nullptr, true);
    QWebEngineScript noWorker;
    noWorker.setInjectionPoint(QWebEngineScript::DocumentCreation);
    noWorker.setWorldId(QWebEngineScript::MainWorld);
    noWorker.setSourceCode(QStringLiteral("window.Worker = undefined;"));
    window.Map()->page()->scripts().insert(noWorker);
    ASSERT_NO_FATAL_FAILURE(OpenWithMap(window, dir, ListFiles::Cp932(ListFiles::ListText), 3));
    ListWindow::MapView& map = *window.Map();
    EXPECT_EQ(Evaluate(map, QStringLiteral("typeof Worker")).toString(),
              QStringLiteral("undefined"));
    const QVariantList drawn = Evaluate(map, QStringLiteral("TolveraList.drawn()")).toList();
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_GE(drawn[0].toInt() + drawn[1].toInt(), 1);
    ASSERT_TRUE(Evaluate(map, QStringLiteral("TolveraList.select(0); true")).toBool());
    QTest::qWait(500); // the map's move to the site ends
    ASSERT_NO_FATAL_FAILURE(
        ClickAt(map, Evaluate(map, QStringLiteral("TolveraList.markerPoint(0)")).toList()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex current = window.Table()->selectionModel()->currentIndex();
            return current.isValid() && window.Filter()->mapToSource(current).row() == 0;
        },
        10000));
}

// Selects the table's row `row` (of the list, whatever the table's order).
void SelectRow(ListWindow::Window& window, int row) {
    window.Table()->selectionModel()->setCurrentIndex(
        window.Filter()->mapFromSource(window.Model()->index(row, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The text of the list's added cell `column` (0: the code) of `row`, as the table shows it.
QString AddedCell(ListWindow::Window& window, int row, int column) {
    ListWindow::ListModel& model = *window.Model();
    return model.index(row, model.FirstAddedColumn() + column).data().toString();
}

TEST(ListMap, OutlinesTheSelectedSitesHalfSquareAndListsItsValuesAsText) {
    QTemporaryDir dir;
    ListWindow::Window window(nullptr, true);
    ASSERT_NO_FATAL_FAILURE(OpenWithMap(window, dir, ListFiles::Cp932(ListFiles::ListText), 3));
    ListWindow::MapView& map = *window.Map();

    // The service's answer for Tokyo station: a landform name with markup, and a value with a
    // control of bidirectional text that would make it read backwards.
    const QString landform =
        QStringLiteral("<b>埋立地</b><img src=x onerror=\"document.title='x'\">");
    ListWindow::ListDocument& document = *window.Document();
    ListWindow::RowResult answer;
    answer.Values.resize(document.ServiceColumns().size());
    const auto set = [&](const char* column, const QString& text) {
        const std::optional<std::size_t> k = document.ServiceColumn(column);
        ASSERT_TRUE(k.has_value()) << column;
        answer.Values[*k] = text.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(set("jshis_v1", QStringLiteral("1.61")));
    ASSERT_NO_FATAL_FAILURE(set("jshis_v2", QStringLiteral("1.72")));
    ASSERT_NO_FATAL_FAILURE(set("jshis_v4", QStringLiteral("2.05")));
    ASSERT_NO_FATAL_FAILURE(set("jshis_v4_avs", QStringLiteral("\u202e183.4")));
    ASSERT_NO_FATAL_FAILURE(set("jshis_v4_jname", landform));
    ASSERT_NO_FATAL_FAILURE(set("t30_i45_ps", QStringLiteral("0.99")));
    ASSERT_NO_FATAL_FAILURE(set("t30_i60_ps", QStringLiteral("0.47")));
    document.SetResult(0, answer);
    window.Model()->RowsChanged(0, 0);

    // The rows in turn, from the table and from a click on the site's circle: each time the
    // square of that row's code, exactly as the grid's inverse gives it, and that row's values.
    struct Case {
        const char* Name;
        int Row;
        bool ByClick;
        std::vector<QString> Shown;
    };
    const std::vector<Case> cases = {
        {"Tokyo station from the table",
         0,
         false,
         {QStringLiteral("1.5432"), QStringLiteral("1.61"), QStringLiteral("1.72"),
          QStringLiteral("2.05"), QStringLiteral("183.4"), landform, QStringLiteral("0.99"),
          QStringLiteral("0.47")}},
        {"Osaka from the table", 1, false, {ListWindow::Text("データなし", "no data")}},
        {"Tokyo station by a click on its site", 0, true, {landform, QStringLiteral("2.05")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.ByClick) {
            ASSERT_TRUE(
                Evaluate(map, QStringLiteral("TolveraList.select(%1); true").arg(c.Row)).toBool());
            QTest::qWait(500); // the map's move to the site ends
            ASSERT_NO_FATAL_FAILURE(ClickAt(
                map,
                Evaluate(map, QStringLiteral("TolveraList.markerPoint(%1)").arg(c.Row)).toList()));
        } else {
            SelectRow(window, c.Row);
        }
        const QString code = AddedCell(window, c.Row, 0);
        Mesh::THalfSquareEdges edges;
        ASSERT_TRUE(Mesh::HalfSquareEdges(code.toStdString(), edges)) << code.toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Evaluate(map, QStringLiteral("TolveraList.panelText()"))
                    .toString()
                    .contains(code);
            },
            10000));
        EXPECT_EQ(Evaluate(map, QStringLiteral("TolveraList.selected()")).toInt(), c.Row);
        const QVariantList drawn = Evaluate(map, QStringLiteral("TolveraList.outline()")).toList();
        const std::array<Mesh::TPoint, 4> corners = Mesh::HalfSquareCorners(edges);
        ASSERT_EQ(drawn.size(), 4);
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const QVariantList corner = drawn[static_cast<int>(k)].toList();
            ASSERT_EQ(corner.size(), 2);
            EXPECT_EQ(corner[0].toDouble(), static_cast<double>(corners[k].Lat)) << k;
            EXPECT_EQ(corner[1].toDouble(), static_cast<double>(corners[k].Lon)) << k;
        }
        const QString text = Evaluate(map, QStringLiteral("TolveraList.panelText()")).toString();
        for (const QString& shown : c.Shown)
            EXPECT_TRUE(text.contains(shown))
                << shown.toStdString() << " in " << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(0x202e))) << text.toStdString();
        EXPECT_TRUE(text.contains(AddedCell(
            window, c.Row, window.Model()->StatusColumn() - window.Model()->FirstAddedColumn())));
        if (c.Row == 0 && !c.ByClick) {
            const QString shots = QStringLiteral(TOLVERA_SCREENSHOT_DIR);
            QDir().mkpath(shots);
            EXPECT_TRUE(window.grab().save(shots + QStringLiteral("/list-map-site-panel.png")));
        }
    }
    // The markup stayed text: no element of it reached the page.
    const QString html = Evaluate(map, QStringLiteral("TolveraList.panelHtml()")).toString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << html.toStdString();
    EXPECT_NE(Evaluate(map, QStringLiteral("document.title")).toString(), QStringLiteral("x"));

    // A row without a position shows no square, and the panel still tells why.
    SelectRow(window, 3);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Evaluate(map, QStringLiteral("TolveraList.selected()")).toInt() == 3; },
        10000));
    EXPECT_TRUE(Evaluate(map, QStringLiteral("TolveraList.outline()")).isNull());
    EXPECT_TRUE(
        Evaluate(map, QStringLiteral("TolveraList.panelText()"))
            .toString()
            .contains(AddedCell(
                window, 3, window.Model()->StatusColumn() - window.Model()->FirstAddedColumn())));
}

// The position "<lon>,<lat>" of a request's target.
std::pair<double, double> Position(const std::string& target) {
    const std::size_t at = target.find("position=") + 9;
    const std::size_t comma = target.find(',', at);
    return {std::atof(target.c_str() + comma + 1), std::atof(target.c_str() + at)};
}

// The cell's code the fake service names for a position: its hundredths of degrees.
std::string CellCodeAt(double lat, double lon) {
    return std::to_string(std::lround(lat * 100)) + std::to_string(std::lround(lon * 100)) + "0";
}

// Every reply outlines the quarter cell holding the position, under the ground model a little
// narrower than under the hazard model, and names its code.
TestSupport::FakeHazardService::Handler OutliningCells() {
    return [](const TestSupport::RecordedRequest& request) {
        const auto [lat, lon] = Position(request.target);
        const bool hazard = request.target.find("/pshm/") != std::string::npos;
        std::vector<std::pair<std::string, std::string>> properties;
        if (hazard)
            properties = {{"T30_I45_PS", "0.91"},
                          {"T30_I50_PS", "0.72"},
                          {"T30_I55_PS", "0.33"},
                          {"T30_I60_PS", "0.04"}};
        else
            properties = {{"ARV", "1.8"}, {"AVS", "250"}, {"JCODE", "5"}, {"JNAME", "台地"}};
        properties.emplace_back("CODE", CellCodeAt(lat, lon));
        TestSupport::TCellBounds cell = TestSupport::QuarterCellAt(lat, lon);
        if (!hazard)
            cell.East -= 1e-4;
        return TestSupport::FakeReply::Ok(TestSupport::MeshInfoGeoJson(properties, cell));
    };
}

// What the map draws as the service's cell, and its label, once the row is selected.
struct DrawnCell {
    QVariantList Ring;
    QString Label;
};

DrawnCell SelectedCell(ListWindow::Window& window, int row) {
    ListWindow::MapView& map = *window.Map();
    SelectRow(window, row);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Evaluate(map, QStringLiteral("TolveraList.selected()")).toInt() == row; },
        10000));
    return {Evaluate(map, QStringLiteral("TolveraList.cellOutline()")).toList(),
            Evaluate(map, QStringLiteral("TolveraList.cellLabel()")).toString()};
}

// The ground model's cell as the fake service outlines it, without the closing point that the
// map leaves out.
void ExpectServicesCell(const DrawnCell& drawn, double lat, double lon) {
    TestSupport::TCellBounds b = TestSupport::QuarterCellAt(lat, lon);
    b.East -= 1e-4;
    const std::vector<std::pair<double, double>> ring = {
        {b.South, b.West}, {b.South, b.East}, {b.North, b.East}, {b.North, b.West}};
    ASSERT_EQ(drawn.Ring.size(), static_cast<int>(ring.size()));
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const QVariantList point = drawn.Ring[static_cast<int>(k)].toList();
        ASSERT_EQ(point.size(), 2);
        EXPECT_EQ(point[0].toDouble(), ring[k].first) << k;
        EXPECT_EQ(point[1].toDouble(), ring[k].second) << k;
    }
    EXPECT_EQ(drawn.Label.toStdString(), CellCodeAt(lat, lon));
}

TEST(ListMap, OutlinesTheServicesCellOfTheSelectedSiteAlsoWhenTheListIsOpenedAgain) {
    TestSupport::FakeHazardService service;
    service.SetHandler(OutliningCells());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sites.csv"));
    // Tokyo station and Osaka, as the table's positions read (float32).
    const double tokyo[2] = {35.681236f, 139.767125f};
    const double osaka[2] = {34.7025f, 135.4959f};
    {
        ListWindow::Window window(nullptr, true);
        ASSERT_NO_FATAL_FAILURE(OpenWithMap(window, dir, ListFiles::Cp932(ListFiles::ListText), 3));
        // Before the service is asked there is no cell to draw.
        EXPECT_TRUE(SelectedCell(window, 0).Ring.isEmpty());
        ASSERT_TRUE(ListFiles::FetchEveryRow(window, service.BaseUrl()));
        ASSERT_NO_FATAL_FAILURE(ExpectServicesCell(SelectedCell(window, 0), tokyo[0], tokyo[1]));
        ASSERT_NO_FATAL_FAILURE(ExpectServicesCell(SelectedCell(window, 1), osaka[0], osaka[1]));
        // The half square stays beside it.
        EXPECT_EQ(Evaluate(*window.Map(), QStringLiteral("TolveraList.outline()")).toList().size(),
                  4);
        const QString shots = QStringLiteral(TOLVERA_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        EXPECT_TRUE(window.grab().save(shots + QStringLiteral("/list-map-cells.png")));
        // A row without a position has no cell.
        EXPECT_TRUE(SelectedCell(window, 3).Ring.isEmpty());
    }
    const std::size_t asked = service.RequestCount();
    {
        ListWindow::Window again(nullptr, true);
        ASSERT_NO_FATAL_FAILURE(OpenWithMap(again, dir, ListFiles::Cp932(ListFiles::ListText), 3));
        ASSERT_NO_FATAL_FAILURE(ExpectServicesCell(SelectedCell(again, 1), osaka[0], osaka[1]));
        ASSERT_NO_FATAL_FAILURE(ExpectServicesCell(SelectedCell(again, 0), tokyo[0], tokyo[1]));
    }
    EXPECT_EQ(service.RequestCount(), asked);
    // Results kept before cells were: their values stand, no cell is drawn.
    ASSERT_TRUE(QFile::remove(ListWindow::CellsPath(ListWindow::ResultsPath(path))));
    ListWindow::Window older(nullptr, true);
    ASSERT_NO_FATAL_FAILURE(OpenWithMap(older, dir, ListFiles::Cp932(ListFiles::ListText), 3));
    EXPECT_EQ(older.Document()->Answered(), 2u);
    EXPECT_TRUE(SelectedCell(older, 0).Ring.isEmpty());
}

} // namespace

int main(int argc, char** argv) {
    return ListFiles::RunTests(argc, argv);
}
