// What hostile replies can do to the window's map page, in the real main window with the page as
// the build ships it: a tile server, an address search and a hazard service on the loopback
// interface that answer with redirects to the program's own scheme, absurd positions, titles
// longer than a report may carry, megabytes of text, numbers in absurd notation, cells elsewhere
// and text that turns itself around. Each ends in "—" or a notice with its reason, and the map
// keeps working.

#include "app/TolveraUnit.h"
#include "hazard/WireNumber.h"
#include "rtl/SysUtils.h"
#include "tests/browser/BrowserHarness.h"
#include "tests/page/MapWindow.h"
#include "tests/support/GeoJsonReplies.h"
#include "toolkit/StdCtrls.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <mutex>

using namespace BrowserHarness;
using namespace MapWindow;
using namespace std::chrono_literals;
using TestSupport::FakeReply;
using TestSupport::RecordedRequest;
using TolveraUnit::Form1;

namespace {

// Where a hostile server sends the page: the program's scheme, at a position of its choosing.
constexpr char Planted[] = "tolvera://map/ground?lat=35.000000&lon=135.000000";
// The position of that request as the service would be asked it.
const std::string PlantedPosition = "position=135,35&";

// What the fake answers, changed by the tests while the service's threads read it.
struct TScript {
    std::mutex Mutex;
    // The ground model's reply at a position; by default good values, the factor telling which
    // position the reply was for (its longitude), and the cell that holds the position.
    std::function<FakeReply(double lat, double lon)> Ground;
    std::string SearchReply;
    bool TilesRedirect = false;
} gScript;

FakeReply GroundWith(std::vector<std::pair<std::string, std::string>> values, double lat,
                     double lon) {
    return Json(TestSupport::MeshInfoGeoJson(values, TestSupport::QuarterCellAt(lat, lon)));
}

FakeReply GoodGround(double lat, double lon) {
    return GroundWith({{"ARV", QString::number(lon, 'f', 6).toStdString()},
                       {"AVS", "345"},
                       {"JNAME", "ローム台地"}},
                      lat, lon);
}

// An address search's reply with one hit, its coordinates and title written as given.
std::string SearchHit(const std::string& lon, const std::string& lat, const std::string& title) {
    return R"([{"geometry":{"coordinates":[)" + lon + "," + lat +
           R"(],"type":"Point"},"type":"Feature","properties":{"title":")" + title + R"("}}])";
}

FakeReply RedirectToTheProgram() {
    return FakeReply::Redirect(302, Planted).WithHeader("Access-Control-Allow-Origin", "*");
}

FakeReply Answer(const RecordedRequest& request) {
    const std::string& target = request.target;
    auto starts = [&target](const char* prefix) { return target.rfind(prefix, 0) == 0; };
    std::lock_guard lock(gScript.Mutex);
    if (starts("/redirect"))
        return RedirectToTheProgram();
    if (starts("/xyz/") || target.find("REQUEST=GetLegendGraphic") != std::string::npos ||
        target.find("request=GetMap") != std::string::npos)
        return gScript.TilesRedirect ? RedirectToTheProgram() : Png();
    if (starts("/search"))
        return Json(gScript.SearchReply);
    double lat = 0, lon = 0;
    if (!TestSupport::PositionOf(target, lat, lon))
        return FakeReply::Status(404, "Not Found");
    if (starts("/map/api/sstrct/V4/meshinfo.geojson"))
        return gScript.Ground(lat, lon);
    if (starts("/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson"))
        return GoodHazard(lat, lon);
    return FakeReply::Status(404, "Not Found");
}

// Requests the service received for the planted position.
std::size_t PlantedRequests() {
    std::size_t planted = 0;
    for (const std::string& target : TargetsStartingWith("/map/api/"))
        planted += target.find(PlantedPosition) != std::string::npos;
    return planted;
}

// The longitude as 取得 reads the box the page filled, as the fake's factor writes it.
QString TypedLongitude() {
    const float lon = SysUtils::StoreFloat32(SysUtils::StrToFloat(Form1->LabeledEdit2->Text()));
    return QString::number(double(lon), 'f', 6);
}

QString Notice() {
    return Eval(Browser(), "(() => { const n = document.getElementById('notice');"
                           " return n.hidden ? '' : n.textContent; })()")
        .toString();
}

// 検索 as the user presses it, and the notice or the position it ends in.
void Search(const QString& address) {
    Eval(Browser(), "document.getElementById('notice').hidden = true; true");
    Form1->LabeledEdit7->SetText(address);
    QTest::mouseClick(Form1->Button2->Widget(), Qt::LeftButton);
}

// The map still works: a click reports its position to the boxes and the panel follows. (Clicks
// land left of the site panel, which covers most of the map's right half.)
void ExpectTheMapWorks(QPoint at) {
    Form1->LabeledEdit1->SetText(QString());
    Form1->LabeledEdit2->SetText(QString());
    ASSERT_TRUE(ClickMapAndWait(at)) << "the map no longer answers a click";
    EXPECT_FALSE(Form1->LabeledEdit1->Text().isEmpty());
    EXPECT_EQ(Panel()["ARV"].toString(), TypedLongitude());
}

class HostileReplies : public testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard lock(gScript.Mutex);
            gScript.Ground = GoodGround;
            gScript.TilesRedirect = false;
            gScript.SearchReply = SearchHit("139.691700", "35.689500", "試験の住所");
        }
        SiteAnswers().SetServiceLimits(5000ms, 10000ms);
        SetView(35.6895, 139.6917, 16);
        QTest::qWait(200);
        Service().ClearRequests();
    }
};

