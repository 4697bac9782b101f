// tolvera-report run as a subprocess against the fake hazard service; its PDF read back with
// pdfinfo (pages), pdftotext (what the pages say) and pdftoppm (a render kept for a look).
#include "mesh/HalfSquareGrid.h"
#include "tests/mesh/TestTables.h"
#include "tests/support/CsvLine.h"
#include "tests/support/FakeAddressSearch.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/FakeTiles.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/PdfReading.h"
#include "tests/support/PythonScript.h"
#include "tests/support/TempSettings.h"
#include "tests/support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TestSupport::PdfPages;
using TestSupport::PdfText;
using TestSupport::RecordedRequest;
using TestSupport::Squeezed;

namespace {

using TestSupport::ToolRun;

struct TSite {
    double Lat, Lon;
    const char* Name; // as the list holds it
};
// A name with markup (to be shown as text) and one with a right-to-left override (to be dropped).
const TSite Sites[] = {
    {35.6, 139.7, "本社<b>"}, {34.7, 135.5, "支店"}, {33.6, 130.4, "倉庫\u202Eabc"}};

int SiteAt(double lat) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(Sites[i].Lat - lat) < 0.01)
            return i;
    return -1;
}

// The values the fake gives site k (1, 2, 3): each tells where it came from.
std::string Arv(int k, int version) {
    return std::to_string(version) + "." + std::to_string(k) + "7";
}
std::string Avs(int k) {
    return std::to_string(k) + "55.5";
}
std::string Jcode(int k) {
    return "7" + std::to_string(k) + "7";
}
std::string Jname(int k) {
    return "<i>台地" + std::to_string(k) + "</i>";
}
// The 250 m cell's code the fake names for site k.
std::string CellCode(int k) {
    return "533935163" + std::to_string(k);
}
std::string Probability(int k, int level) {
    return "0." + std::to_string(k) + std::to_string(level) + "9";
}
std::vector<std::string> EveryServiceValue(int k) {
    std::vector<std::string> values;
    for (const int version : {1, 2, 4})
        values.push_back(Arv(k, version));
    values.insert(values.end(), {Avs(k), Jcode(k), Jname(k)});
    for (int level = 1; level <= 4; ++level)
        values.push_back(Probability(k, level));
    return values;
}

bool AsksTheHazard(const std::string& target) {
    return target.find("/pshm/") != std::string::npos;
}

struct TAsked {
    double Lat, Lon;
    int Site; // -1: none of Sites
};
// "...?position=<lon>,<lat>&epsg=4326"
TAsked Asked(const std::string& target) {
    const std::size_t at = target.find("position=");
    const double lon = std::atof(target.c_str() + at + 9);
    const double lat = std::atof(target.c_str() + target.find(',', at) + 1);
    return {lat, lon, SiteAt(lat)};
}

FakeReply Answer(const std::string& target) {
    const auto [lat, lon, site] = Asked(target);
    if (site < 0)
        return FakeReply::Status(404, "Not Found");
    const int k = site + 1;
    const TestSupport::TCellBounds cell = TestSupport::QuarterCellAt(lat, lon);
    if (AsksTheHazard(target))
        return FakeReply::Ok(TestSupport::MeshInfoGeoJson({{"T30_I45_PS", Probability(k, 1)},
                                                           {"T30_I50_PS", Probability(k, 2)},
                                                           {"T30_I55_PS", Probability(k, 3)},
                                                           {"T30_I60_PS", Probability(k, 4)}},
                                                          cell));
    const int version = std::atoi(target.c_str() + target.find("/V") + 2);
    return FakeReply::Ok(TestSupport::MeshInfoGeoJson({{"ARV", Arv(k, version)},
                                                       {"AVS", Avs(k)},
                                                       {"JCODE", Jcode(k)},
                                                       {"JNAME", Jname(k)},
                                                       {"CODE", CellCode(k)}},
                                                      cell));
}

