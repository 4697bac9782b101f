// The map page as the program ships it, in the real main window, against a fake hazard service on
// the loopback interface: the settings point the tiles, the address search and the service there.
// The site panel's values and reasons, its plot of the hazard curves, the two cells behind the
// numbers, the layers and their credits, and what the page may ask the program.

#include "app/TolveraUnit.h"
#include "hazard/WireNumber.h"
#include "mesh/HalfSquareGrid.h"
#include "mesh/MeshCode.h"
#include "mesh/TokyoToWgs.h"
#include "rtl/Dialogs.h"
#include "rtl/SysUtils.h"
#include "tests/browser/BrowserHarness.h"
#include "tests/page/MapWindow.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/HazardCurveReplies.h"
#include "toolkit/StdCtrls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>

using namespace BrowserHarness;
using namespace MapWindow;
using TestSupport::FakeReply;
using TestSupport::RecordedRequest;
using TolveraUnit::Form1;
using namespace std::chrono_literals;

namespace {

// What the fake answers, changed by the tests while the service's threads read it.
struct TScript {
    std::mutex Mutex;
    std::function<FakeReply(double lat, double lon)> Ground;
    std::function<FakeReply(double lat, double lon)> Hazard;
    // A hazard curve's reply for its period ("T30").
    std::function<FakeReply(const std::string& period, double lat, double lon)> Curve;
    double HitLat = 35.6895, HitLon = 139.6917;
} gScript;

// The reply's cell is worked out from the requested position, so tests can calculate the same cell
// and compare it with what the page drew.
FakeReply GoodGround(double lat, double lon) {
    return Json(TestSupport::MeshInfoGeoJson(
        {{"ARV", "1.23"}, {"AVS", "345"}, {"JCODE", "13"}, {"JNAME", "ローム台地"}},
        TestSupport::QuarterCellAt(lat, lon)));
}

// The fake service's own curve for the period at the position.
FakeReply GoodCurve(const std::string& period, double lat, double) {
    const int latitude = static_cast<int>(std::lround(lat));
    return Json(TestSupport::HazardCurveJson(
        "53394611", TestSupport::FakeHazardService::CurveFor(period, latitude)));
}

void ResetScript() {
    std::lock_guard lock(gScript.Mutex);
    gScript.Ground = GoodGround;
    gScript.Hazard = GoodHazard;
    gScript.Curve = GoodCurve;
}

// "/map/api/pshm/Y2024/AVR/TTL_MTTL/T30/hzcv.json?..." -> "T30"; empty for any other target.
std::string CurvePeriod(const std::string& target) {
    const std::size_t file = target.find("/hzcv.json?");
    if (target.rfind("/map/api/pshm/Y2024/AVR/TTL_MTTL/", 0) != 0 || file == std::string::npos)
        return {};
    const std::size_t slash = target.rfind('/', file - 1);
    return target.substr(slash + 1, file - slash - 1);
}

FakeReply Answer(const RecordedRequest& request) {
    const std::string& target = request.target;
    auto starts = [&target](const char* prefix) { return target.rfind(prefix, 0) == 0; };
    if (starts("/xyz/") || target.find("REQUEST=GetLegendGraphic") != std::string::npos ||
        target.find("request=GetMap") != std::string::npos)
        return Png();
    if (starts("/search")) {
        std::lock_guard lock(gScript.Mutex);
        return Json(QStringLiteral(R"([{"geometry":{"coordinates":[%1,%2],"type":"Point"},)"
                                   R"("type":"Feature","properties":{"title":"試験の住所"}}])")
                        .arg(gScript.HitLon, 0, 'f', 6)
                        .arg(gScript.HitLat, 0, 'f', 6)
                        .toStdString());
    }
    if (starts("/frame-asks-all.html")) {
        FakeReply reply;
        reply.headers = {{"Content-Type", "text/html"}};
        // Another origin's document asks each of the program's questions in turn, with the key
        // that the map page was given (handed on in its address).
        reply.body = R"(<script>
const key = new URLSearchParams(location.search).get("key");
const said = [];
function ask(kinds) {
  if (!kinds.length) { parent.postMessage(said.join(" "), "*"); return; }
  const x = new XMLHttpRequest();
  x.open("GET", "tolvera://map/" + kinds[0] + "?lat=35.6895&lon=139.6917&key=" +
                encodeURIComponent(key));
  x.onload = function () { said.push(kinds[0] + ":answered"); ask(kinds.slice(1)); };
  x.onerror = function () { said.push(kinds[0] + ":refused"); ask(kinds.slice(1)); };
  x.send();
}
ask(["halfsquare", "ground", "hazard", "curve"]);
</script>)";
        return reply;
    }
    if (starts("/frame.html")) {
        FakeReply reply;
        reply.headers = {{"Content-Type", "text/html"}};
        // A document of another origin inside the map page asks the program's scheme.
        reply.body = R"(<script>
const x = new XMLHttpRequest();
x.open("GET", "tolvera://map/ground?lat=35.6895&lon=139.6917");
x.onload = function () { parent.postMessage("answered " + x.responseText, "*"); };
x.onerror = function () { parent.postMessage("refused " + typeof window.TOLVERA_SETTINGS, "*"); };
x.send();
</script>)";
        return reply;
    }
    double lat = 0, lon = 0;
    if (!TestSupport::PositionOf(target, lat, lon))
        return FakeReply::Status(404, "Not Found");
    if (const std::string period = CurvePeriod(target); !period.empty()) {
        std::function<FakeReply(const std::string&, double, double)> curve;
        {
            std::lock_guard lock(gScript.Mutex);
            curve = gScript.Curve;
        }
        return curve(period, lat, lon);
    }
    std::function<FakeReply(double, double)> make;
    {
        std::lock_guard lock(gScript.Mutex);
        if (starts("/map/api/sstrct/V4/meshinfo.geojson"))
            make = gScript.Ground;
        else if (starts("/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson"))
            make = gScript.Hazard;
    }
    return make ? make(lat, lon) : FakeReply::Status(404, "Not Found");
}