TEST_F(HostileReplies, OnlyThePagesOwnScriptIsAnsweredNeverARedirectOrAnImage) {
    const QString base = QString::fromStdString(Service().BaseUrl());
    const QString withKey =
        QString::fromLatin1(Planted) +
        "&key=" + Eval(Browser(), "encodeURIComponent(TOLVERA_SETTINGS.siteKey)").toString();
    struct Case {
        const char* name;
        QString script; // ends by calling done(what happened)
    } cases[] = {
        {"an image redirected", "const i = new Image(); i.onload = () => done('load');"
                                " i.onerror = () => done('error'); i.src = '" +
                                    base + "/redirect';"},
        {"an XMLHttpRequest redirected",
         "const x = new XMLHttpRequest(); x.open('GET', '" + base +
             "/redirect'); x.onload = () => done('load ' + x.responseText);"
             " x.onerror = () => done('error'); x.send();"},
        // The engine leaves a refused fetch of the scheme waiting: no answer in 3 s is none.
        {"a fetch redirected", "fetch('" + base +
                                   "/redirect').then(r => r.text()).then(t => done('load ' + t),"
                                   " () => done('error'));"
                                   " setTimeout(() => done('no answer'), 3000);"},
        {"an image of the scheme, with the page's key",
         "const i = new Image(); i.onload = () => done('load'); i.onerror = () => done('error');"
         " i.src = '" +
             withKey + "';"},
        {"a frame of the scheme, with the page's key",
         "const f = document.createElement('iframe'); f.src = '" + withKey +
             "'; document.body.appendChild(f);"
             " setTimeout(() => { done(String(f.contentDocument)); f.remove(); }, 1000);"},
        {"an XMLHttpRequest without the key",
         "const x = new XMLHttpRequest(); x.open('GET', '" + QString::fromLatin1(Planted) +
             "'); x.onload = () => done('load ' + x.responseText);"
             " x.onerror = () => done('error'); x.send();"},
        {"an XMLHttpRequest with another key",
         "const x = new XMLHttpRequest(); x.open('GET', '" + QString::fromLatin1(Planted) +
             "&key=x'); x.onload = () => done('load ' + x.responseText);"
             " x.onerror = () => done('error'); x.send();"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service().ClearRequests();
        Eval(Browser(), "window.said = ''; { const done = what => { window.said = what; };" +
                            c.script + " } true");
        ASSERT_TRUE(WaitUntil([] { return !Eval(Browser(), "window.said").toString().isEmpty(); }));
        const QString said = Eval(Browser(), "window.said").toString();
        EXPECT_FALSE(said.startsWith("load")) << said.toStdString();
        // Long enough for the program to have asked the service, had it taken the request.
        QTest::qWait(500);
        EXPECT_EQ(PlantedRequests(), 0u);
    }
}

TEST_F(HostileReplies, TilesAndLegendsThatRedirectToTheProgramDoNotReplaceThePendingQuery) {
    {
        std::lock_guard lock(gScript.Mutex);
        gScript.Ground = [](double lat, double lon) {
            return GoodGround(lat, lon).WithDelay(1500ms);
        };
        gScript.TilesRedirect = true;
    }
    // The first click's query is on the network; the second's waits for its turn.
    ClickMap(QPoint(140, 280));
    QTest::qWait(300);
    ClickMap(QPoint(190, 280));
    // While it waits, the map shows new tiles, and an overlay with its map and legend, every one
    // of them redirected to the program's scheme.
    Service().ClearRequests();
    SetView(35.7, 139.8, 14);
    ToggleLayer(QStringLiteral("表層地盤増幅率（2020年）"));
    ASSERT_TRUE(WaitUntil([] {
        return !TargetsStartingWith("/xyz/").empty() && !TargetsStartingWith("/map/wms/").empty();
    }));
    ASSERT_TRUE(WaitUntil(PanelSettled));
    QTest::qWait(500);
    EXPECT_EQ(Panel()["ARV"].toString(), TypedLongitude());
    EXPECT_EQ(Panel()["reason:ground"].toString(), QString());
    EXPECT_EQ(PlantedRequests(), 0u);
    ToggleLayer(QStringLiteral("表層地盤増幅率（2020年）"));
}

TEST_F(HostileReplies, RepliesBeyondTheirBoundsAreADashWithTheReason) {
    const std::string longTenth = "0." + std::string(1000000, '0') + "1e1000000";
    struct Case {
        const char* name;
        std::function<FakeReply(double, double)> ground;
        // The panel's cells after the click ("ARV" is replaced by the typed longitude when
        // it is "(longitude)").
        std::vector<std::pair<const char*, QString>> shown;
    } cases[] = {
        {"15 MB of landform name",
         [](double lat, double lon) {
             return GroundWith({{"ARV", "1.23"}, {"JNAME", std::string(15000000, 'x')}}, lat, lon);
         },
         {{"reason:ground", QStringLiteral("サービスの応答が長すぎます（4 MiB 超）")},
          {"ARV", QStringLiteral("— | サービスの応答が長すぎます（4 MiB 超）")}}},
        {"3 MB of landform name in a reply within bounds",
         [](double lat, double lon) {
             return GroundWith(
                 {{"ARV", "1.23"}, {"AVS", "345"}, {"JNAME", std::string(3000000, 'x')}}, lat, lon);
         },
         {{"ARV", "1.23"}, {"AVS", "345 m/s"}, {"JNAME", QStringLiteral("— | 値が長すぎます")}}},
        {"a landform name that turns itself around",
         [](double lat, double lon) {
             return GroundWith({{"ARV", "1.23"}, {"JNAME", "\u202e地台ムーロ\u202c"}}, lat, lon);
         },
         {{"JNAME", QStringLiteral("地台ムーロ")}}},
        {"a landform name in HTML",
         [](double lat, double lon) {
             return GroundWith(
                 {{"ARV", "1.23"}, {"JNAME", R"(<img src="x" onerror="window.pwned = 1">台地)"}},
                 lat, lon);
         },
         {{"JNAME", QStringLiteral(R"(<img src="x" onerror="window.pwned = 1">台地)")}}},
        {"a cell on the other side of the world",
         [](double, double lon) {
             return GroundWith({{"ARV", QString::number(lon, 'f', 6).toStdString()}}, -35.6895,
                               -60.3083);
         },
         {{"reason:ground", QStringLiteral("セルは表示しません: 応答のセルがこの地点を含みません")},
          {"ARV", "(longitude)"}}},
    };
    int x = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(gScript.Mutex);
            gScript.Ground = c.ground;
        }
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(ClickMapAndWait(QPoint(x += 15, 300)));
        std::printf("[ figures  ] %s: the panel settled %lld ms after the click\n", c.name,
                    clock.elapsed());
        // A behaviour bound, not a speed goal: the reply is refused at its cap, not read for
        // seconds (the panel settles in a fraction of that on this machine).
        EXPECT_LT(clock.elapsed(), 3000);
        const QJsonObject panel = Panel();
        for (const auto& [key, text] : c.shown)
            EXPECT_EQ(panel[key].toString(), text == "(longitude)" ? TypedLongitude() : text)
                << key;
        EXPECT_EQ(panel["T30_I55_PS"].toString(), "26.3%");
        // Whatever a value held, the panel holds no element of its making.
        EXPECT_TRUE(Eval(Browser(), "!document.querySelector('.tolvera-site td img') &&"
                                    " typeof window.pwned === 'undefined'")
                        .toBool());
        if (QString(c.name).contains("world")) {
            EXPECT_TRUE(
                Eval(Browser(), "tolveraSite.cell === null && !tolveraSite.layers.cell").toBool());
        }
    }
    // One tenth in the long notation, read exactly.
    {
        std::lock_guard lock(gScript.Mutex);
        gScript.Ground = GoodGround;
    }
    Service().SetHandler([longTenth](const RecordedRequest& request) {
        if (request.target.rfind("/map/api/pshm/", 0) != 0)
            return Answer(request);
        return Json(TestSupport::MeshInfoGeoJson({{"T30_I45_PS", longTenth},
                                                  {"T30_I50_PS", "0.7012"},
                                                  {"T30_I55_PS", "0.2634"},
                                                  {"T30_I60_PS", "0.0449"}},
                                                 {35, 139, 36, 140}));
    });
    ASSERT_TRUE(ClickMapAndWait(QPoint(x += 15, 300)));
    Service().SetHandler(Answer);
    EXPECT_EQ(Panel()["T30_I45_PS"].toString(), "10.0%");
}

