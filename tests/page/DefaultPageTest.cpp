// The default map page as the program ships it, loaded from beside the program into a real Qt
// WebEngine. The web is out of reach: tile requests are recorded and blocked, and the address
// search is a fake on the loopback interface.

#include "browser/AddressScript.h"
#include "tests/browser/BrowserHarness.h"
#include "tests/browser/LoopbackServer.h"
#include "tests/support/TempSettings.h"
#include "toolkit/Forms.h"

#include <QApplication>
#include <QMutex>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <cmath>
#include <gtest/gtest.h>

using namespace BrowserHarness;

namespace {

// Stands in for the main form: it records the page's messages.
class TRecordingForm : public TForm {
    Q_OBJECT
public:
    explicit TRecordingForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption(QStringLiteral("地盤増幅率の検索"));
        // The tests expect a map of at least 600 by 400 pixels and click at (200, 150), so the
        // form must not shrink below that.
        SetClientSize(640, 480);
        Browser = new TolveraUnit::TWebBrowser(this);
        Browser->SetBounds(0, 0, 640, 480);
        Browser->SetAlign(TAlign::alClient);
        Browser->SetParent(this);
    }
    // Q_INVOKABLE puts the method in the class's meta-object, which is why the moc output is
    // included at the end. Messages are kept in order of arrival: "p:" with longitude and
    // latitude, "a:" with an address title.
    Q_INVOKABLE void CaptionChanged(const QString& S) { Messages << S; }

    TolveraUnit::TWebBrowser* Browser;
    QStringList Messages;
};

// Every request that leaves the machine is recorded; none but the fake's gets through.
class TOfflineInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        // Returning without a change lets the request go on: the page's own files and the loopback
        // server's replies.
        if (url.isLocalFile() || url.host() == QLatin1String("127.0.0.1"))
            return;
        QMutexLocker lock(&FMutex);
        FBlocked << url.toString();
        info.block(true);
    }
    // Returns a copy taken under the lock, so a caller can walk the list while further requests
    // are being recorded.
    QStringList Blocked() {
        QMutexLocker lock(&FMutex);
        return FBlocked;
    }

private:
    QMutex FMutex;
    QStringList FBlocked;
};

// One form serves all the tests. Both pointers are set in main before the tests run.
TRecordingForm* gForm = nullptr;
TOfflineInterceptor* gInterceptor = nullptr;

TolveraUnit::TWebBrowser& Browser() {
    return *gForm->Browser;
}

// Coordinates are longitude first, as in GeoJSON. The second hit lies far from the first, so a
// page that took the wrong one would report and centre on a clearly different place.
const char* const kFirstHits = R"([
 {"geometry":{"coordinates":[139.691706,35.689488],"type":"Point"},"type":"Feature",
  "properties":{"addressCode":"","title":"東京都新宿区西新宿二丁目"}},
 {"geometry":{"coordinates":[135.5,34.7],"type":"Point"},"type":"Feature",
  "properties":{"addressCode":"","title":"大阪府"}}])";

class DefaultPage : public testing::Test {
protected:
    // Loading the page anew drops the markers, notices and map view of the test before. The tests
    // use tolveraMap directly, so they must not begin until it exists; a fatal failure here keeps
    // the test body from running.
    void SetUp() override {
        gForm->Messages.clear();
        ASSERT_TRUE(Load(Browser(), QStringLiteral(TOLVERA_PAGE_DIR "/Tolvera.html")));
        ASSERT_TRUE(WaitUntil([] { return Eval(Browser(), "!!window.tolveraMap").toBool(); }));
    }
};