// The position as 取得 reads the boxes the page filled.
TolveraUnit::TLatLon TypedPosition() {
    // Latitude is in the first box and longitude in the second. Call this after a click or a
    // search has filled them, since SetUp leaves both empty.
    return {SysUtils::StoreFloat32(SysUtils::StrToFloat(Form1->LabeledEdit1->Text())),
            SysUtils::StoreFloat32(SysUtils::StrToFloat(Form1->LabeledEdit2->Text()))};
}

// Works out the expected code without the page: the typed WGS 84 position is taken to Tokyo Datum,
// on which the half squares are laid out.
QString CodeOfTypedPosition() {
    TolveraUnit::TLatLon tokyo{};
    TolveraUnit::WgsToTokyo(TypedPosition(), tokyo);
    return TolveraUnit::HalfMeshCode(tokyo.Lat, tokyo.Lon);
}

class SitePanel : public testing::Test {
protected:
    void SetUp() override {
        ResetScript();
        Form1->LabeledEdit1->SetText(QString());
        Form1->LabeledEdit2->SetText(QString());
        SetView(35.6895, 139.6917, 16);
        QTest::qWait(200);
        Service().ClearRequests();
    }
};

TEST_F(SitePanel, AClickAsksBothServicesAndShowsEveryValueAndTheCodeThatTheLookupShows) {
    ASSERT_TRUE(ClickMapAndWait(QPoint(110, 260)));

    // The two GeoJSON requests and the two curves, for the reported position as 取得 asks about
    // it.
    const TolveraUnit::TLatLon at = TypedPosition();
    const std::string position = "?position=" + Hazard::FloatToWireText(at.Lon) + "," +
                                 Hazard::FloatToWireText(at.Lat) + "&epsg=4326";
    std::vector<std::string> asked = TargetsStartingWith("/map/api/");
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "/map/api/pshm/Y2024/AVR/TTL_MTTL/T30/hzcv.json" + position,
                         "/map/api/pshm/Y2024/AVR/TTL_MTTL/T50/hzcv.json" + position,
                         "/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson" + position,
                         "/map/api/sstrct/V4/meshinfo.geojson" + position}));

    const QJsonObject panel = Panel();
    EXPECT_EQ(panel["ARV"].toString(), "1.23");
    EXPECT_EQ(panel["AVS"].toString(), "345 m/s");
    EXPECT_EQ(panel["JNAME"].toString(), QStringLiteral("ローム台地"));
    EXPECT_EQ(panel["T30_I45_PS"].toString(), "98.8%");
    EXPECT_EQ(panel["T30_I50_PS"].toString(), "70.1%");
    EXPECT_EQ(panel["T30_I55_PS"].toString(), "26.3%");
    EXPECT_EQ(panel["T30_I60_PS"].toString(), "4.5%");

    // The service's cell, as its reply drew it.
    const TestSupport::TCellBounds cell = TestSupport::QuarterCellAt(at.Lat, at.Lon);
    const QJsonArray drawn =
        QJsonDocument::fromJson(
            Eval(Browser(), "JSON.stringify(tolveraSite.cell)").toString().toUtf8())
            .array();
    ASSERT_EQ(drawn.size(), 5);
    EXPECT_DOUBLE_EQ(drawn[0].toArray()[0].toDouble(), cell.South);
    EXPECT_DOUBLE_EQ(drawn[2].toArray()[1].toDouble(), cell.East);

    // The half square's label and the panel carry the code; 取得 then shows the same code.
    const QString label =
        Eval(Browser(), "document.querySelector('.tolvera-code').textContent").toString();
    EXPECT_EQ(label, panel["code"].toString());
    QList<TMessageRequest> boxes;
    const TMessagePresenter previous =
        Dialogs::SetMessagePresenter([&boxes](const TMessageRequest& r) { boxes << r; });
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    Dialogs::SetMessagePresenter(previous);
    EXPECT_EQ(Form1->LabeledEdit5->Text(), label);
    EXPECT_EQ(label.size(), 9);
}