class ReportTool : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tiles.SetHandler(TestSupport::PatternTiles());
        UseTiles(TestSupport::TileTemplate(tiles));
        QFile list(Path("sites.csv"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("No,現場名,緯度,経度\n");
        for (int i = 0; i < 3; ++i)
            list.write(QStringLiteral("%1,%2,%3,%4\n")
                           .arg(i + 1)
                           .arg(QString::fromUtf8(Sites[i].Name))
                           .arg(Sites[i].Lat)
                           .arg(Sites[i].Lon)
                           .toUtf8());
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The program's settings: the map page's tiles from `tileUrl`.
    void UseTiles(const QString& tileUrl) {
        QDir().mkpath(Path("config/Tolvera"));
        QFile settings(Path("config/Tolvera/Tolvera.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[map]\ntileUrl=\"" + tileUrl.toUtf8() + "\"\n");
    }

    // No user's table, settings or cache (the test's own data, config and cache folders);
    // English messages.
    ToolRun RunProgram(const QString& program, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), Path("cache"));
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        return TestSupport::RunToolProcess(program, arguments, environment, 180000);
    }

    // The mesh codes tolvera-lookup gives the list, and a table holding a factor for each.
    std::vector<std::string> CodesAndTable() {
        const ToolRun lookup =
            RunProgram(TOLVERA_LOOKUP_PATH, {QStringLiteral("--csv"), Path("sites.csv")});
        EXPECT_EQ(lookup.Exit, 0) << lookup.Err;
        std::vector<std::string> codes;
        std::vector<std::pair<int, std::uint16_t>> records;
        std::size_t start = lookup.Out.find('\n') + 1;
        for (int i = 0; i < 3 && start < lookup.Out.size(); ++i) {
            const std::size_t end = lookup.Out.find('\n', start);
            const std::vector<std::string> fields =
                TestSupport::CsvFields(lookup.Out.substr(start, end - start));
            start = end + 1;
            codes.push_back(fields.at(8)); // after the list's 4 columns and 4 positions
            records.emplace_back(std::atoi(codes.back().c_str()), 12340 + i);
        }
        EXPECT_TRUE(TestTables::WriteTable(Path("500Mesh.dat"), 786400002, records));
        return codes;
    }

    // A page rendered at `dpi`, kept in renders/NAME.png for a look; its path.
    QString KeepRender(const QString& pdf, int page, const char* name, int dpi = 100) {
        const QString renders = QStringLiteral(TOLVERA_REPORT_RENDERS);
        QDir().mkpath(renders);
        const QString number = QString::number(page);
        const QString png = renders + QLatin1Char('/') + QString::fromLatin1(name);
        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {"-png", "-r", QString::number(dpi), "-f", number,
                                                  "-l", number, "-singlefile", pdf, png});
        EXPECT_TRUE(render.waitForFinished(60000));
        EXPECT_GT(QFileInfo(png + ".png").size(), 10000);
        return png + ".png";
    }

    // What a page says, without blanks.
    std::string PageText(const QString& pdf, int page) {
        QProcess process;
        const QString number = QString::number(page);
        process.start(QStringLiteral("pdftotext"), {"-f", number, "-l", number, pdf, "-"});
        EXPECT_TRUE(process.waitForFinished(60000));
        return Squeezed(process.readAllStandardOutput().toStdString());
    }

    QTemporaryDir dir;
    FakeHazardService service;
    FakeHazardService tiles; // the map tiles' server
};

// The fake's answers, hazard curves included.
FakeHazardService::Handler Answers() {
    return FakeHazardService::WithHazardCurves(
        [](const RecordedRequest& request) { return Answer(request.target); });
}

// A 3-site list: a summary page and a page per site; every value the service gave, the codes,
// the table's factors and identity, the hazard curves' plot and the sources on the pages; the
// list's and the service's texts as text. The plot stays vector (no image on the page); a render
// of the first site's page is kept.
TEST_F(ReportTool, AListGivesASummaryAndAPagePerSiteWithEveryValue) {
    const std::vector<std::string> codes = CodesAndTable();
    ASSERT_EQ(codes.size(), 3u);
    service.SetHandler(Answers());
    const QString pdf = Path("report.pdf");
    const QString url = QString::fromStdString(service.BaseUrl());
    const ToolRun run =
        RunProgram(TOLVERA_REPORT_PATH, {"--csv", Path("sites.csv"), "--table", Path("500Mesh.dat"),
                                         "--service", url, "-o", pdf});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(PdfPages(pdf), 4);
    // V1, V2, V4, the hazard and its two curves for each site
    EXPECT_EQ(service.RequestCount(), 3u * 6u);
    const std::string text = Squeezed(PdfText(pdf));
    std::vector<std::string> expected = {"本社<b>",
                                         "支店",
                                         "倉庫abc",
                                         "500Mesh.dat",
                                         "786400002",
                                         "J-SHIS",
                                         Squeezed(url.toStdString()),
                                         "1/4",
                                         "4/4",
                                         "Tolvera",
                                         "ハザードカーブ",
                                         "今後30年（T30）",
                                         "今後50年（T50）",
                                         "超過確率",
                                         "工学的基盤の最大速度（cm/s）"};
    for (int i = 0; i < 3; ++i) {
        expected.push_back(codes[i]);
        expected.push_back("1.234" + std::to_string(i));
        for (const std::string& value : EveryServiceValue(i + 1))
            expected.push_back(value);
    }
    for (const std::string& value : expected)
        EXPECT_NE(text.find(value), std::string::npos) << value << " not in\n" << text;
    EXPECT_EQ(text.find("\u202E"), std::string::npos);
    EXPECT_EQ(text.find("：—"), std::string::npos) << "every curve was given\n" << text;
    // The only images are the maps' tiles, as JPEG: the summary's map, and a site page's two;
    // the plot, the outlines and the labels stay vector.
    const QStringList summaryImages = TestSupport::PdfPageImages(pdf, 1);
    EXPECT_EQ(summaryImages.size(), 1) << summaryImages.join('\n').toStdString();
    const QStringList siteImages = TestSupport::PdfPageImages(pdf, 2);
    EXPECT_EQ(siteImages.size(), 2) << siteImages.join('\n').toStdString();
    for (const QString& image : summaryImages + siteImages)
        EXPECT_TRUE(image.contains(QStringLiteral(" jpeg "))) << image.toStdString();

    KeepRender(pdf, 1, "summary-page");
    KeepRender(pdf, 2, "site-page");
}