TEST_F(HostileReplies, AnAddressHitThatIsNoPositionInJapanIsNotShownAndTheMapKeepsWorking) {
    struct Case {
        const char* lon;
        const char* lat;
        const char16_t* fault;
    } cases[] = {
        {"1e300", "35", u"位置が日本の範囲外です"},
        {R"("NaN")", R"("NaN")", u"位置が数値ではありません"},
        {"1e12", "1e12", u"位置が日本の範囲外です"},
        {"139.7", "-91", u"位置が日本の範囲外です"},
        {R"("139.7")", "null", u"位置が日本の範囲外です"},
        {"-1e308", "1e-320", u"位置が日本の範囲外です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lon) + ", " + c.lat);
        {
            std::lock_guard lock(gScript.Mutex);
            gScript.SearchReply = SearchHit(c.lon, c.lat, "どこか");
        }
        Form1->LabeledEdit1->SetText(QStringLiteral("LAT"));
        Search(QStringLiteral("どこか"));
        ASSERT_TRUE(WaitUntil([] { return !Notice().isEmpty(); }));
        EXPECT_EQ(Notice(), QStringLiteral("「どこか」の検索結果は表示できません（") +
                                QString::fromUtf16(c.fault) + QStringLiteral("）"));
        EXPECT_EQ(Form1->LabeledEdit1->Text(), QStringLiteral("LAT"));
        const double lat = Eval(Browser(), "tolveraMap.getCenter().lat").toDouble();
        EXPECT_TRUE(std::isfinite(lat) && lat > 20 && lat < 46) << lat;
        ExpectTheMapWorks(QPoint(170, 300));
    }
    // A reply that cannot be read, or is longer than any search's, says so.
    const struct {
        std::string reply;
        const char16_t* notice;
    } unreadable[] = {
        // NaN is no JSON number.
        {SearchHit("NaN", "NaN", "どこか"), u"住所検索サービスの応答を読めません"},
        {SearchHit("139.7", "35.68", std::string(5 * 1024 * 1024, 'a')),
         u"住所検索サービスの応答が長すぎます"},
    };
    for (const auto& c : unreadable) {
        {
            std::lock_guard lock(gScript.Mutex);
            gScript.SearchReply = c.reply;
        }
        Search(QStringLiteral("どこか"));
        ASSERT_TRUE(WaitUntil([] { return !Notice().isEmpty(); }));
        EXPECT_EQ(Notice(), QString::fromUtf16(c.notice));
        ExpectTheMapWorks(QPoint(180, 300));
    }
}

TEST_F(HostileReplies, ThePanelFollowsAHitWhateverItsTitle) {
    const std::string reversed = "\u202e" + std::string("目丁一町試験");
    struct Case {
        const char* name;
        std::string title;
        QString address; // the address box after the hit
        const char16_t* notice;
    } cases[] = {
        {"a title as long as a report may be", std::string(1000, 'a'), QString(1000, 'a'), u""},
        {"a title too long for a report", std::string(20000, 'a'), QString(),
         u"見つかった住所の名前が長すぎるため、住所欄には入れません"},
        {"a title of 1,001 characters", std::string(1001, 'a'), QString(),
         u"見つかった住所の名前が長すぎるため、住所欄には入れません"},
        {"a title that turns itself around", reversed, QStringLiteral("目丁一町試験"), u""},
    };
    double lon = 139.70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel shows another site first.
        ASSERT_TRUE(ClickMapAndWait(QPoint(120, 200)));
        const QString before = Panel()["ARV"].toString();
        lon += 0.01;
        {
            std::lock_guard lock(gScript.Mutex);
            gScript.SearchReply =
                SearchHit(QString::number(lon, 'f', 6).toStdString(), "35.680000", c.title);
        }
        Eval(Browser(), "tolveraSite.position = null; true");
        Search(QStringLiteral("ADDR"));
        ASSERT_TRUE(WaitUntil([] {
            return Eval(Browser(), "tolveraSite.position !== null").toBool() && PanelSettled();
        }));
        QTest::qWait(300);
        EXPECT_EQ(Form1->LabeledEdit2->Text(), QString::number(lon, 'f', 6));
        EXPECT_EQ(Form1->LabeledEdit1->Text(), QStringLiteral("35.680000"));
        EXPECT_NE(Panel()["ARV"].toString(), before);
        EXPECT_EQ(Panel()["ARV"].toString(), TypedLongitude());
        // The hit's position report emptied the address box (after 検索 had put the typed
        // address back); the hit's address fills it when a report can carry it.
        EXPECT_EQ(Form1->LabeledEdit7->Text(), c.address);
        EXPECT_EQ(Notice(), QString::fromUtf16(c.notice));
    }
}

} // namespace

int main(int argc, char** argv) {
    {
        std::lock_guard lock(gScript.Mutex);
        gScript.Ground = GoodGround;
    }
    return MapWindow::RunTests(argc, argv, Answer);
}