TEST_F(SitePanel, TheHalfSquaresCornersAreTheProgramsConversionOfItsGridLines) {
    // These lie far outside the view at zoom 16, so they are reached through the address search
    // and not by clicking.
    const double hits[][2] = {
        {35.6895, 139.6917}, {43.068661, 141.350755}, {26.212401, 127.680932}, {34.0, 135.0}};
    for (const auto& hit : hits) {
        SCOPED_TRACE(std::to_string(hit[0]) + "," + std::to_string(hit[1]));
        {
            // The lock ends with this block, before the button starts a search whose answer needs
            // the same mutex.
            std::lock_guard lock(gScript.Mutex);
            gScript.HitLat = hit[0];
            gScript.HitLon = hit[1];
        }
        // Cleared so that the wait cannot end on the half square of the previous position.
        Eval(Browser(), "tolveraSite.halfSquare = null; true");
        // The text does not matter, since the fake returns HitLat and HitLon for any address.
        Form1->LabeledEdit7->SetText(QStringLiteral("試験"));
        QTest::mouseClick(Form1->Button2->Widget(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil(
            [] { return Eval(Browser(), "!!tolveraSite.halfSquare").toBool() && PanelSettled(); }));
        const QJsonObject square =
            QJsonDocument::fromJson(
                Eval(Browser(), "JSON.stringify(tolveraSite.halfSquare)").toString().toUtf8())
                .object();
        const QString code = square["code"].toString();
        EXPECT_EQ(code, CodeOfTypedPosition());

        Mesh::THalfSquareEdges edges;
        ASSERT_TRUE(Mesh::HalfSquareEdges(code.toStdString(), edges));
        const QJsonArray corners = square["corners"].toArray();
        ASSERT_EQ(corners.size(), 4);
        // The corners run from south-west through south-east and north-east to north-west, the
        // order in which the page lists them.
        const long double expected[4][2] = {{edges.South, edges.West},
                                            {edges.South, edges.East},
                                            {edges.North, edges.East},
                                            {edges.North, edges.West}};
        for (int i = 0; i < 4; ++i) {
            long double tokyoLat, tokyoLon;
            // The page's WGS 84 corners are taken forward and compared with the grid lines in
            // Tokyo Datum, which checks the inverse conversion without repeating it.
            Mesh::WgsToTokyoExtended(corners[i].toArray()[0].toDouble(),
                                     corners[i].toArray()[1].toDouble(), tokyoLat, tokyoLon);
            // The tolerance leaves room for rounding: doubles near 139 degrees are about 3e-14
            // apart.
            EXPECT_NEAR(double(tokyoLat), double(expected[i][0]), 1e-12) << i;
            EXPECT_NEAR(double(tokyoLon), double(expected[i][1]), 1e-12) << i;
        }
        // The marker stands inside the outline (whose sides lean by well under 1e-6 degrees).
        const TolveraUnit::TLatLon at = TypedPosition();
        EXPECT_GT(at.Lat, corners[0].toArray()[0].toDouble() - 1e-6);
        EXPECT_LT(at.Lat, corners[2].toArray()[0].toDouble() + 1e-6);
        EXPECT_GT(at.Lon, corners[3].toArray()[1].toDouble() - 1e-6);
        EXPECT_LT(at.Lon, corners[1].toArray()[1].toDouble() + 1e-6);
    }
}

TEST_F(SitePanel, AnythingButAGoodReplyIsADashWithItsReason) {
    SiteAnswers().SetServiceLimits(1000ms, 1500ms);
    struct Case {
        const char* name;
        std::function<FakeReply(double, double)> ground;
        const char16_t* reason;
    } cases[] = {
        {"over the sea", [](double, double) { return FakeReply::Status(404, "Not Found"); },
         u"この地点のデータはありません（海域など）"},
        {"bad status",
         [](double, double) { return FakeReply::Status(500, "Internal Server Error", "oops"); },
         u"サービスの応答が異常です（HTTP 500）"},
        {"broken JSON",
         [](double, double) { return Json(R"({"type":"FeatureCollection","status":"Succ)"); },
         u"サービスの応答を読めません"},
        {"error status",
         [](double, double) {
             return Json(R"({"type":"FeatureCollection","status":"Error","features":[]})");
         },
         u"サービスがエラーを返しました"},
        {"time-out", [](double lat, double lon) { return GoodGround(lat, lon).WithDelay(4s); },
         u"サービスが時間内に応答しません"},
    };
    int x = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(gScript.Mutex);
            gScript.Ground = c.ground;
        }
        ASSERT_TRUE(ClickMapAndWait(QPoint(x += 20, 300)));
        const QString reason = QString::fromUtf16(c.reason);
        const QJsonObject panel = Panel();
        EXPECT_EQ(panel["reason:ground"].toString(), reason);
        for (const char* key : {"ARV", "AVS", "JNAME"})
            EXPECT_EQ(panel[key].toString(), QStringLiteral("— | ") + reason) << key;
        EXPECT_EQ(panel["T30_I55_PS"].toString(), "26.3%");
        EXPECT_TRUE(Eval(Browser(), "tolveraSite.cell === null").toBool());
        EXPECT_EQ(panel["code"].toString(), CodeOfTypedPosition());
    }
    SiteAnswers().SetServiceLimits(5000ms, 10000ms);
}

// Calls `watch` while the answers of quick clicks come in: until `seen` and the panel is settled,
// and for long enough after for a stale answer to arrive, were one to be shown. False when the
// panel never settled.
bool WatchUntilSettledAndAfter(const std::function<void()>& watch,
                               const std::function<bool()>& seen) {
    if (!WaitUntil([&] {
            watch();
            return seen() && PanelSettled();
        }))
        return false;
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 1500) {
        watch();
        QTest::qWait(20);
    }
    return true;
}

TEST_F(SitePanel, OnlyTheLatestOfSeveralQuickClicksIsShown) {
    {
        std::lock_guard lock(gScript.Mutex);
        // The factor tells which position the reply was for.
        gScript.Ground = [](double lat, double lon) {
            FakeReply reply = Json(
                TestSupport::MeshInfoGeoJson({{"ARV", QString::number(lon, 'f', 6).toStdString()},
                                              {"AVS", "300"},
                                              {"JNAME", "台地"}},
                                             TestSupport::QuarterCellAt(lat, lon)));
            return reply.WithDelay(500ms);
        };
    }
    Eval(Browser(), "tolveraSite.position = null; true");
    for (int x : {80, 130, 180})
        ClickMap(QPoint(x, 300));
    // What the panel shows while the answers come in (the first click's is fetched, the second's
    // gives way, the third's comes last), until the third's is shown and for long enough after
    // for a stale answer to arrive, were one to be shown.
    std::set<QString> factorsShown, reasonsShown;
    const auto watch = [&] {
        if (!Eval(Browser(), "tolveraSite.position !== null").toBool())
            return;
        const QJsonObject panel = Panel();
        factorsShown.insert(panel["ARV"].toString());
        reasonsShown.insert(panel["reason:ground"].toString());
    };
    ASSERT_TRUE(WatchUntilSettledAndAfter(watch, [&] { return !factorsShown.empty(); }));
    const TolveraUnit::TLatLon last = TypedPosition();
    const QString lastFactor = QString::number(double(last.Lon), 'f', 6);
    EXPECT_EQ(Panel()["ARV"].toString(), lastFactor);
    // Only "…" and the marker's own answer: never an earlier click's answer, nor its giving way.
    EXPECT_EQ(factorsShown, (std::set<QString>{QStringLiteral("…"), lastFactor}));
    EXPECT_EQ(reasonsShown, std::set<QString>{QString()});
    // The first went out at once; the second gave way to the third before it was made.
    const std::vector<std::string> asked = TargetsStartingWith("/map/api/sstrct/");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].find(Hazard::FloatToWireText(last.Lon)), std::string::npos);
}

// The curves' plot as the page drew it, from the SVG's own attributes: the ticks where each
// decade of the velocity and of the probability stands, the velocity's labels with the room
// each takes, and every curve's points in order.
struct TDrawnPlot {
    bool Shown = false;
    double Width = 0;
    std::vector<std::pair<double, double>> LevelTicks;       // decade, x
    std::vector<std::pair<double, double>> ProbabilityTicks; // decade, y
    std::vector<QString> LevelLabels;                        // a tick's label, "" when thinned
    std::vector<std::pair<double, double>> LabelRooms;       // a shown label's left, right
    std::pair<double, double> CaptionRoom;                   // the velocity caption's left, right
    QString Caption;
    std::map<QString, std::vector<QPointF>> Points; // period -> the points' centres
    std::map<QString, QString> Lines;               // period -> the line's points
};