// What is missing is said on the page, with why: a failed request's reason, or that nothing was
// asked (--offline); the report is still whole, and the status says values are missing.
TEST_F(ReportTool, MissingValuesAreSaidOnThePage) {
    const struct {
        const char* Name;
        bool Offline;
        std::vector<std::string> Said;
        std::size_t Requests;
    } cases[] = {
        {"the third site's hazard request fails",
         false,
         {"500", "InternalServerError", "値なし", Probability(1, 3)},
         18},
        {"offline",
         true,
         {"未取得（オフライン）", "問い合わせていません", "今後30年（T30）：—未取得（オフライン）",
          "今後50年（T50）：—未取得（オフライン）", "地図なし：オフラインで作成。",
          "キャッシュに地図タイルがありません"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        service.ClearRequests();
        tiles.ClearRequests();
        ASSERT_TRUE(QDir(Path("cache")).removeRecursively());
        service.SetHandler(FakeHazardService::WithHazardCurves([](const RecordedRequest& request) {
            if (AsksTheHazard(request.target) && Asked(request.target).Site == 2)
                return FakeReply::Status(500, "Internal Server Error");
            return Answer(request.target);
        }));
        const QString pdf = Path("missing.pdf");
        QFile::remove(pdf);
        QStringList arguments = {"--csv", Path("sites.csv"), "-o", pdf};
        arguments += c.Offline
                         ? QStringList{"--offline"}
                         : QStringList{"--service", QString::fromStdString(service.BaseUrl())};
        const ToolRun run = RunProgram(TOLVERA_REPORT_PATH, arguments);
        EXPECT_EQ(run.Exit, 5) << run.Err;
        EXPECT_EQ(PdfPages(pdf), 4);
        EXPECT_EQ(service.RequestCount(), c.Requests);
        if (c.Offline) {
            EXPECT_EQ(tiles.RequestCount(), 0u);
        }
        const std::string text = Squeezed(PdfText(pdf));
        for (const std::string& said : c.Said)
            EXPECT_NE(text.find(said), std::string::npos) << said << " not in\n" << text;
        if (!c.Offline) {
            EXPECT_EQ(text.find(Probability(3, 1)), std::string::npos);
        }
    }
}

// Each site's curves are drawn on its own page, with blank rows in the list before it: a curve
// that failed says why on the page of the site it was asked for, and on no other; the status
// says something is missing.
TEST_F(ReportTool, AFailedCurveSaysWhyOnItsSitesPage) {
    QFile list(Path("gaps.csv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("No,現場名,緯度,経度\n\n1,%1,%2,%3\n,,,\n\n2,%4,%5,%6\n3,%7,%8,%9\n")
                   .arg(QString::fromUtf8(Sites[0].Name))
                   .arg(Sites[0].Lat)
                   .arg(Sites[0].Lon)
                   .arg(QString::fromUtf8(Sites[1].Name))
                   .arg(Sites[1].Lat)
                   .arg(Sites[1].Lon)
                   .arg(QString::fromUtf8(Sites[2].Name))
                   .arg(Sites[2].Lat)
                   .arg(Sites[2].Lon)
                   .toUtf8());
    list.close();
    // The second site's 50-year curve fails; the third site's 30-year curve is a reply that
    // is no curve.
    service.SetHandler([curves = Answers()](const RecordedRequest& request) {
        const bool curve = request.target.find("/hzcv.json") != std::string::npos;
        const int site = curve ? Asked(request.target).Site : -1;
        if (site == 1 && request.target.find("/T50/") != std::string::npos)
            return FakeReply::Status(500, "Curve <Broken>");
        if (site == 2 && request.target.find("/T30/") != std::string::npos)
            return FakeReply::Ok(R"({"status": "Success", "hazardcurve": []})");
        return curves(request);
    });
    const QString pdf = Path("gaps.pdf");
    const ToolRun run =
        RunProgram(TOLVERA_REPORT_PATH, {"--csv", Path("gaps.csv"), "--only", "pages", "--service",
                                         QString::fromStdString(service.BaseUrl()), "-o", pdf});
    EXPECT_EQ(run.Exit, 5) << run.Err;
    ASSERT_EQ(PdfPages(pdf), 3);
    const struct {
        int Page;
        std::vector<std::string> Said, NotSaid;
    } pages[] = {
        {1, {"本社<b>", "今後30年（T30）", "今後50年（T50）", "超過確率"}, {"：—", "Broken"}},
        {2, {"支店", "今後30年（T30）", "今後50年（T50）：—", "Curve<Broken>", "超過確率"}, {}},
        {3, {"倉庫abc", "今後30年（T30）：—", "今後50年（T50）", "超過確率"}, {"Broken"}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Page);
        const std::string text = PageText(pdf, page.Page);
        for (const std::string& said : page.Said)
            EXPECT_NE(text.find(said), std::string::npos) << said << " not in\n" << text;
        for (const std::string& said : page.NotSaid)
            EXPECT_EQ(text.find(said), std::string::npos) << said << " in\n" << text;
    }
    KeepRender(pdf, 2, "failed-curve-page");
}

// How a colour reads in a render: the outlines' red and blue, the marker's yellow.
bool Red(QRgb c) {
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool Blue(QRgb c) {
    return qBlue(c) > 170 && qRed(c) < 90 && qGreen(c) < 150;
}
bool Yellow(QRgb c) {
    return qRed(c) > 200 && qGreen(c) > 150 && qGreen(c) < 230 && qBlue(c) < 90;
}

// True when a pixel within `radius` of `at` has the colour.
bool ColourNear(const QImage& image, QPointF at, int radius, bool (*colour)(QRgb)) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(qRound(at.x()) + dx, qRound(at.y()) + dy);
            if (image.rect().contains(p) && colour(image.pixel(p)))
                return true;
        }
    return false;
}

// The centre of the marker's pixels in the left or right half of the page.
std::optional<QPointF> MarkerIn(const QImage& image, bool left) {
    double x = 0, y = 0;
    int count = 0;
    const int from = left ? 0 : image.width() / 2, to = left ? image.width() / 2 : image.width();
    for (int py = 0; py < image.height(); ++py)
        for (int px = from; px < to; ++px)
            if (Yellow(image.pixel(px, py))) {
                x += px;
                y += py;
                ++count;
            }
    if (count == 0)
        return std::nullopt;
    return QPointF(x / count, y / count);
}

// Metres on the ground a degree of latitude covers on the tile grid's sphere.
constexpr double MetresPerDegree = 6378137.0 * 3.14159265358979323846 / 180.0;

// Where a position lies in the render, from the marker at `site` and the map's scale
// (1:`scale`), by the ground distances (not the projection's formula): a ring's edge midpoints.
std::vector<QPointF> EdgeMidpoints(const std::vector<std::pair<double, double>>& ring,
                                   const QPointF& marker, double lat, double lon, double scale,
                                   int dpi) {
    std::vector<QPointF> points;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto& [aLat, aLon] = ring[i];
        const auto& [bLat, bLon] = ring[(i + 1) % ring.size()];
        const double eastMm = ((aLon + bLon) / 2 - lon) * MetresPerDegree *
                              std::cos(lat * 3.14159265358979 / 180) / (scale / 1000);
        const double northMm = ((aLat + bLat) / 2 - lat) * MetresPerDegree / (scale / 1000);
        points.push_back(marker + QPointF(eastMm, -northMm) * dpi / 25.4);
    }
    return points;
}

// A site page's maps in a render at 150 dpi: the marker (yellow) at the same height on both
// maps; on the 1:25,000 map the 500 m half square (red: its corners from the grid for the
// page's code) and the service's 250 m cell (blue: the cell the fake outlined) where the ground
// distances from the marker put their edges at that scale; on the 1:2,500 map every such edge
// that falls inside the map's free middle part. The codes, the scale bars and the tiles'
// attribution are text on the page.
TEST_F(ReportTool, ASitePagesMapsShowTheMarkerAndBothOutlinesWhereTheyLie) {
    const std::vector<std::string> codes = CodesAndTable();
    ASSERT_EQ(codes.size(), 3u);
    service.SetHandler(Answers());
    const QString pdf = Path("maps.pdf");
    const ToolRun run =
        RunProgram(TOLVERA_REPORT_PATH,
                   {"--csv", Path("sites.csv"), "--only", "pages", "--table", Path("500Mesh.dat"),
                    "--service", QString::fromStdString(service.BaseUrl()), "-o", pdf});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    ASSERT_EQ(PdfPages(pdf), 3);
    const std::string text = PageText(pdf, 1);
    for (const std::string& said : std::vector<std::string>{
             "縮尺約1:25,000", "縮尺約1:2,500", "500m", "50m",
             "地図タイル：127.0.0.1:" + std::to_string(tiles.Port()), codes[0], CellCode(1)})
        EXPECT_NE(text.find(said), std::string::npos) << said << " not in\n" << text;

    const int dpi = 150;
    const QImage page(KeepRender(pdf, 1, "site-maps", dpi));
    ASSERT_FALSE(page.isNull());
    const std::optional<QPointF> wide = MarkerIn(page, true), close = MarkerIn(page, false);
    ASSERT_TRUE(wide && close) << "a marker on each map";
    EXPECT_NEAR(wide->y(), close->y(), 2.0);

    Mesh::THalfSquareEdges edges;
    ASSERT_TRUE(Mesh::HalfSquareEdges(codes[0], edges));
    std::vector<std::pair<double, double>> halfSquare;
    for (const Mesh::TPoint& corner : Mesh::HalfSquareCorners(edges))
        halfSquare.emplace_back(static_cast<double>(corner.Lat), static_cast<double>(corner.Lon));
    // The cell the fake outlined: the one at the position as the request carried it (float32;
    // 35.6, 139.7 itself lies on a corner of the grid).
    const TestSupport::TCellBounds cell = TestSupport::QuarterCellAt(
        static_cast<float>(Sites[0].Lat), static_cast<float>(Sites[0].Lon));
    const std::vector<std::pair<double, double>> cellRing = {{cell.South, cell.West},
                                                             {cell.South, cell.East},
                                                             {cell.North, cell.East},
                                                             {cell.North, cell.West}};
    const struct {
        const char* Name;
        const std::vector<std::pair<double, double>>& Ring;
        bool (*Colour)(QRgb);
    } outlines[] = {{"half square", halfSquare, Red}, {"250 m cell", cellRing, Blue}};
    // The map's middle: clear of the legend (top) and the scale bar and attribution (bottom).
    const double mm = dpi / 25.4;
    for (const auto& outline : outlines) {
        SCOPED_TRACE(outline.Name);
        for (const QPointF& at :
             EdgeMidpoints(outline.Ring, *wide, Sites[0].Lat, Sites[0].Lon, 25000, dpi)) {
            EXPECT_TRUE(ColourNear(page, at, 3, outline.Colour)) << at.x() << "," << at.y();
            // Inside the 1:25,000 map's middle: the whole ring is in view.
            EXPECT_LT(std::abs(at.y() - wide->y()), 15 * mm);
            EXPECT_LT(std::abs(at.x() - wide->x()), 40 * mm);
        }
        for (const QPointF& at :
             EdgeMidpoints(outline.Ring, *close, Sites[0].Lat, Sites[0].Lon, 2500, dpi))
            if (std::abs(at.y() - close->y()) < 15 * mm &&
                std::abs(at.x() - close->x()) < 40 * mm) {
                EXPECT_TRUE(ColourNear(page, at, 3, outline.Colour)) << at.x() << "," << at.y();
            }
    }
}

// Tiles are kept between runs: a second report of the same list asks the tile server nothing
// and draws the same maps, and so does --offline; the first run asked each tile once.
TEST_F(ReportTool, ASecondRunTakesEveryTileFromTheCache) {
    service.SetHandler(Answers());
    const QStringList online = {"--csv", Path("sites.csv"), "--service",
                                QString::fromStdString(service.BaseUrl())};
    const struct {
        const char* Name;
        QStringList Arguments;
        int Exit;
        bool FirstRun;
    } runs[] = {
        {"first", online, 0, true},
        {"second", online, 0, false},
        {"offline", {"--csv", Path("sites.csv"), "--offline"}, 5, false},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.Name);
        tiles.ClearRequests();
        const QString pdf = Path("cached.pdf");
        QFile::remove(pdf);
        const ToolRun run = RunProgram(TOLVERA_REPORT_PATH, r.Arguments + QStringList{"-o", pdf});
        EXPECT_EQ(run.Exit, r.Exit) << run.Err;
        ASSERT_EQ(PdfPages(pdf), 4);
        if (r.FirstRun) {
            const std::vector<RecordedRequest> asked = tiles.Requests();
            std::set<std::string> distinct;
            for (const RecordedRequest& request : asked)
                distinct.insert(request.target);
            EXPECT_GT(asked.size(), 10u);
            EXPECT_EQ(distinct.size(), asked.size()) << "a tile asked twice";
        } else {
            EXPECT_EQ(tiles.RequestCount(), 0u);
        }
        for (int page = 1; page <= 4; ++page)
            EXPECT_EQ(TestSupport::PdfPageImages(pdf, page).size(), page == 1 ? 1 : 2) << page;
        const std::string text = Squeezed(PdfText(pdf));
        EXPECT_EQ(text.find("地図なし"), std::string::npos) << text;
        EXPECT_EQ(text.find("地図タイル枚"), std::string::npos) << text;
    }
}