TEST_F(DefaultPage, ShowsAMapOfJapanWithTheGsiAttribution) {
    EXPECT_GE(Eval(Browser(), "document.getElementById('map').clientWidth").toInt(), 600);
    EXPECT_GE(Eval(Browser(), "document.getElementById('map').clientHeight").toInt(), 400);
    const double lat = Eval(Browser(), "tolveraMap.getCenter().lat").toDouble();
    const double lon = Eval(Browser(), "tolveraMap.getCenter().lng").toDouble();
    // A loose box around Japan, so the check does not depend on the exact start view.
    EXPECT_TRUE(lat > 30 && lat < 46 && lon > 128 && lon < 146) << lat << "," << lon;

    // The attribution is on screen, not covered, and links to the tile list.
    const QString attribution = Eval(Browser(), R"((() => {
        const a = document.querySelector(
            '.leaflet-control-attribution a[href="https://maps.gsi.go.jp/development/ichiran.html"]');
        if (!a) return "missing";
        const r = a.getBoundingClientRect();
        const inside = r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 &&
                       r.right <= innerWidth && r.bottom <= innerHeight;
        const top = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return a.textContent + (inside ? " inside" : " outside") +
               (a.contains(top) ? " uncovered" : " covered");
    })())")
                                    .toString();
    // One string carries three findings: the link's text, whether its rectangle lies within the
    // window, and whether the element at the rectangle's centre belongs to the link.
    EXPECT_EQ(attribution, QStringLiteral("地理院タイル inside uncovered"));

    // Tiles are asked of the GSI standard map and of nothing else; offline, the page says so.
    ASSERT_TRUE(WaitUntil([] { return !gInterceptor->Blocked().isEmpty(); }));
    // The zoom is fixed at 5, the start view's, while column and row may be any number. The
    // interceptor's list is not cleared between tests, so requests blocked during earlier tests
    // have to match too.
    const QRegularExpression tile(
        QStringLiteral("^https://cyberjapandata\\.gsi\\.go\\.jp/xyz/std/5/\\d+/\\d+\\.png$"));
    for (const QString& url : gInterceptor->Blocked())
        EXPECT_TRUE(tile.match(url).hasMatch()) << url.toStdString();
    ASSERT_TRUE(WaitUntil(
        [] { return !Eval(Browser(), "document.getElementById('notice').hidden").toBool(); }));
    EXPECT_TRUE(Eval(Browser(), "document.getElementById('notice').textContent")
                    .toString()
                    .contains(QStringLiteral("地図タイルを読み込めません")));
}

// Web Mercator as a map at this zoom shows it: the position under a pixel of the container.
void PositionAt(double x, double y, double width, double height, double centreLat, double centreLon,
                int zoom, double& lat, double& lon) {
    // The whole world is 256 pixels wide at zoom 0 and doubles with each level: 8192 pixels at
    // zoom 5, or about 0.044 degrees of longitude a pixel.
    const double scale = 256.0 * std::pow(2.0, zoom);
    const double pi = std::acos(-1.0);
    const double cx = (centreLon + 180.0) / 360.0 * scale;
    const double s = std::sin(centreLat * pi / 180.0);
    // Pixel rows count down from the north, hence 0.5 minus the Mercator term; the equator falls
    // at half the scale.
    const double cy = (0.5 - std::log((1 + s) / (1 - s)) / (4 * pi)) * scale;
    // The centre of the container shows the map's centre. In a container 640 wide, x = 200 is 120
    // pixels west of it, so a centre of 138.25 gives a longitude of about 132.98.
    const double px = cx + x - width / 2, py = cy + y - height / 2;
    lon = px / scale * 360.0 - 180.0;
    // The inverse of the projection above: a row at half the scale makes the sinh argument zero
    // and so gives latitude 0.
    lat = std::atan(std::sinh(pi * (1 - 2 * py / scale))) * 180.0 / pi;
}

TEST_F(DefaultPage, AClickPutsAMarkerAndReportsItsPosition) {
    // The view's focus proxy is the widget that takes the engine's input; events sent to the view
    // itself would not reach the page.
    QWidget* surface = Browser().View()->focusProxy();
    ASSERT_NE(surface, nullptr);
    const QPoint at(200, 150);
    QTest::mouseMove(surface, at);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitUntil([] { return !gForm->Messages.isEmpty(); }));
    // A plain click reports a position and no title, so a second message would be an error.
    ASSERT_EQ(gForm->Messages.size(), 1);
    // Longitude comes first and both numbers have exactly six decimals. The anchors reject
    // anything before or after them.
    const QRegularExpressionMatch report =
        QRegularExpression(QStringLiteral("^p:(-?\\d+\\.\\d{6}),(-?\\d+\\.\\d{6})$"))
            .match(gForm->Messages[0]);
    ASSERT_TRUE(report.hasMatch()) << gForm->Messages[0].toStdString();

    double lat = 0, lon = 0;
    // The centre and zoom passed here are those the page is expected to start with, as nothing
    // moves the map before the click. A new start view in the page needs the same change here.
    PositionAt(at.x(), at.y(),
               Eval(Browser(), "document.getElementById('map').clientWidth").toDouble(),
               Eval(Browser(), "document.getElementById('map').clientHeight").toDouble(), 36.2,
               138.25, 5, lat, lon);
    // Within a pixel at this zoom (about 0.044 degrees of longitude).
    EXPECT_NEAR(report.captured(1).toDouble(), lon, 0.05);
    // A row spans fewer degrees than a column here, about 0.035 near 36 degrees north, so the same
    // tolerance is a little wider in pixels.
    EXPECT_NEAR(report.captured(2).toDouble(), lat, 0.05);
    EXPECT_EQ(Eval(Browser(), "document.querySelectorAll('.leaflet-marker-icon').length").toInt(),
              1);
}