TDrawnPlot DrawnPlot() {
    const QJsonObject plot = QJsonDocument::fromJson(Eval(Browser(), R"((() => {
        const svg = document.querySelector(".tolvera-curve-plot");
        const box = svg.getBoundingClientRect();
        const room = t => { const b = t.getBBox(); return [b.x, b.x + b.width]; };
        const caption = Array.from(svg.querySelectorAll("text.axis-title")).find(
            t => t.textContent.includes("cm/s"));
        const out = {shown: !svg.hasAttribute("hidden") && box.width > 0 && box.height > 0,
                     width: Number(svg.getAttribute("width")), level: [], probability: [],
                     labels: [], rooms: [], caption: caption ? caption.textContent : "",
                     captionRoom: caption ? room(caption) : [0, 0], points: {}, lines: {}};
        svg.querySelectorAll("g.tick-level").forEach(g => {
            out.level.push([Number(g.getAttribute("data-decade")),
                            Number(g.querySelector("line").getAttribute("x1"))]);
            const label = g.querySelector("text");
            out.labels.push(label ? label.textContent : "");
            if (label) out.rooms.push(room(label));
        });
        svg.querySelectorAll("g.tick-probability").forEach(g => out.probability.push(
            [Number(g.getAttribute("data-decade")),
             Number(g.querySelector("line").getAttribute("y1"))]));
        svg.querySelectorAll("g.curve").forEach(g => {
            const period = g.getAttribute("data-period");
            out.lines[period] = g.querySelector("polyline").getAttribute("points");
            out.points[period] = Array.from(g.querySelectorAll("circle.point")).map(
                c => [Number(c.getAttribute("cx")), Number(c.getAttribute("cy"))]);
        });
        return JSON.stringify(out);
    })())")
                                                         .toString()
                                                         .toUtf8())
                                 .object();
    const auto pairOf = [](const QJsonValue& v) {
        return std::pair{v.toArray()[0].toDouble(), v.toArray()[1].toDouble()};
    };
    TDrawnPlot drawn;
    drawn.Shown = plot["shown"].toBool();
    drawn.Width = plot["width"].toDouble();
    for (const QJsonValue& t : plot["level"].toArray())
        drawn.LevelTicks.push_back(pairOf(t));
    for (const QJsonValue& t : plot["probability"].toArray())
        drawn.ProbabilityTicks.push_back(pairOf(t));
    for (const QJsonValue& t : plot["labels"].toArray())
        drawn.LevelLabels.push_back(t.toString());
    for (const QJsonValue& t : plot["rooms"].toArray())
        drawn.LabelRooms.push_back(pairOf(t));
    drawn.Caption = plot["caption"].toString();
    drawn.CaptionRoom = pairOf(plot["captionRoom"]);
    const QJsonObject points = plot["points"].toObject();
    for (auto it = points.begin(); it != points.end(); ++it)
        for (const QJsonValue& p : it.value().toArray())
            drawn.Points[it.key()].push_back(QPointF(pairOf(p).first, pairOf(p).second));
    const QJsonObject lines = plot["lines"].toObject();
    for (auto it = lines.begin(); it != lines.end(); ++it)
        drawn.Lines[it.key()] = it.value().toString();
    return drawn;
}

// Where a value stands on a log axis: its logarithm interpolated straight between the two of
// the axis's (decade, place) ticks that enclose it.
double OnDecades(const std::vector<std::pair<double, double>>& ticks, double value) {
    std::vector<std::pair<double, double>> sorted = ticks;
    std::sort(sorted.begin(), sorted.end());
    const double decades = std::log10(value);
    std::size_t upper = 1;
    while (upper + 1 < sorted.size() && sorted[upper].first < decades)
        ++upper;
    const auto& [a, placeA] = sorted[upper - 1];
    const auto& [b, placeB] = sorted[upper];
    return placeA + (decades - a) / (b - a) * (placeB - placeA);
}

std::vector<double> Decades(const std::vector<std::pair<double, double>>& ticks) {
    std::vector<double> decades;
    for (const auto& [decade, place] : ticks)
        decades.push_back(decade);
    return decades;
}

// Each of `drawn` where its (level, probability) belongs against the plot's own ticks, to the
// hundredth of a pixel the page writes; and the line through them and nothing else.
void ExpectOnTheirTicks(const TDrawnPlot& plot, const QString& period,
                        const std::vector<std::pair<double, double>>& given) {
    const std::vector<QPointF>& drawn = plot.Points.at(period);
    ASSERT_EQ(drawn.size(), given.size());
    QStringList line;
    for (std::size_t i = 0; i < given.size(); ++i) {
        EXPECT_NEAR(drawn[i].x(), OnDecades(plot.LevelTicks, given[i].first), 0.011) << i;
        EXPECT_NEAR(drawn[i].y(), OnDecades(plot.ProbabilityTicks, given[i].second), 0.011) << i;
        line << QStringLiteral("%1,%2").arg(drawn[i].x(), 0, 'f', 2).arg(drawn[i].y(), 0, 'f', 2);
    }
    EXPECT_EQ(plot.Lines.at(period), line.join(' '));
}

std::set<QString> DrawnPeriods() {
    std::set<QString> periods;
    for (const auto& [period, points] : DrawnPlot().Points)
        periods.insert(period);
    return periods;
}