// A tile server that fails or refuses: every site still gets its page, and each map box says
// why it has no map; the server is asked only a few times before the run stops asking it; the
// service's values are all on the pages, and the status says something is missing.
TEST_F(ReportTool, AFailingTileServerIsSaidInEveryMapBox) {
    CodesAndTable();
    service.SetHandler(Answers());
    const struct {
        const char* Name;
        FakeReply Reply;
        bool Refused; // a connection refused: no server at all
        std::vector<std::string> Said;
        std::size_t MostRequests;
    } cases[] = {
        {"server error",
         FakeReply::Status(503, "Service Unavailable"),
         false,
         {"タイルサーバーが応答しません", "HTTP503ServiceUnavailable"},
         3 + 3},
        {"refusal",
         FakeReply::Status(403, "Forbidden"),
         false,
         {"タイルサーバーが拒否しました", "HTTP403Forbidden"},
         1 + 3},
        {"no image",
         FakeReply::Ok("<html>maintenance</html>"),
         false,
         {"応答が画像ではありません"},
         3 + 3},
        {"nothing listening",
         FakeReply::Status(200, "OK"),
         true,
         {"タイルサーバーが応答しません"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(QDir(Path("cache")).removeRecursively());
        tiles.ClearRequests();
        tiles.SetHandler([reply = c.Reply](const RecordedRequest&) { return reply; });
        UseTiles(c.Refused ? QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png")
                                 .arg(FakeHazardService::UnusedPort())
                           : TestSupport::TileTemplate(tiles));
        const QString pdf = Path("no-tiles.pdf");
        QFile::remove(pdf);
        const ToolRun run =
            RunProgram(TOLVERA_REPORT_PATH,
                       {"--csv", Path("sites.csv"), "--table", Path("500Mesh.dat"), "--service",
                        QString::fromStdString(service.BaseUrl()), "-o", pdf});
        EXPECT_EQ(run.Exit, 5) << run.Err;
        ASSERT_EQ(PdfPages(pdf), 4);
        EXPECT_LE(tiles.RequestCount(), c.MostRequests);
        for (int page = 1; page <= 4; ++page) {
            SCOPED_TRACE(page);
            const std::string text = PageText(pdf, page);
            EXPECT_NE(text.find("地図なし：地図タイルを取得できません："), std::string::npos)
                << text;
            for (const std::string& said : c.Said)
                EXPECT_NE(text.find(said), std::string::npos) << said << " not in\n" << text;
            if (page > 1) {
                for (const std::string& value : EveryServiceValue(page - 1))
                    EXPECT_NE(text.find(value), std::string::npos) << value;
            }
            EXPECT_TRUE(TestSupport::PdfPageImages(pdf, page).isEmpty());
        }
        if (c.Reply.status == 503)
            KeepRender(pdf, 2, "failed-map-page");
    }
}

// The longest texts a page can be given still leave every page whole: a very long site name
// (words and one unbroken run), every request and every tile failing with a long reason. No
// word lies past the page's margins or on its footer, and each site page ends with its notes.
TEST_F(ReportTool, LongNamesAndReasonsStayWithinTheirPages) {
    const QString name = QStringLiteral("東京湾岸地区第三工区仮設事務所棟").repeated(8) +
                         QStringLiteral(" PROJECT-") + QStringLiteral("0123456789").repeated(15);
    QFile list(Path("long.csv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("No,現場名,緯度,経度\n1,%1,35.6,139.7\n2,%1,34.7,135.5\n")
                   .arg(name)
                   .toUtf8());
    list.close();
    const std::string reason = "Upstream gateway says " + [] {
        std::string r;
        for (int i = 0; i < 5; ++i)
            r += "the mesh service is temporarily unavailable for scheduled maintenance; ";
        return r;
    }() + "try later";
    service.SetHandler([reason](const RecordedRequest&) { return FakeReply::Status(500, reason); });
    tiles.SetHandler([reason](const RecordedRequest&) { return FakeReply::Status(500, reason); });
    const QString pdf = Path("long.pdf");
    const ToolRun run =
        RunProgram(TOLVERA_REPORT_PATH, {"--csv", Path("long.csv"), "--service",
                                         QString::fromStdString(service.BaseUrl()), "-o", pdf});
    EXPECT_EQ(run.Exit, 5) << run.Err;
    ASSERT_EQ(PdfPages(pdf), 3);
    EXPECT_NE(run.Err.find(reason), std::string::npos) << "the whole reason is on stderr";
    constexpr double Width = 595.276, Height = 841.89, Margin = 14 / 25.4 * 72;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::vector<TestSupport::TPdfWord> words = TestSupport::PdfWords(pdf, page);
        double footerTop = Height;
        for (const TestSupport::TPdfWord& word : words)
            if (word.Text.contains(QStringLiteral("ページ")))
                footerTop = word.Box.top();
        ASSERT_LT(footerTop, Height) << "no footer";
        for (const TestSupport::TPdfWord& word : words) {
            EXPECT_GE(word.Box.left(), Margin - 1) << word.Text.toStdString();
            EXPECT_LE(word.Box.right(), Width - Margin + 1) << word.Text.toStdString();
            if (word.Box.top() < footerTop - 1) {
                EXPECT_LT(word.Box.bottom(), footerTop - 2) << word.Text.toStdString();
            }
        }
        const std::string text = PageText(pdf, page);
        EXPECT_NE(text.find("東京湾岸地区第三工区"), std::string::npos) << text;
        if (page > 1) {
            EXPECT_NE(text.find("Upstreamgatewaysays"), std::string::npos) << text;
            EXPECT_NE(text.find("代わるものではありません。"), std::string::npos) << text;
        }
    }
    KeepRender(pdf, 2, "long-texts-page");
}

// A wrong command line or an unreadable list: the documented status, and no PDF.
TEST_F(ReportTool, BadCommandLinesAndListsWriteNothing) {
    const QString pdf = Path("never.pdf");
    const struct {
        QStringList Arguments;
        int Exit;
        const char* Said = nullptr; // in the message, when given
    } cases[] = {
        {{"--csv", Path("sites.csv")}, 2},
        {{"--csv", Path("sites.csv"), "35.6", "139.7", "-o", pdf}, 2},
        {{"35.6", "-o", pdf}, 2},
        {{"--csv", Path("sites.csv"), "--only", "everything", "-o", pdf}, 2},
        {{"--csv", Path("sites.csv"), "--colour", "-o", pdf}, 2},
        {{"--csv", Path("sites.csv"), "-o", Path("sites.csv")}, 2},
        {{"--csv", Path("no-such.csv"), "--offline", "-o", pdf}, 4},
        {{"--csv", Path("sites.csv"), "--table", Path("no-such.dat"), "--offline", "-o", pdf}, 3},
        // The list's and the service's options, read as tolvera-lookup reads them.
        {{"--csv", Path("sites.csv"), "--delimiter", "pipe", "-o", pdf},
         2,
         "--delimiter takes comma, tab or semicolon"},
        {{"--csv", Path("sites.csv"), "--lat", "緯度", "-o", pdf},
         2,
         "--lat and --lon go together"},
        {{"--csv", Path("sites.csv"), "--lat", "9", "--lon", "10", "--offline", "-o", pdf},
         2,
         "10"},
        {{"35.6", "139.7", "--sheet", "2", "-o", pdf}, 2, "are for --csv"},
        {{"--csv", Path("sites.csv"), "--jobs", "9", "-o", pdf},
         2,
         "--jobs must be a whole number from 1 to 4"},
        {{"--csv", Path("sites.csv"), "--service", "ftp://example.org", "-o", pdf},
         2,
         "--service ftp://example.org is no http or https address"},
        {{"--csv", Path("sites.csv"), "--offline", "--gap", "0", "-o", pdf},
         2,
         "--offline asks no service"},
        {{"--csv", Path("sites.csv"), "--min-level", "street", "-o", pdf}, 2, "--min-level takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const ToolRun run = RunProgram(TOLVERA_REPORT_PATH, c.Arguments);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        EXPECT_FALSE(run.Err.empty());
        if (c.Said) {
            EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        }
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

// One position: its page alone, with its code.
TEST_F(ReportTool, OnePositionGivesItsPage) {
    const QString pdf = Path("one.pdf");
    const ToolRun run = RunProgram(TOLVERA_REPORT_PATH, {"35.6", "139.7", "--offline", "-o", pdf});
    EXPECT_EQ(run.Exit, 5) << run.Err;
    EXPECT_EQ(PdfPages(pdf), 1);
    const ToolRun lookup = RunProgram(TOLVERA_LOOKUP_PATH, {"35.6", "139.7"});
    const std::string text = Squeezed(PdfText(pdf));
    ASSERT_EQ(lookup.Exit, 0);
    EXPECT_NE(text.find("35.6"), std::string::npos) << text;
    const std::size_t code = lookup.Out.find_first_of("0123456789", lookup.Out.find("code"));
    ASSERT_NE(code, std::string::npos) << lookup.Out;
    EXPECT_NE(text.find(lookup.Out.substr(code, 9)), std::string::npos) << lookup.Out << text;
}

// Any position answered, the same values everywhere: the lists below are about their codes.
FakeReply AnyPositionAnswer(const std::string& target) {
    const TAsked asked = Asked(target);
    const TestSupport::TCellBounds cell = TestSupport::QuarterCellAt(asked.Lat, asked.Lon);
    if (AsksTheHazard(target))
        return FakeReply::Ok(TestSupport::MeshInfoGeoJson({{"T30_I45_PS", "0.5"},
                                                           {"T30_I50_PS", "0.4"},
                                                           {"T30_I55_PS", "0.3"},
                                                           {"T30_I60_PS", "0.2"}},
                                                          cell));
    return FakeReply::Ok(TestSupport::MeshInfoGeoJson(
        {{"ARV", "1.5"}, {"AVS", "300"}, {"JCODE", "7"}, {"JNAME", "台地"}}, cell));
}

// The mesh_code column of tolvera-lookup's result (CSV, any delimiter, BOM and CR LF taken off).
std::vector<std::string> LookupCodes(const QString& result, char delimiter) {
    QFile file(result);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << result.toStdString();
    std::string text = file.readAll().toStdString();
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    std::vector<std::string> codes;
    int column = -1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> fields = TestSupport::CsvFields(line, delimiter);
        if (column < 0) {
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i] == "mesh_code")
                    column = static_cast<int>(i);
        } else if (static_cast<std::size_t>(column) < fields.size() && !fields[column].empty()) {
            codes.push_back(fields[column]);
        }
    }
    return codes;
}

// A list is read as tolvera-lookup reads it, with its options: an encoding, a delimiter, a title
// above the header, columns named by number, a workbook's sheet, the Tokyo Datum and survey
// coordinates. Each site's page holds the code tolvera-lookup gives the same list with the
// same options, and there is a page for each site.
TEST_F(ReportTool, ListsAreReadAsTolveraLookupReadsThem) {
    service.SetHandler(FakeHazardService::WithHazardCurves(
        [](const RecordedRequest& request) { return AnyPositionAnswer(request.target); }));
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "CP932"});
    iconv.write(QStringLiteral("現場一覧\n番号;北緯;東経\n1;35.6895;139.6917\n2;34.7025;135.4959\n")
                    .toUtf8());
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished(30000));
    const QByteArray shiftJis = iconv.readAllStandardOutput();
    ASSERT_FALSE(shiftJis.isEmpty());
    // A workbook of two sheets; the sites are on the second.
    TestSupport::RunPython(R"(
import sys, openpyxl
book = openpyxl.Workbook()
book.active.title = "表紙"
book.active.append(["この表には地点はありません"])
sheet = book.create_sheet("地点")
sheet.append(["名称", "緯度", "経度"])
sheet.append(["A", 35.6895, 139.6917])
sheet.append(["B", 43.0686, 141.3508])
sheet.append(["C", 33.5902, 130.4017])
book.save(sys.argv[1])
)",
                           {Path("sites.xlsx")});
    const struct {
        const char* Name;
        const char* File;
        QByteArray Bytes; // empty: the file is made above
        QStringList Options;
        char Delimiter;
        int Sites;
    } cases[] = {
        {"CP932, semicolons, a title row",
         "cp932.csv",
         shiftJis,
         {"--encoding", "cp932", "--delimiter", "semicolon", "--header-row", "2"},
         ';',
         2},
        {"columns by number",
         "numbers.csv",
         "a,b,c,d\nx,139.6917,y,35.6895\nz,135.4959,w,34.7025\n",
         {"--lat", "4", "--lon", "2"},
         ',',
         2},
        {"a workbook's second sheet", "sites.xlsx", {}, {"--sheet", "地点"}, ',', 3},
        {"the Tokyo Datum",
         "tokyo.csv",
         "名称,緯度,経度\nA,35.686276,139.694901\nB,34.699,135.499\n",
         {"--datum", "tokyo"},
         ',',
         2},
        {"plane coordinates of zone IX",
         "plane.csv",
         "点名,X,Y\nA,-7000.000,-30000.000\nB,-35000.123,-6000.5\n",
         {"--plane", "9"},
         ',',
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString list = Path(c.File);
        if (!c.Bytes.isEmpty()) {
            QFile file(list);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.Bytes);
        }
        const QString result = Path("lookup-result.csv");
        const ToolRun lookup =
            RunProgram(TOLVERA_LOOKUP_PATH, QStringList{"--csv", list, "-o", result} + c.Options);
        ASSERT_EQ(lookup.Exit, 0) << lookup.Err;
        const std::vector<std::string> codes = LookupCodes(result, c.Delimiter);
        ASSERT_EQ(codes.size(), std::size_t(c.Sites));

        const QString pdf = Path("list.pdf");
        QFile::remove(pdf);
        const ToolRun run =
            RunProgram(TOLVERA_REPORT_PATH, QStringList{"--csv", list, "--service",
                                                        QString::fromStdString(service.BaseUrl()),
                                                        "--gap", "0", "-o", pdf} +
                                                c.Options);
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(PdfPages(pdf), c.Sites + 1);
        const std::string text = Squeezed(PdfText(pdf));
        for (const std::string& code : codes)
            EXPECT_NE(text.find(code), std::string::npos) << code << " not in\n" << text;
    }
    // A sheet the workbook lacks is a usage error that names the sheets it has; nothing written.
    const QString pdf = Path("no-sheet.pdf");
    const ToolRun run = RunProgram(TOLVERA_REPORT_PATH, {"--csv", Path("sites.xlsx"), "--sheet",
                                                         "現場", "--offline", "-o", pdf});
    EXPECT_EQ(run.Exit, 2) << run.Err;
    EXPECT_NE(run.Err.find("地点"), std::string::npos) << run.Err;
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// On a terminal, standard error shows how many sites are done and the time left; piped, it
// stays quiet. The messages speak Japanese under a Japanese locale.
TEST_F(ReportTool, ProgressOnATerminalAndMessagesInTheUsersLanguage) {
    service.SetHandler(Answers());
    const QString pdf = Path("progress.pdf");
    const QStringList arguments = {"--csv",     Path("sites.csv"),
                                   "--service", QString::fromStdString(service.BaseUrl()),
                                   "--gap",     "0",
                                   "-o",        pdf};
    const ToolRun piped = RunProgram(TOLVERA_REPORT_PATH, arguments);
    ASSERT_EQ(piped.Exit, 0) << piped.Err;
    EXPECT_EQ(piped.Err.find("sites"), std::string::npos) << piped.Err;

    const QString script = QStandardPaths::findExecutable("script");
    if (!script.isEmpty()) {
        QString command = QString::fromUtf8(TOLVERA_REPORT_PATH);
        for (const QString& argument : arguments)
            command += " '" + argument + "'";
        // script gives the tool a pseudo-terminal and copies what it shows to our output.
        const ToolRun shown = RunProgram(script, {"-qec", command, "/dev/null"});
        ASSERT_EQ(shown.Exit, 0) << shown.Err;
        EXPECT_NE(shown.Out.find("3/3 sites"), std::string::npos) << shown.Out;
        EXPECT_NE(shown.Out.find("left"), std::string::npos) << shown.Out;
    }

    QProcessEnvironment japanese = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        japanese.remove(QString::fromLatin1(name));
    japanese.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
    const struct {
        QStringList Arguments;
        const char* Said;
    } cases[] = {
        {{"--csv", Path("sites.csv"), "--only", "all", "-o", pdf}, "--only には"},
        {{"--csv", Path("sites.csv"), "--delimiter", "pipe", "-o", pdf}, "--delimiter には"},
        {{"--csv", Path("sites.csv")}, "-o OUT.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const ToolRun run =
            TestSupport::RunToolProcess(TOLVERA_REPORT_PATH, c.Arguments, japanese, 60000);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("'tolvera-report --help' で"), std::string::npos) << run.Err;
    }
}

