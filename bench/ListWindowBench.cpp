// The list window's speed (make bench; ratios and figures, no asserts):
//  - a 100,000-row CSV opened to an interactive window with its map (read, located, factors,
//    table shown, every site on the map and its markers painted, the event loop free again),
//    beside pandas read_csv plus folium's HTML map of the same file; the table alone too; the
//    longest stall of the window's event loop (a 1 ms timer) and of the page's (a timer in the
//    page) meanwhile, and while the map takes the sites' colours again as after 「すべて取得」;
//  - the local factors of the 100,000 rows once the file is read (locating and the table's
//    records), on a sparse full-size table;
//  - the longest stall of the window's event loop while 「すべて取得」 runs against the loopback
//    fake hazard service, measured by a 5 ms timer.
// Beside the list page (build/bin), on an X server (make bench runs it under xvfb-run):
// listwindow-benchmark [rows]

#include "listwindow/ListWindow.h"
#include "mesh/MeshTable.h"
#include "tests/mesh/TestTables.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/GeoJsonReplies.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

namespace {

QByteArray SiteList(int rows) {
    std::mt19937 random(20270102);
    std::uniform_real_distribution<double> lat(31.0, 43.0), lon(130.0, 145.0);
    QByteArray text = "name,lat,lon\n";
    text.reserve(rows * 32);
    for (int k = 0; k < rows; ++k)
        text += "site" + QByteArray::number(k) + "," + QByteArray::number(lat(random), 'f', 6) +
                "," + QByteArray::number(lon(random), 'f', 6) + "\n";
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The longest gap between two ticks of a 1 ms timer of the window's event loop, from Start on.
class StallClock {
public:
    StallClock() {
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FLongest = std::max(FLongest, now - FLast);
            FLast = now;
        });
        FTick.setTimerType(Qt::PreciseTimer);
    }
    void Start() {
        FClock.start();
        FLast = 0;
        FLongest = 0;
        FTick.start(1);
    }
    double LongestMs() const { return static_cast<double>(FLongest) / 1e6; }

private:
    QTimer FTick;
    QElapsedTimer FClock;
    qint64 FLast = 0, FLongest = 0;
};

// The value of a script in the map's page. Not QTest::qWaitFor, which sleeps the window's thread
// between its looks: its sleeps would be in the times measured (they doubled the time to the
// markers drawn).
QVariant Evaluate(ListWindow::MapView& map, const QString& script) {
    std::optional<QVariant> result;
    map.page()->runJavaScript(script, [&result](const QVariant& value) { result = value; });
    while (!result)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return *result;
}