TEST_F(SitePanel, TheCurvesArePlottedWithEachPointOnItsTicks) {
    {
        std::lock_guard lock(gScript.Mutex);
        // The 50-year curve begins at a level of 0 and ends at a probability of 0, as the
        // service's may: a log axis holds neither.
        gScript.Curve = [](const std::string& period, double lat, double lon) {
            if (period != "T50")
                return GoodCurve(period, lat, lon);
            TestSupport::CurveTexts points =
                TestSupport::FakeHazardService::CurveFor(period, std::lround(lat));
            points.insert(points.begin(), {"0", "1"});
            points.emplace_back("160", "0");
            return Json(TestSupport::HazardCurveJson("53394611", points));
        };
    }
    ASSERT_TRUE(ClickMapAndWait(QPoint(110, 260)));
    const QJsonObject panel = Panel();
    EXPECT_EQ(panel["curve:T30"].toString(), QStringLiteral("30年"));
    EXPECT_EQ(panel["curve:T50"].toString(), QStringLiteral("50年"));
    EXPECT_EQ(panel["reason:curve"].toString(), QString());

    const TDrawnPlot plot = DrawnPlot();
    EXPECT_TRUE(plot.Shown);
    // The velocity from the decade below 5 cm/s to the one above 80; the probability from 1
    // down to the lowest one's decade (0.021 for 30 years).
    EXPECT_EQ(Decades(plot.LevelTicks), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(plot.LevelLabels, (std::vector<QString>{"1", "10", "100"}));
    EXPECT_EQ(Decades(plot.ProbabilityTicks), (std::vector<double>{0, -1, -2}));
    EXPECT_EQ(plot.Caption, QStringLiteral("工学的基盤の最大速度（cm/s）"));
    EXPECT_GE(plot.CaptionRoom.first, 0);
    EXPECT_LE(plot.CaptionRoom.second, plot.Width);

    const int latitude = static_cast<int>(std::lround(double(TypedPosition().Lat)));
    ASSERT_EQ(plot.Points.size(), 2u);
    for (const char* period : {"T30", "T50"}) {
        SCOPED_TRACE(period);
        std::vector<std::pair<double, double>> given;
        for (const auto& [level, probability] :
             TestSupport::FakeHazardService::CurveFor(period, latitude))
            given.emplace_back(std::stod(level), std::stod(probability));
        ExpectOnTheirTicks(plot, QString::fromLatin1(period), given);
    }
    const QString folder = QStringLiteral(TOLVERA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QTest::qWait(500); // for the view to draw what the page shows
    EXPECT_TRUE(Form1->Widget()->grab().save(folder + "/site-panel-curves.png"));
}

TEST_F(SitePanel, TheVelocityAxisSpansTheLevelsDecadesAndLabelsThemWithoutOverlap) {
    ASSERT_TRUE(ClickMapAndWait(QPoint(110, 260)));
    using TPoints = std::vector<std::pair<double, double>>;
    struct Case {
        const char* name;
        TPoints given, drawn;
        std::vector<double> decades;
        std::vector<QString> labels; // "" where a label is left out for want of room
    } cases[] = {
        {"the service's levels from 0",
         {{0, 1}, {0.5, 0.99}, {1, 0.9}, {2, 0.6}, {5, 0.3}, {20, 0.05}, {100, 0.004}, {400, 1e-4}},
         {{0.5, 0.99}, {1, 0.9}, {2, 0.6}, {5, 0.3}, {20, 0.05}, {100, 0.004}, {400, 1e-4}},
         {-1, 0, 1, 2, 3},
         {"0.1", "1", "10", "100", "1000"}},
        {"levels on decades",
         {{10, 0.5}, {20, 0.2}, {50, 0.1}, {100, 0.01}},
         {{10, 0.5}, {20, 0.2}, {50, 0.1}, {100, 0.01}},
         {1, 2},
         {"10", "100"}},
        {"one level", {{30, 0.2}}, {{30, 0.2}}, {1, 2}, {"10", "100"}},
        {"one level on a decade", {{1000, 0.2}}, {{1000, 0.2}}, {3, 4}, {"1000", "10000"}},
        {"a level too small for any curve",
         {{0.0005, 0.9}, {1, 0.5}, {3, 0.1}},
         {{1, 0.5}, {3, 0.1}},
         {0, 1},
         {"1", "10"}},
        {"every decade the axis may span",
         {{0.002, 0.99}, {0.05, 0.9}, {3, 0.5}, {700, 0.01}, {9000, 0.001}},
         {{0.002, 0.99}, {0.05, 0.9}, {3, 0.5}, {700, 0.01}, {9000, 0.001}},
         {-3, -2, -1, 0, 1, 2, 3, 4},
         {"0.001", "", "0.1", "", "10", "", "1000", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonArray points;
        for (const auto& [level, probability] : c.given)
            points.append(QJsonArray{level, probability});
        Eval(Browser(), QStringLiteral(R"(showCurves({curves: [
            {period: "T30", label: "30年", points: %1}]}); true)")
                            .arg(QString::fromUtf8(QJsonDocument(points).toJson())));
        const TDrawnPlot plot = DrawnPlot();
        EXPECT_EQ(Decades(plot.LevelTicks), c.decades);
        EXPECT_EQ(plot.LevelLabels, c.labels);
        ExpectOnTheirTicks(plot, QStringLiteral("T30"), c.drawn);
        // Every label shown lies inside the plot, clear of its neighbours.
        for (std::size_t i = 0; i < plot.LabelRooms.size(); ++i) {
            EXPECT_GE(plot.LabelRooms[i].first, 0) << i;
            EXPECT_LE(plot.LabelRooms[i].second, plot.Width) << i;
            if (i > 0) {
                EXPECT_LT(plot.LabelRooms[i - 1].second, plot.LabelRooms[i].first) << i;
            }
        }
    }
}

TEST_F(SitePanel, ACurveThatCannotBeHadIsADashWithItsReason) {
    SiteAnswers().SetServiceLimits(1000ms, 1500ms);
    using TCurve = std::function<FakeReply(const std::string&, double, double)>;
    const TCurve notFound = [](const std::string&, double, double) {
        return FakeReply::Status(404, "Not Found");
    };
    const TCurve failing = [](const std::string&, double, double) {
        return FakeReply::Status(500, "Internal Server Error", "oops");
    };
    const TCurve rising = [](const std::string&, double, double) {
        return Json(TestSupport::HazardCurveJson("1", {{"5", "0.2"}, {"10", "0.3"}}));
    };
    const TCurve zeros = [](const std::string&, double, double) {
        return Json(TestSupport::HazardCurveJson("1", {{"5", "0"}, {"10", "0.000"}}));
    };
    // The one point above probability 0 is at the level 0, which a log axis cannot hold.
    const TCurve fromZero = [](const std::string&, double, double) {
        return Json(TestSupport::HazardCurveJson("1", {{"0", "0.9"}, {"5", "0"}}));
    };
    const TCurve late = [](const std::string& period, double lat, double lon) {
        return GoodCurve(period, lat, lon).WithDelay(4s);
    };
    const QString http500 = QStringLiteral("サービスの応答が異常です（HTTP 500）");
    const QString sea = QStringLiteral("この地点のデータはありません（海域など）");
    const QString rises = QStringLiteral(
        "ハザードカーブの 2 点目が前の点と矛盾します（最大速度が増えないか、確率が増えています）");
    const QString noPoints = QStringLiteral("描ける点がありません");
    const QString timedOut = QStringLiteral("サービスが時間内に応答しません");
    struct Case {
        const char* name;
        TCurve t30, t50;
        QString shown30, shown50; // a legend entry, with " | " and its reason when it has one
        QString reasons;          // the group's reason line
        std::set<QString> drawn;
    } cases[] = {
        {"the 50 years' failed",
         GoodCurve,
         failing,
         "30年",
         "50年 — | " + http500,
         "50年: " + http500,
         {"T30"}},
        {"neither",
         notFound,
         notFound,
         "30年 — | " + sea,
         "50年 — | " + sea,
         "30年: " + sea + "\n50年: " + sea,
         {}},
        {"a rising curve",
         rising,
         GoodCurve,
         "30年 — | " + rises,
         "50年",
         "30年: " + rises,
         {"T50"}},
        {"only zeros",
         zeros,
         GoodCurve,
         "30年 — | " + noPoints,
         "50年",
         "30年: " + noPoints,
         {"T50"}},
        {"only a level of 0",
         GoodCurve,
         fromZero,
         "30年",
         "50年 — | " + noPoints,
         "50年: " + noPoints,
         {"T30"}},
        {"too late", late, GoodCurve, "30年 — | " + timedOut, "50年", "30年: " + timedOut, {"T50"}},
    };
    int x = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(gScript.Mutex);
            gScript.Curve = [t30 = c.t30, t50 = c.t50](const std::string& period, double lat,
                                                       double lon) {
                return period == "T30" ? t30(period, lat, lon) : t50(period, lat, lon);
            };
        }
        ASSERT_TRUE(ClickMapAndWait(QPoint(x += 20, 300)));
        const QJsonObject panel = Panel();
        EXPECT_EQ(panel["curve:T30"].toString(), c.shown30);
        EXPECT_EQ(panel["curve:T50"].toString(), c.shown50);
        EXPECT_EQ(panel["reason:curve"].toString(), c.reasons);
        EXPECT_EQ(DrawnPeriods(), c.drawn);
        EXPECT_EQ(DrawnPlot().Shown, !c.drawn.empty());
        // The other values stand.
        EXPECT_EQ(panel["ARV"].toString(), "1.23");
        EXPECT_EQ(panel["T30_I55_PS"].toString(), "26.3%");
        if (c.drawn == std::set<QString>{"T30"}) {
            // The window's map is shorter than the panel with a reason in it: the panel scrolls
            // to its end, which lies inside the map, and scrolls back.
            EXPECT_TRUE(Eval(Browser(), R"((() => {
                const body = document.querySelector(".tolvera-site-body");
                body.scrollTop = body.scrollHeight;
                const end = document.querySelector(".tolvera-curve-legend").getBoundingClientRect();
                const box = body.getBoundingClientRect();
                return body.scrollTop > 0 && end.bottom <= box.bottom + 0.5 &&
                       box.bottom <= window.innerHeight;
            })())")
                            .toBool());
            const QString folder = QStringLiteral(TOLVERA_SCREENSHOT_DIR);
            QDir().mkpath(folder);
            QTest::qWait(500); // for the view to draw what the page shows
            EXPECT_TRUE(Form1->Widget()->grab().save(folder + "/site-panel-curve-failed.png"));
            Eval(Browser(), "document.querySelector('.tolvera-site-body').scrollTop = 0; true");
        }
    }
    SiteAnswers().SetServiceLimits(5000ms, 10000ms);
}

