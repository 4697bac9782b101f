// The map page as the program ships it, in the real main window, against a fake hazard service on
// the loopback interface: the settings point the tiles, the address search and the service there.
// The site panel's values and reasons, the two cells behind the numbers, the layers and their
// credits, and what the page may ask the program.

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
#include "toolkit/StdCtrls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QWebEngineView>
#include <algorithm>
#include <gtest/gtest.h>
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
    double HitLat = 35.6895, HitLon = 139.6917;
} gScript;

FakeReply GoodGround(double lat, double lon) {
    return Json(TestSupport::MeshInfoGeoJson(
        {{"ARV", "1.23"}, {"AVS", "345"}, {"JCODE", "13"}, {"JNAME", "ローム台地"}},
        TestSupport::QuarterCellAt(lat, lon)));
}

void ResetScript() {
    std::lock_guard lock(gScript.Mutex);
    gScript.Ground = GoodGround;
    gScript.Hazard = GoodHazard;
}

// "position=LON,LAT" of a mesh-information request.
bool PositionOf(const std::string& target, double& lat, double& lon) {
    const QUrlQuery query(QUrl(QString::fromStdString(target)));
    const QStringList parts = query.queryItemValue(QStringLiteral("position")).split(',');
    if (parts.size() != 2)
        return false;
    lon = parts[0].toDouble();
    lat = parts[1].toDouble();
    return true;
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
ask(["halfsquare", "ground", "hazard"]);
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
    if (!PositionOf(target, lat, lon))
        return FakeReply::Status(404, "Not Found");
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
    return {SysUtils::StoreFloat32(SysUtils::StrToFloat(Form1->LabeledEdit1->Text())),
            SysUtils::StoreFloat32(SysUtils::StrToFloat(Form1->LabeledEdit2->Text()))};
}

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

    // The two GeoJSON requests, for the reported position as 取得 asks about it.
    const TolveraUnit::TLatLon at = TypedPosition();
    const std::string position = "?position=" + Hazard::FloatToWireText(at.Lon) + "," +
                                 Hazard::FloatToWireText(at.Lat) + "&epsg=4326";
    std::vector<std::string> asked = TargetsStartingWith("/map/api/");
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson" +
                                                   position,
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
    const double hits[][2] = {
        {35.6895, 139.6917}, {43.068661, 141.350755}, {26.212401, 127.680932}, {34.0, 135.0}};
    for (const auto& hit : hits) {
        SCOPED_TRACE(std::to_string(hit[0]) + "," + std::to_string(hit[1]));
        {
            std::lock_guard lock(gScript.Mutex);
            gScript.HitLat = hit[0];
            gScript.HitLon = hit[1];
        }
        Eval(Browser(), "tolveraSite.halfSquare = null; true");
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
        const long double expected[4][2] = {{edges.South, edges.West},
                                            {edges.South, edges.East},
                                            {edges.North, edges.East},
                                            {edges.North, edges.West}};
        for (int i = 0; i < 4; ++i) {
            long double tokyoLat, tokyoLon;
            Mesh::WgsToTokyoExtended(corners[i].toArray()[0].toDouble(),
                                     corners[i].toArray()[1].toDouble(), tokyoLat, tokyoLon);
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
    ASSERT_TRUE(WaitUntil([&] {
        watch();
        return !factorsShown.empty() && PanelSettled();
    }));
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 1500) {
        watch();
        QTest::qWait(20);
    }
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

TEST_F(SitePanel, MovingTheMapAsksNothing) {
    const QString before = Form1->LabeledEdit1->Text();
    // Drag the map with the mouse, then zoom with the wheel and the zoom buttons.
    QTest::mousePress(Surface(), Qt::LeftButton, {}, QPoint(150, 300));
    for (int step = 1; step <= 10; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(150 + 8 * step, 300 - 5 * step),
                         Surface()->mapToGlobal(QPointF(150 + 8 * step, 300 - 5 * step)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Surface(), &move);
        QTest::qWait(20);
    }
    QTest::mouseRelease(Surface(), Qt::LeftButton, {}, QPoint(230, 250));
    QTest::qWait(300);
    Eval(Browser(), "document.querySelector('.leaflet-control-zoom-out').click(); true");
    QTest::qWait(800);
    const double centreLat = Eval(Browser(), "tolveraMap.getCenter().lat").toDouble();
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
              "halfsquare:refused ground:refused hazard:refused");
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
    QTest::qWait(500);
    const QString folder = QStringLiteral(TOLVERA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(Form1->Widget()->grab().save(folder + "/site-panel-open.png"));
    Eval(Browser(), "document.querySelector('.tolvera-site-fold').click(); true");
    EXPECT_TRUE(Eval(Browser(), "document.querySelector('.tolvera-site-body').hidden").toBool());
    QTest::qWait(500);
    EXPECT_TRUE(Form1->Widget()->grab().save(folder + "/site-panel-folded.png"));
    Eval(Browser(), "document.querySelector('.tolvera-site-fold').click(); true");
    EXPECT_FALSE(Eval(Browser(), "document.querySelector('.tolvera-site-body').hidden").toBool());
}

} // namespace

int main(int argc, char** argv) {
    ResetScript();
    return MapWindow::RunTests(argc, argv, Answer);
}
