// The list window's speed (make bench; ratios and figures, no asserts):
//  - a 100,000-row CSV opened to an interactive window (read, located, factors, table shown and
//    the event loop free again), beside pandas read_csv plus folium's HTML map of the same file;
//  - the local factors of the 100,000 rows once the file is read (locating and the table's
//    records), on a sparse full-size table;
//  - the longest stall of the window's event loop while 「すべて取得」 runs against the loopback
//    fake hazard service, measured by a 5 ms timer.
// On the offscreen platform: listwindow-benchmark [rows]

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
#include <algorithm>
#include <cstdio>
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

// The longest gap between two ticks of a 5 ms timer while every row is fetched.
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
    ListWindow::Window window;
    QString error;
    window.Load(path, error);
    ListWindow::FetchSettings settings;
    settings.BaseUrl = service.BaseUrl();
    settings.Gap = std::chrono::milliseconds(0);
    window.SetFetchSettings(settings);
    window.show();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(5);
    window.FetchAction()->trigger();
    while (window.Fetching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    rows = window.Document()->Answered();
    return static_cast<double>(longest) / 1e6;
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
    for (int run = 0; run < 5; ++run) {
        opens.push_back(OpenSeconds(list));
        factors.push_back(FactorSeconds(list, table));
    }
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
    const double open = Median(opens);
    std::printf("list window, %d-row CSV opened to an interactive table: %.3f s (median of 5)\n",
                rows, open);
    if (!baselines.empty()) {
        const double baseline = Median(baselines);
        std::printf(
            "  pandas read_csv + folium FastMarkerCluster HTML map of the same file: %.3f s "
            "(median of %zu); ratio %.2f\n",
            baseline, baselines.size(), open / baseline);
    }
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
    std::printf("すべて取得 of %zu rows against the loopback fake service in %.2f s: longest "
                "event-loop stall %.1f ms (5 ms timer)\n",
                fetched, seconds, stall);
    return 0;
}