TEST_F(SitePanel, TheCurvesTextsAreTextAndOnlyPointsALogAxisHoldsAreDrawn) {
    ASSERT_TRUE(ClickMapAndWait(QPoint(110, 260)));
    // The page's own drawing given markup where texts go: it must show the markup as it is.
    Eval(Browser(), R"(showCurves({curves: [
        {period: "T30", label: "<img src=x onerror=\"window.pwned=1\">",
         points: [[0, 0.9], [-1, 0.9], [Infinity, 0.8], [NaN, 0.8], [5, 0.5], [10, 0.25],
                  [20, Infinity], [30, NaN], [40, 0], [50, -0.1], [60, 1.5], [200, 1e-12],
                  [1e6, 1e-13], [7, "0.3"], ["8", 0.3], [9]]},
        {period: "T50", label: "<b>50</b>", reason: "<i onmouseover=\"window.pwned=1\">x</i>"}]});
        true)");
    const QJsonObject panel = Panel();
    EXPECT_EQ(panel["curve:T30"].toString(), R"(<img src=x onerror="window.pwned=1">)");
    EXPECT_EQ(panel["curve:T50"].toString(),
              QStringLiteral(R"(<b>50</b> — | <i onmouseover="window.pwned=1">x</i>)"));
    EXPECT_EQ(panel["reason:curve"].toString(),
              QStringLiteral(R"(<b>50</b>: <i onmouseover="window.pwned=1">x</i>)"));
    EXPECT_TRUE(Eval(Browser(), "!document.querySelector('.tolvera-site img, .tolvera-site b, "
                                ".tolvera-site i') && typeof window.pwned === 'undefined'")
                    .toBool());
    // Levels not finite, not above 0 or beyond any curve's, probabilities not finite, not above
    // 0 or above 1, and points that are not two numbers are left out; a probability below the
    // axis's lowest decade stands on its floor.
    TDrawnPlot plot = DrawnPlot();
    const std::vector<QPointF>& points = plot.Points[QStringLiteral("T30")];
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(Decades(plot.LevelTicks), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_NEAR(points[0].x(), OnDecades(plot.LevelTicks, 5), 0.011);
    EXPECT_NEAR(points[2].x(), OnDecades(plot.LevelTicks, 200), 0.011);
    ASSERT_FALSE(plot.ProbabilityTicks.empty());
    EXPECT_EQ(plot.ProbabilityTicks.back().first, -8);
    EXPECT_NEAR(points[2].y(), plot.ProbabilityTicks.back().second, 0.011);
}