// The page asks the address search the settings name; they are read when the page loads.
void LoadWithAddressSearch(TestSupport::TempSettings& settings, const QString& url) {
    // The value must be written before the load. SetUp has already loaded the page once with other
    // settings, so the page is loaded again.
    settings.SetValue(QStringLiteral("map/addressSearchUrl"), url);
    ASSERT_TRUE(Load(Browser(), QStringLiteral(TOLVERA_PAGE_DIR "/Tolvera.html")));
    ASSERT_TRUE(WaitUntil([] { return Eval(Browser(), "!!window.tolveraMap").toBool(); }));
}

TEST_F(DefaultPage, CodeAddressReportsThePositionAndTitleOfTheFirstHit) {
    TLoopbackServer geocoder;
    ASSERT_TRUE(geocoder.Listening());
    // The charset matters because the titles are Japanese text in UTF-8.
    geocoder.Serve("/search", {"application/json; charset=utf-8", kFirstHits});
    TestSupport::TempSettings settings;
    LoadWithAddressSearch(settings, geocoder.Url("/search?q="));
    Browser().ExecJScript(TolveraUnit::AddressSearchScript(QStringLiteral("新宿 1-2")));
    // Position and title arrive as two separate messages, so waiting for the first alone could
    // compare too early.
    ASSERT_TRUE(WaitUntil([] { return gForm->Messages.size() >= 2; }));
    EXPECT_EQ(gForm->Messages, (QStringList{"p:139.691706,35.689488",
                                            QStringLiteral("a:東京都新宿区西新宿二丁目")}));
    ASSERT_EQ(geocoder.Requests().size(), 1);
    // The address is sent as percent-encoded UTF-8, with the space as %20 and not as a plus sign.
    EXPECT_EQ(geocoder.Requests()[0], "/search?q=%E6%96%B0%E5%AE%BF%201-2");
    EXPECT_NEAR(Eval(Browser(), "tolveraMap.getCenter().lat").toDouble(), 35.689488, 1e-6);
    EXPECT_EQ(Eval(Browser(), "document.querySelectorAll('.leaflet-marker-icon').length").toInt(),
              1);
}

TEST_F(DefaultPage, NoHitOrNoServiceShowsAMessageAndReportsNothing) {
    TLoopbackServer geocoder;
    ASSERT_TRUE(geocoder.Listening());
    // An empty array is a good reply without hits, while the 503 is a failing service; the page
    // must tell the two apart in its notice.
    geocoder.Serve("/search", {"application/json", "[]"});
    geocoder.Serve("/broken", {"text/plain", "down", 503});
    struct Case {
        QString path;
        QString notice;
    } cases[] = {{"/search?q=", QStringLiteral("見つかりませんでした")},
                 {"/broken?q=", QStringLiteral("接続できません")}};
    TestSupport::TempSettings settings;
    for (const Case& c : cases) {
        LoadWithAddressSearch(settings, geocoder.Url(c.path));
        // The blocked tiles may already have brought up the same notice element. Hiding it first
        // means the check below proves that the search showed it again.
        Eval(Browser(), "document.getElementById('notice').hidden = true; true");
        Browser().ExecJScript(TolveraUnit::AddressSearchScript(QStringLiteral("どこにもない町")));
        // Waits for the text and not merely for a visible notice, since a tile failure writes to
        // the same element.
        ASSERT_TRUE(WaitUntil([&] {
            return Eval(Browser(), "document.getElementById('notice').textContent")
                .toString()
                .contains(c.notice);
        })) << c.path.toStdString();
        EXPECT_FALSE(Eval(Browser(), "document.getElementById('notice').hidden").toBool());
    }
    // Messages are cleared in SetUp and not between the cases, so this covers both searches.
    EXPECT_TRUE(gForm->Messages.isEmpty()) << gForm->Messages.join(" ").toStdString();
}