// Until the page has painted twice more (its markers are on the screen) and answers again.
void WaitForPaint(ListWindow::MapView& map) {
    Evaluate(map, QStringLiteral("window.benchPainted = false; requestAnimationFrame(() => "
                                 "requestAnimationFrame(() => { window.benchPainted = true; })); "
                                 "true"));
    while (!Evaluate(map, QStringLiteral("window.benchPainted")).toBool())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// A timer in the page from its first script on: the longest gap between its ticks, that is the
// page's longest task, reset by the benchmark.
void WatchPageStalls(ListWindow::MapView& map) {
    QWebEngineScript watch;
    watch.setName(QStringLiteral("bench-stalls"));
    watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watch.setWorldId(QWebEngineScript::MainWorld);
    watch.setSourceCode(
        QStringLiteral("window.benchStall = {last: performance.now(), longest: 0};"
                       "setInterval(() => { const now = performance.now();"
                       " benchStall.longest = Math.max(benchStall.longest, now - benchStall.last);"
                       " benchStall.last = now; }, 2);"));
    map.page()->scripts().insert(watch);
}

double PageStallMs(ListWindow::MapView& map, bool reset) {
    const double longest = Evaluate(map, QStringLiteral("benchStall.longest")).toDouble();
    if (reset)
        Evaluate(map, QStringLiteral("benchStall.longest = 0; benchStall.last = performance.now(); "
                                     "true"));
    return longest;
}

struct MapOpen {
    double Seconds = 0;       // to every marker painted and the window's event loop free
    double TableSeconds = 0;  // to the table shown (the map not yet)
    double WindowStall = 0;   // ms, the window's event loop's longest stall meanwhile
    double PageStall = 0;     // ms, the page's longest task meanwhile
    double RecolourStall = 0; // ms, the window's, while the map takes every site's colour again
    double RecolourPage = 0;  // ms, the page's, meanwhile
};

// Opening the list with its map until every site is on it and painted.
MapOpen OpenWithMap(const QString& path, int rows) {
    MapOpen open;
    StallClock stalls;
    QElapsedTimer timer;
    timer.start();
    stalls.Start();
    auto* window = new ListWindow::Window(nullptr, true);
    WatchPageStalls(*window->Map());
    QString error;
    if (!window->Load(path, error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        std::exit(1);
    }
    window->resize(1200, 800);
    window->show();
    bool idle = false;
    QTimer::singleShot(0, [&] { idle = true; });
    while (!idle)
        QCoreApplication::processEvents();
    open.TableSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    ListWindow::MapView& map = *window->Map();
    while (!map.Ready())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    while (Evaluate(map, QStringLiteral("TolveraList.markerCount()")).toInt() != rows ||
           !Evaluate(map, QStringLiteral("TolveraList.ready()")).toBool())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    WaitForPaint(map);
    open.Seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    open.WindowStall = stalls.LongestMs();
    open.PageStall = PageStallMs(map, true);

    // The colours of every site again, as at the end of 「すべて取得」.
    stalls.Start();
    window->RefreshMapColours();
    WaitForPaint(map);
    open.RecolourStall = stalls.LongestMs();
    open.RecolourPage = PageStallMs(map, false);
    delete window;
    return open;
}

// Opening the list until the window is shown and its event loop has run once more.
double OpenSeconds(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    auto* window = new ListWindow::Window();
    QString error;
    if (!window->Load(path, error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        std::exit(1);
    }
    window->show();
    bool idle = false;
    QTimer::singleShot(0, [&] { idle = true; });
    while (!idle)
        QCoreApplication::processEvents();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    delete window;
    return seconds;
}

// Locating the rows and reading their factors, the file already read.
double FactorSeconds(const QString& path, TolveraUnit::TMeshTable& table) {
    ListWindow::ListDocument document;
    QString error;
    document.Load(path, nullptr, error);
    QElapsedTimer timer;
    timer.start();
    document.LocateRows(&table);
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The longest gap between two ticks of a 1 ms timer while every row is fetched, the map beside.
double LongestStall(const QString& path, std::size_t& rows, double& seconds) {
    TestSupport::FakeHazardService service;
    service.SetHandler([](const TestSupport::RecordedRequest&) {
        return TestSupport::FakeReply::Ok(TestSupport::MeshInfoGeoJson({{"ARV", "1.5"},
                                                                        {"AVS", "300"},
                                                                        {"JCODE", "5"},
                                                                        {"JNAME", "台地"},
                                                                        {"T30_I45_PS", "0.9"},
                                                                        {"T30_I50_PS", "0.7"},
                                                                        {"T30_I55_PS", "0.3"},
                                                                        {"T30_I60_PS", "0.1"}},
                                                                       {35, 139, 35.1, 139.1}));
    });
    ListWindow::Window window(nullptr, true);
    QString error;
    window.Load(path, error);
    ListWindow::FetchSettings settings;
    settings.BaseUrl = service.BaseUrl();
    settings.Gap = std::chrono::milliseconds(0);
    window.SetFetchSettings(settings);
    window.show();
    while (!window.Map()->Ready())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    StallClock stalls;
    QElapsedTimer clock;
    clock.start();
    stalls.Start();
    window.FetchAction()->trigger();
    while (window.Fetching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    WaitForPaint(*window.Map());
    seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    rows = window.Document()->Answered();
    return stalls.LongestMs();
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("sites.csv"));
    {
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly) || file.write(SiteList(rows)) < 0)
            return 1;
    }
    QDir().mkpath(dataHome.filePath(QStringLiteral("Tolvera")));
    const QString tablePath = dataHome.filePath(QStringLiteral("Tolvera/500Mesh.dat"));
    if (!TestTables::WriteTable(tablePath, 786400002, {{533946112, 15432}}))
        return 1;
    TolveraUnit::TMeshTable table(tablePath);

    std::vector<double> opens, factors, baselines;
    std::vector<MapOpen> maps;
    for (int run = 0; run < 5; ++run) {
        opens.push_back(OpenSeconds(list));
        factors.push_back(FactorSeconds(list, table));
    }
    // The first start of the browser engine is the program's start, not the list's.
    OpenWithMap(list, rows);
    for (int run = 0; run < 5; ++run)
        maps.push_back(OpenWithMap(list, rows));
    for (int run = 0; run < 3; ++run) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(TOLVERA_BENCH_SOURCE_DIR "/list_map_baseline.py"), list,
                      dir.filePath(QStringLiteral("map.html"))});
        if (python.waitForFinished(600000) && python.exitCode() == 0)
            baselines.push_back(python.readAllStandardOutput().trimmed().toDouble());
        else
            std::fprintf(stderr, "pandas + folium baseline failed: %s\n",
                         python.readAllStandardError().constData());
    }
    const auto median = [&](double MapOpen::*field) {
        std::vector<double> values;
        for (const MapOpen& open : maps)
            values.push_back(open.*field);
        return Median(values);
    };
    const double open = median(&MapOpen::Seconds);
    std::printf("list window, %d-row CSV opened to an interactive window with table and markers "
                "drawn: %.3f s (median of 5; the table shown at %.3f s)\n",
                rows, open, median(&MapOpen::TableSeconds));
    if (!baselines.empty()) {
        const double baseline = Median(baselines);
        std::printf(
            "  pandas read_csv + folium FastMarkerCluster HTML map of the same file: %.3f s "
            "(median of %zu); ratio %.2f\n",
            baseline, baselines.size(), open / baseline);
    }
    std::printf("  longest stall meanwhile: window's event loop %.1f ms, map page %.1f ms "
                "(medians of 5)\n",
                median(&MapOpen::WindowStall), median(&MapOpen::PageStall));
    std::printf("  every site's colour again (as after すべて取得): longest stall of the window's "
                "event loop %.1f ms, of the map page %.1f ms (medians of 5)\n",
                median(&MapOpen::RecolourStall), median(&MapOpen::RecolourPage));
    std::printf("list window, %d-row CSV opened to an interactive table alone: %.3f s (median of "
                "5)\n",
                rows, Median(opens));
    std::printf("local factors of %d rows after the file is read: %.4f s (median of 5)\n", rows,
                Median(factors));

    const QString remote = dir.filePath(QStringLiteral("remote.csv"));
    {
        QFile file(remote);
        if (!file.open(QIODevice::WriteOnly) || file.write(SiteList(std::min(rows, 2000))) < 0)
            return 1;
    }
    std::size_t fetched = 0;
    double seconds = 0;
    const double stall = LongestStall(remote, fetched, seconds);
    std::printf("すべて取得 of %zu rows against the loopback fake service, the map beside, in "
                "%.2f s: longest event-loop stall %.1f ms (1 ms timer)\n",
                fetched, seconds, stall);
    return 0;
}