TEST_F(SitePanel, OnlyTheLatestOfSeveralQuickClicksCurvesIsShown) {
    {
        std::lock_guard lock(gScript.Mutex);
        // The first probability tells which position the curve was for.
        gScript.Curve = [](const std::string& period, double, double lon) {
            const double first = 0.2 + std::fmod(lon * 100, 1.0) * 0.5;
            return Json(TestSupport::HazardCurveJson(
                            "1", TestSupport::FallingCurve(period == "T30" ? first : first + 0.1)))
                .WithDelay(500ms);
        };
    }
    Eval(Browser(), "tolveraSite.position = null; true");
    for (int x : {80, 130, 180})
        ClickMap(QPoint(x, 300));
    // The first point's place on the 30-year curve, whenever a curve is drawn, until the last
    // click's is and for long enough after for a stale one to arrive.
    std::set<std::pair<double, double>> firstPoints;
    const auto watch = [&] {
        // Until the page takes the first click, it still shows the test before's plot.
        if (!Eval(Browser(), "tolveraSite.position !== null").toBool())
            return;
        const TDrawnPlot plot = DrawnPlot();
        const auto t30 = plot.Points.find(QStringLiteral("T30"));
        if (t30 != plot.Points.end() && !t30->second.empty())
            firstPoints.insert({t30->second[0].x(), t30->second[0].y()});
    };
    ASSERT_TRUE(WatchUntilSettledAndAfter(watch, [&] { return !firstPoints.empty(); }));
    // The first click's 30-year curve was fetched and its 50-year one never asked; the second
    // click gave way before anything was asked; the third's two curves came last.
    const std::vector<std::string> asked =
        TargetsStartingWith("/map/api/pshm/Y2024/AVR/TTL_MTTL/T");
    ASSERT_EQ(asked.size(), 3u);
    const TolveraUnit::TLatLon last = TypedPosition();
    const std::string lastPosition = Hazard::FloatToWireText(last.Lon);
    EXPECT_EQ(CurvePeriod(asked[0]), "T30");
    EXPECT_EQ(asked[0].find(lastPosition), std::string::npos);
    EXPECT_NE(asked[1].find("/T30/hzcv.json?position=" + lastPosition), std::string::npos);
    EXPECT_NE(asked[2].find("/T50/hzcv.json?position=" + lastPosition), std::string::npos);
    // Only the last click's curve was ever drawn, where its first point belongs.
    const TDrawnPlot plot = DrawnPlot();
    const double first = 0.2 + std::fmod(std::stod(lastPosition) * 100, 1.0) * 0.5;
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", first);
    ASSERT_EQ(firstPoints.size(), 1u) << firstPoints.size() << " curves drawn";
    EXPECT_NEAR(firstPoints.begin()->second, OnDecades(plot.ProbabilityTicks, std::stod(text)),
                0.011);
}

TEST_F(SitePanel, MovingTheMapAsksNothing) {
    const QString before = Form1->LabeledEdit1->Text();
    // Drag the map with the mouse, then zoom with the wheel and the zoom buttons.
    QTest::mousePress(Surface(), Qt::LeftButton, {}, QPoint(150, 300));
    // Ten moves of 8 pixels right and 5 up, with a pause after each so the page can follow the
    // drag.
    for (int step = 1; step <= 10; ++step) {
        // The event is built by hand so that it states the left button as held; no button changes
        // during a move, hence NoButton as its cause.
        QMouseEvent move(QEvent::MouseMove, QPointF(150 + 8 * step, 300 - 5 * step),
                         Surface()->mapToGlobal(QPointF(150 + 8 * step, 300 - 5 * step)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Surface(), &move);
        QTest::qWait(20);
    }
    QTest::mouseRelease(Surface(), Qt::LeftButton, {}, QPoint(230, 250));
    QTest::qWait(300);
    Eval(Browser(), "document.querySelector('.leaflet-control-zoom-out').click(); true");
    // Lets the zoom animation end before the centre and zoom are read.
    QTest::qWait(800);
    const double centreLat = Eval(Browser(), "tolveraMap.getCenter().lat").toDouble();
    // Guards the checks below, which would also pass if the mouse events had never reached the
    // map.
    EXPECT_NE(centreLat, 35.6895) << "the drag did not move the map";
    EXPECT_EQ(Eval(Browser(), "tolveraMap.getZoom()").toInt(), 15);
    EXPECT_TRUE(TargetsStartingWith("/map/api/").empty());
    EXPECT_EQ(Form1->LabeledEdit1->Text(), before);
}

QString Attribution() {
    return Eval(Browser(), "document.querySelector('.leaflet-control-attribution').textContent")
        .toString();
}

TEST_F(SitePanel, OverlaysAskTheServicesMapsByLayerAndAreCreditedWhileOn) {
    struct Case {
        const char16_t* label;
        const char* path;
        const char* layer;
    } cases[] = {
        {u"表層地盤増幅率（2020年）", "/map/wms/sstrct/V4?", "Z-V4-JAPAN-AMP-VS400_M250-IDARV2"},
        {u"震度6弱以上の30年確率（2024年）", "/map/wms/pshm/Y2024?",
         "P-Y2024-MAP-AVR-TTL_MTTL-T30_I55_PS"}};
    EXPECT_TRUE(Attribution().contains(QStringLiteral("地理院タイル")));
    EXPECT_FALSE(Attribution().contains(QStringLiteral("J-SHIS")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        Service().ClearRequests();
        ToggleLayer(QString::fromUtf16(c.label));
        ASSERT_TRUE(WaitUntil([&] {
            int maps = 0, legends = 0;
            for (const std::string& t : TargetsStartingWith(c.path)) {
                maps += t.find("request=GetMap") != std::string::npos;
                legends += t.find("REQUEST=GetLegendGraphic") != std::string::npos;
            }
            return maps > 0 && legends > 0;
        }));
        for (const std::string& t : TargetsStartingWith(c.path)) {
            const QUrlQuery q(QUrl(QString::fromStdString(t)));
            const bool legend = t.find("GetLegendGraphic") != std::string::npos;
            EXPECT_EQ(q.queryItemValue(legend ? "LAYER" : "layers"), c.layer) << t;
            EXPECT_EQ(q.queryItemValue(legend ? "VERSION" : "version"), "1.3.0") << t;
        }
        EXPECT_TRUE(Attribution().contains(QStringLiteral("J-SHIS")));
        // The legend the service drew, and an opacity that follows the slider.
        ASSERT_TRUE(WaitUntil([] {
            return Eval(Browser(),
                        "!!document.querySelector('.tolvera-overlay-legend:not([hidden])')")
                .toBool();
        }));
        EXPECT_EQ(Eval(Browser(), R"((() => {
            const s = document.querySelector(".tolvera-overlay input[type=range]");
            s.value = "25"; s.dispatchEvent(new Event("input"));
            return document.querySelector(".leaflet-tile-pane > .leaflet-layer:last-child")
                .style.opacity;
        })())")
                      .toString(),
                  "0.25");
        ToggleLayer(QString::fromUtf16(c.label));
        EXPECT_FALSE(Attribution().contains(QStringLiteral("J-SHIS")));
        EXPECT_TRUE(Eval(Browser(), "document.querySelector('.tolvera-overlays').hidden").toBool());
    }

    // The pale map comes from the standard map's host, and is credited the same.
    Service().ClearRequests();
    ToggleLayer(QStringLiteral("淡色地図"));
    ASSERT_TRUE(WaitUntil([] { return !TargetsStartingWith("/xyz/pale/").empty(); }));
    EXPECT_TRUE(Attribution().contains(QStringLiteral("地理院タイル")));
    ToggleLayer(QStringLiteral("標準地図"));
}