TEST_F(DefaultPage, AnAddressWithALoneSurrogateIsSearchedWithTheReplacementCharacter) {
    TLoopbackServer geocoder;
    ASSERT_TRUE(geocoder.Listening());
    geocoder.Serve("/search", {"application/json; charset=utf-8", kFirstHits});
    TestSupport::TempSettings settings;
    LoadWithAddressSearch(settings, geocoder.Url("/search?q="));
    // A high surrogate without its partner, a low one without its partner, and then an emoji,
    // which is a proper pair and must come through whole.
    const QString address = QStringLiteral("新宿") + QChar(0xD800) + QStringLiteral("1") +
                            QChar(0xDC00) + QStringLiteral("😀");
    // JavaScript's encodeURIComponent throws on a lone surrogate, so the replacement has to happen
    // before the address is encoded.
    EXPECT_NO_THROW(Browser().ExecJScript(TolveraUnit::AddressSearchScript(address)));
    ASSERT_TRUE(WaitUntil([] { return gForm->Messages.size() >= 2; }));
    ASSERT_EQ(geocoder.Requests().size(), 1);
    // Each EF BF BD is the replacement character U+FFFD in UTF-8, one for each lone surrogate; the
    // last four bytes are the emoji.
    EXPECT_EQ(geocoder.Requests()[0],
              "/search?q=%E6%96%B0%E5%AE%BF%EF%BF%BD1%EF%BF%BD%F0%9F%98%80");
}

TEST_F(DefaultPage, ASearchServiceThatNeverAnswersEndsInANotice) {
    TLoopbackServer geocoder;
    ASSERT_TRUE(geocoder.Listening());
    TLoopbackServer::TReply held;
    held.Held = true;
    geocoder.Serve("/search", held);
    TestSupport::TempSettings settings;
    LoadWithAddressSearch(settings, geocoder.Url("/search?q="));
    // Set after the load, because a new page gets a new window object and would lose the value,
    // and before the search that is to time out.
    Eval(Browser(), "window.TOLVERA_GEOCODER_TIMEOUT_MS = 300; true");
    Browser().ExecJScript(TolveraUnit::AddressSearchScript(QStringLiteral("東京")));
    ASSERT_TRUE(WaitUntil([] {
        return Eval(Browser(), "document.getElementById('notice').textContent")
            .toString()
            .contains(QStringLiteral("応答しません"));
    }));
    // The request did go out, and it was not repeated after the time-out.
    EXPECT_EQ(geocoder.Requests().size(), 1);
    EXPECT_TRUE(gForm->Messages.isEmpty());
}

// The page reads its own folder (Leaflet came from there) and no other local file.
TEST_F(DefaultPage, ReadsItsOwnFolderAndNoOtherLocalFile) {
    // The request is synchronous, so one evaluation gives the outcome: "read", "empty", or "threw"
    // when the engine refuses it. A relative name is resolved against the page's own folder.
    const auto read = [](const char* url) {
        return Eval(Browser(), QStringLiteral(R"((() => {
          try {
            const x = new XMLHttpRequest();
            x.open("GET", "%1", false);
            x.send();
            return x.responseText.length > 0 ? "read" : "empty";
          } catch (e) { return "threw"; }
        })())")
                                   .arg(QLatin1String(url)))
            .toString();
    };
    // L.map exists only if the Leaflet script was loaded and run.
    EXPECT_EQ(Eval(Browser(), "typeof L.map").toString(), "function");
    EXPECT_EQ(read("leaflet.css"), "read");
    EXPECT_EQ(read("file:///etc/hostname"), "threw");
    EXPECT_EQ(read("file:///etc/passwd"), "threw");
}

} // namespace

int main(int argc, char** argv) {
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has to be set before the
    // application object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);

    // Declared before the TApplication object, so it is destroyed after it; the profile holds just
    // a pointer to it.
    TOfflineInterceptor interceptor;
    gInterceptor = &interceptor;
    TApplication application;
    Application->SetTitle(QStringLiteral("地盤増幅率の検索"));
    Application->CreateForm(gForm);
    // The browser exists once the form has been created. Installing the interceptor before Show
    // keeps requests made from then on off the network.
    gForm->Browser->HostPage().profile()->setUrlRequestInterceptor(&interceptor);
    gForm->Show();
    const int result = RUN_ALL_TESTS();
    // The profile must let go of the interceptor before main's local object ends, so the test
    // result is kept and returned afterwards.
    gForm->Browser->HostPage().profile()->setUrlRequestInterceptor(nullptr);
    return result;
}

#include "DefaultPageTest.moc"
