// The list window's map in a real browser engine: every site with a position a circle coloured
// by its factor, a row selected in the table rings its site, a click on a site selects its row,
// and the map's picture is written as a PNG. Leaves screenshots of the window with its map.

#include "listwindow/ListText.h"
#include "listwindow/ListWindow.h"
#include "tests/listwindow/ListFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <gtest/gtest.h>

namespace {

// The value of a script in the map's page, once it has run.
QVariant Evaluate(ListWindow::MapView& map, const QString& script) {
    QVariant result;
    bool done = false;
    map.page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)) << script.toStdString();
    return result;
}

// Opens the list (`bytes`, written to a file in `dir`) in the window with its map, and waits until
// the map shows its `sites` sites.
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

} // namespace

int main(int argc, char** argv) {
    return ListFiles::RunTests(argc, argv);
}