TEST_F(SitePanel, OnlyTheMapPageMayAskTheProgramAndSeeItsSettings) {
    // The settings stand as the program handed them.
    EXPECT_EQ(
        Eval(Browser(), "window.TOLVERA_SETTINGS = {}; TOLVERA_SETTINGS.serviceBaseUrl").toString(),
        QString::fromStdString(Service().BaseUrl()));
    EXPECT_EQ(Eval(Browser(), "TOLVERA_SETTINGS.addressSearchUrl = 'x'; "
                              "TOLVERA_SETTINGS.addressSearchUrl")
                  .toString(),
              QString::fromStdString(Service().BaseUrl()) + "/search?q=");

    // A document of another origin inside the page is refused, and gets no settings.
    Eval(Browser(), QStringLiteral(R"(window.frameSaid = "";
        window.addEventListener("message", e => { window.frameSaid = String(e.data); });
        const f = document.createElement("iframe");
        f.src = "%1/frame.html"; document.body.appendChild(f); true)")
                        .arg(QString::fromStdString(Service().BaseUrl())));
    ASSERT_TRUE(
        WaitUntil([] { return !Eval(Browser(), "window.frameSaid").toString().isEmpty(); }));
    EXPECT_EQ(Eval(Browser(), "window.frameSaid").toString(), "refused undefined");
    EXPECT_TRUE(TargetsStartingWith("/map/api/").empty());
    Eval(Browser(), "document.querySelector('iframe').remove(); true");

    // Not one of its questions, not even the half square that the program answers itself, even
    // with the map page's key; the map page, asking the same, gets the answers.
    Eval(Browser(), QStringLiteral(R"(window.frameSaid = "";
        const g = document.createElement("iframe");
        g.src = "%1/frame-asks-all.html?key=" + encodeURIComponent(TOLVERA_SETTINGS.siteKey);
        document.body.appendChild(g); true)")
                        .arg(QString::fromStdString(Service().BaseUrl())));
    ASSERT_TRUE(
        WaitUntil([] { return !Eval(Browser(), "window.frameSaid").toString().isEmpty(); }));
    EXPECT_EQ(Eval(Browser(), "window.frameSaid").toString(),
              "halfsquare:refused ground:refused hazard:refused curve:refused");
    EXPECT_TRUE(TargetsStartingWith("/map/api/").empty());
    Eval(Browser(), "document.querySelector('iframe').remove(); true");
    Eval(Browser(), R"(window.pageSaid = "";
        const x = new XMLHttpRequest();
        x.open("GET", "tolvera://map/halfsquare?lat=35.6895&lon=139.6917&key=" +
                      encodeURIComponent(TOLVERA_SETTINGS.siteKey));
        x.onload = () => { window.pageSaid = "answered " + JSON.parse(x.responseText).code; };
        x.onerror = () => { window.pageSaid = "refused"; };
        x.send(); true)");
    ASSERT_TRUE(WaitUntil([] { return !Eval(Browser(), "window.pageSaid").toString().isEmpty(); }));
    EXPECT_TRUE(Eval(Browser(), "window.pageSaid").toString().startsWith("answered 5339"))
        << Eval(Browser(), "window.pageSaid").toString().toStdString();
}

TEST_F(SitePanel, ScreenshotsWithThePanelOpenAndFolded) {
    ASSERT_TRUE(ClickMapAndWait(QPoint(110, 260)));
    // Gives the engine time to paint before the window is grabbed.
    QTest::qWait(500);
    const QString folder = QStringLiteral(TOLVERA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // Checks that the image can be written, not what it shows.
    EXPECT_TRUE(Form1->Widget()->grab().save(folder + "/site-panel-open.png"));
    Eval(Browser(), "document.querySelector('.tolvera-site-fold').click(); true");
    EXPECT_TRUE(Eval(Browser(), "document.querySelector('.tolvera-site-body').hidden").toBool());
    QTest::qWait(500);
    EXPECT_TRUE(Form1->Widget()->grab().save(folder + "/site-panel-folded.png"));
    // Opens the panel again, which both tests the way back and leaves the shared page as it was.
    Eval(Browser(), "document.querySelector('.tolvera-site-fold').click(); true");
    EXPECT_FALSE(Eval(Browser(), "document.querySelector('.tolvera-site-body').hidden").toBool());
}

} // namespace

int main(int argc, char** argv) {
    ResetScript();
    return MapWindow::RunTests(argc, argv, Answer);
}
