// report-benchmark: a 200-site report through tolvera-report against the loopback fake hazard
// service, which also serves the map tiles. A first run fills the user's tile cache (a fresh
// cache folder of the benchmark's own); the second, timed run is the figure: seconds for the
// whole report, seconds a page, and the PDF's kilobytes a page (pdfinfo counts the pages). The
// runs ask with --gap 0: the gap between requests is the politeness owed to the real service,
// not the report's work. Prints figures only; nothing here judges them.
//   report-benchmark TOLVERA-REPORT
// With --sample OUT.pdf it writes a 3-site report against the same fake instead, once: the one
// whose page the README shows (docs/make-report-image.sh).
//   report-benchmark TOLVERA-REPORT --sample OUT.pdf

#include "mesh/MeshCode.h"
#include "mesh/MeshTable.h"
#include "tests/mesh/TestTables.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/TempSettings.h"
#include "tests/support/ToolRun.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TestSupport::RecordedRequest;

namespace {

constexpr int SiteCount = 200;

// One 256-pixel tile, as a tile server sends it: a pale ground with a street-like grid, so that
// the outlines drawn over it show.
std::string TilePng() {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xf2, 0xef, 0xe6));
    QPainter painter(&tile);
    painter.setPen(QPen(QColor(0xd0, 0xc8, 0xb8), 3));
    for (int at = 32; at < 256; at += 64) {
        painter.drawLine(at, 0, at, 256);
        painter.drawLine(0, at, 256, at);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The fake's answer to every request the report makes: tiles, the 2024 model's probabilities
// and the surface-ground values of every version (the hazard curves are answered by the
// service's own curve handler).
FakeReply Answer(const RecordedRequest& request, const std::string& tile) {
    const std::string& target = request.target;
    if (target.find(".png") != std::string::npos) {
        FakeReply reply = FakeReply::Ok(tile);
        reply.headers = {{"Content-Type", "image/png"}};
        return reply;
    }
    const std::size_t at = target.find("position=");
    if (at == std::string::npos)
        return FakeReply::Status(404, "Not Found");
    const double lon = std::atof(target.c_str() + at + 9);
    const double lat = std::atof(target.c_str() + target.find(',', at) + 1);
    const TestSupport::TCellBounds cell = TestSupport::QuarterCellAt(lat, lon);
    if (target.find("/pshm/") != std::string::npos)
        return FakeReply::Ok(TestSupport::MeshInfoGeoJson({{"T30_I45_PS", "0.912"},
                                                           {"T30_I50_PS", "0.634"},
                                                           {"T30_I55_PS", "0.257"},
                                                           {"T30_I60_PS", "0.031"}},
                                                          cell));
    return FakeReply::Ok(
        TestSupport::MeshInfoGeoJson({{"ARV", "1.43"},
                                      {"AVS", "312.5"},
                                      {"JCODE", "7"},
                                      {"JNAME", "砂礫台地"},
                                      {"meshcode", TestSupport::QuarterCellCode(lat, lon)}},
                                     cell));
}

struct TSite {
    double Lat, Lon;
};

// `count` sites scattered over the Kanto plain, as a client's list might hold them.
std::vector<TSite> Sites(int count) {
    std::mt19937 random(20240101);
    std::uniform_real_distribution<double> lat(35.3, 36.2), lon(139.2, 140.3);
    std::vector<TSite> sites;
    for (int i = 0; i < count; ++i)
        sites.push_back({lat(random), lon(random)});
    return sites;
}

QByteArray SiteList(const std::vector<TSite>& sites) {
    QByteArray csv = "名称,緯度,経度\n";
    for (std::size_t i = 0; i < sites.size(); ++i)
        csv += QStringLiteral("地点%1,%2,%3\n")
                   .arg(i + 1)
                   .arg(sites[i].Lat, 0, 'f', 6)
                   .arg(sites[i].Lon, 0, 'f', 6)
                   .toUtf8();
    return csv;
}

// A whole-size table (sparse) holding a factor for each site's half-mesh code: 1.2000, 1.2001 ...
bool WriteSiteTable(const QString& path, const std::vector<TSite>& sites) {
    std::vector<std::pair<int, std::uint16_t>> records;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        TolveraUnit::TLatLon tokyo{};
        TolveraUnit::WgsToTokyo({float(sites[i].Lat), float(sites[i].Lon)}, tokyo);
        records.emplace_back(TolveraUnit::HalfMeshCode(tokyo.Lat, tokyo.Lon).toInt(),
                             std::uint16_t(12000 + i % 1000));
    }
    return TestTables::WriteTable(path, TolveraUnit::FullTableSize, records);
}

int PdfPages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(60000))
        return 0;
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const bool sample = argc == 4 && std::string(argv[2]) == "--sample";
    if (argc != 2 && !sample) {
        std::fprintf(stderr, "usage: report-benchmark TOLVERA-REPORT [--sample OUT.pdf]\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir dir;
    FakeHazardService service;
    const std::string tile = TilePng();
    service.SetHandler(FakeHazardService::WithHazardCurves(
        [&tile](const RecordedRequest& request) { return Answer(request, tile); }));
    TestSupport::TempSettings settings(service.BaseUrl());
    settings.SetValue(QStringLiteral("map/tileUrl"),
                      QString::fromStdString(service.BaseUrl()) +
                          QStringLiteral("/xyz/std/{z}/{x}/{y}.png"));

    const std::vector<TSite> sites = Sites(sample ? 3 : SiteCount);
    const QString list = dir.filePath(QStringLiteral("sites.csv"));
    const QString table = dir.filePath(QStringLiteral("500Mesh.dat"));
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly) || file.write(SiteList(sites)) < 0 ||
        !WriteSiteTable(table, sites))
        return 4;
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.ConfigDir());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));

    const QString pdf =
        sample ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("sites.pdf"));
    const QStringList arguments{QStringLiteral("--csv"),   list,
                                QStringLiteral("--table"), table,
                                QStringLiteral("--gap"),   QStringLiteral("0"),
                                QStringLiteral("-o"),      pdf};
    const TestSupport::ToolRun warm =
        TestSupport::RunToolProcess(program, arguments, environment, 600000);
    if (warm.Exit != 0) {
        std::fprintf(stderr, "report-benchmark: the first run failed (%d): %s\n", warm.Exit,
                     warm.Err.c_str());
        return 1;
    }
    if (sample)
        return 0;
    const std::size_t warmRequests = service.RequestCount();
    QElapsedTimer timer;
    timer.start();
    const TestSupport::ToolRun run =
        TestSupport::RunToolProcess(program, arguments, environment, 600000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (run.Exit != 0) {
        std::fprintf(stderr, "report-benchmark: the timed run failed (%d): %s\n", run.Exit,
                     run.Err.c_str());
        return 1;
    }
    const int pages = PdfPages(pdf);
    const double kilobytes = double(QFileInfo(pdf).size()) / 1024;
    std::printf("tolvera-report, %d sites against the fake service, tiles cached (%zu requests "
                "in the run that filled the cache, %zu in the timed one):\n",
                SiteCount, warmRequests, service.RequestCount() - warmRequests);
    std::printf("  %.2f s in all, %d pages, %.3f s a page, %.1f KB a page (%.0f KB in all)\n",
                seconds, pages, pages > 0 ? seconds / pages : 0.0,
                pages > 0 ? kilobytes / pages : 0.0, kilobytes);
    return 0;
}