// An address list is placed by the address search once; a later --offline report asks nothing
// and places the same addresses from the search's cache, with the same codes as tolvera-lookup.
TEST_F(ReportTool, AddressesAreAskedOnceAndOfflineComeFromTheCache) {
    FakeHazardService search;
    search.SetHandler(TestSupport::AddressSearchHandler(
        {{"東京都新宿区西新宿2-8-1", {{35.689634, 139.692101, "東京都新宿区西新宿二丁目8番"}}},
         {"東京都港区芝公園4-2-8", {{35.658581, 139.745433, "東京都港区芝公園四丁目"}}}}));
    TestSupport::TempSettings settings;
    settings.SetValue(QStringLiteral("map/addressSearchUrl"),
                      QString::fromStdString(search.BaseUrl() + "/search?q="));
    settings.SetValue(QStringLiteral("map/tileUrl"), TestSupport::TileTemplate(tiles));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.ConfigDir());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), Path("cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QFile list(Path("addresses.csv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("現場名,住所\n本社,東京都新宿区西新宿二丁目8-1\n支店,東京都港区芝公園四丁目2-8\n");
    list.close();
    service.SetHandler(FakeHazardService::WithHazardCurves(
        [](const RecordedRequest& request) { return AnyPositionAnswer(request.target); }));

    const QString pdf = Path("addresses.pdf");
    const ToolRun online = TestSupport::RunToolProcess(
        TOLVERA_REPORT_PATH,
        {"--csv", list.fileName(), "--service", QString::fromStdString(service.BaseUrl()), "--gap",
         "0", "--geocode-gap", "100", "-o", pdf},
        environment, 180000);
    ASSERT_EQ(online.Exit, 0) << online.Err;
    EXPECT_EQ(search.RequestCount(), 2u);
    EXPECT_EQ(service.RequestCount(), 2u * 6u);

    const QString result = Path("addresses-lookup.csv");
    const ToolRun lookup = TestSupport::RunToolProcess(
        TOLVERA_LOOKUP_PATH, {"--csv", list.fileName(), "-o", result}, environment, 60000);
    ASSERT_EQ(lookup.Exit, 0) << lookup.Err;
    EXPECT_EQ(search.RequestCount(), 2u) << "tolvera-lookup found both in the cache";
    const std::vector<std::string> codes = LookupCodes(result, ',');
    ASSERT_EQ(codes.size(), 2u);

    search.ClearRequests();
    service.ClearRequests();
    const QString offline = Path("addresses-offline.pdf");
    const ToolRun cached = TestSupport::RunToolProcess(
        TOLVERA_REPORT_PATH, {"--csv", list.fileName(), "--offline", "-o", offline}, environment,
        180000);
    EXPECT_EQ(cached.Exit, 5) << cached.Err; // the service's values are not asked
    EXPECT_EQ(search.RequestCount(), 0u);
    EXPECT_EQ(service.RequestCount(), 0u);
    for (const QString& file : {pdf, offline}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(PdfPages(file), 3);
        const std::string text = Squeezed(PdfText(file));
        for (const std::string& code : codes)
            EXPECT_NE(text.find(code), std::string::npos) << code << " not in\n" << text;
        // The address the search found, and its level, on the site's page.
        EXPECT_NE(text.find("東京都新宿区西新宿二丁目8番（番地/号まで一致）"), std::string::npos)
            << text;
    }
}

} // namespace
