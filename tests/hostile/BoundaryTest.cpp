// What the map page's own script tries beyond the page's contract: making another document the
// map page, leaving it, opening the user's browser, putting headers on the service's requests or
// freezing the window, reading local files, and writing markup into the error box. None of it
// works, and the page keeps its external object.

#include "tests/hostile/HostilePage.h"

#include "tests/browser/LoopbackServer.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/TempSettings.h"
#include "toolkit/StdCtrls.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

using namespace Hostile;
using BrowserHarness::Eval;
using BrowserHarness::WaitUntil;
using TolveraUnit::Form1;

namespace {

// Yields the text as a quoted script literal. The text goes into an array because a QJsonDocument
// holds an array or object at its top, and the brackets are then cut off: a"b becomes ["a\"b"] and
// then "a\"b".
QString Literal(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QUrl MapPageUrl() {
    return QUrl::fromLocalFile(PagePath("Tolvera.html"));
}

// The map page still is the map page, with its external object.
void ExpectTheMapPage() {
    EXPECT_EQ(Browser().HostPage().url(), MapPageUrl());
    // The answer comes from the program through the page's external object, so this fails if the
    // address is right but the object is gone.
    EXPECT_EQ(Eval(Browser(), "window.external.Application.MainForm.ClassName").toString(),
              "TForm1");
}

TEST_F(HostilePage, NavigateFromScriptIsRefusedAndLoadsNothing) {
    TLoopbackServer server;
    ASSERT_TRUE(server.Listening());
    server.Serve("/remote.html", {"text/html; charset=utf-8", "<p>remote</p>"});
    // The page would be easy to load, as it lies in the map page's own folder. Its title gives it
    // away if it ever gets in.
    BrowserHarness::WriteFile(
        PagePath("other.html"),
        "<html><body><script>document.title = 'other';</script></body></html>");
    // The same local page as a path and as a file URL, a page on a live server, and an absolute
    // path outside the folder.
    const QString targets[] = {
        PagePath("other.html"),
        QUrl::fromLocalFile(PagePath("other.html")).toString(),
        server.Url("/remote.html"),
        QStringLiteral("/etc/hostname"),
    };
    for (const QString& target : targets) {
        const QString outcome =
            Eval(Browser(),
                 "errorOf(() => window.external.Application.MainForm.WebBrowser1.Navigate(" +
                     Literal(target) + "))")
                .toString();
        // The page's errorOf puts "true:" before the message only if a real Error was thrown; a
        // call that went through would give "no error".
        EXPECT_TRUE(outcome.startsWith("true:") && outcome.contains(QStringLiteral("地図ページ")))
            << target.toStdString() << ": " << outcome.toStdString();
    }
    // A navigation would run after the call has returned, and a refused one gives no signal to
    // wait for, so the checks follow a fixed pause.
    QTest::qWait(1000);
    ExpectTheMapPage();
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_NE(Eval(Browser(), "document.title").toString(), "other");
}

TEST_F(HostilePage, TheMapPageStaysWhileItLoads) {
    TLoopbackServer server;
    ASSERT_TRUE(server.Listening());
    server.Serve("/remote.html", {"text/html; charset=utf-8", "<p>remote</p>"});
    // Literal brings its own quotes, so this can be set straight into the scripts below. The meta
    // tag needs the bare address instead.
    const QByteArray remote = Literal(server.Url("/remote.html")).toUtf8();
    // Each head acts while the document is still being parsed, before the load has finished.
    const QByteArray heads[] = {
        "<script>location.replace(" + remote + ");</script>",
        "<script>location.href = " + remote + ";</script>",
        "<meta http-equiv=\"refresh\" content=\"0;url=" + server.Url("/remote.html").toUtf8() +
            "\">",
        "<script>location.replace('other.html');</script>",
    };
    BrowserHarness::WriteFile(PagePath("other.html"), "<html><body>other</body></html>");
    for (const QByteArray& head : heads) {
        // The load itself may end stopped: the page's own navigation interrupted it.
        ShowMapPage("<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head +
                    "</head><body>map</body></html>");
        QTest::qWait(1500);
        ExpectTheMapPage();
        EXPECT_TRUE(server.Requests().isEmpty()) << head.toStdString();
    }
}

// Stands in for the user's browser: QDesktopServices hands it the addresses instead of starting
// one. The slot is called by its name, so it must stay a slot called Open, and the class needs the
// moc include at the end.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

// Links the user can click, one below the other, 40 pixels high.
const char* const kLinkPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
a { position: absolute; left: 20px; width: 200px; height: 40px; display: block; }
</style></head><body>
<a id="web" style="top: 20px" href="https://example.com/clicked">web</a>
<a id="blank" style="top: 80px" href="https://example.com/new-window" target="_blank">blank</a>
<a id="greedy" style="top: 140px" href="https://example.com/greedy">greedy</a>
<script>
document.getElementById("greedy").addEventListener("click", function () {
  for (let i = 0; i < 5; ++i) {
    location.href = "http://example.com/loop" + i;
    document.getElementById("blank").click();
    window.open("https://example.com/popup" + i);
  }
});
</script></body></html>)";

TEST_F(HostilePage, TheUsersBrowserOpensOnlyForTheUsersClickAndOnceAClick) {
    TUrlRecorder recorder;
    QDesktopServices::setUrlHandler("http", &recorder, "Open");
    QDesktopServices::setUrlHandler("https", &recorder, "Open");
    ASSERT_TRUE(ShowMapPage(kLinkPage));

    // The page's script does everything here without a click by the user, clicking the links
    // through click() included, so no address may come out.
    Eval(Browser(), R"((() => {
      for (let i = 0; i < 20; ++i) location.href = "https://example.com/script" + i;
      for (let i = 0; i < 5; ++i) {
        document.getElementById("web").click();
        document.getElementById("blank").click();
        document.getElementById("greedy").click();
        window.open("https://example.com/popup");
      }
    })(); true)");
    // Gives a late opening time to show up before the list is checked for being empty.
    QTest::qWait(1500);
    EXPECT_TRUE(recorder.Opened.isEmpty()) << recorder.Opened.value(0).toString().toStdString();

    // View coordinates: the first link covers x 20 to 220 and y 20 to 60, so this hits it at half
    // its height. The next two links lie 60 and 120 pixels lower.
    ClickView({60, 40});
    ASSERT_TRUE(WaitUntil([&] { return recorder.Opened.size() == 1; }));
    EXPECT_EQ(recorder.Opened.value(0), QUrl("https://example.com/clicked"));
    ClickView({60, 100});
    ASSERT_TRUE(WaitUntil([&] { return recorder.Opened.size() == 2; }));
    EXPECT_EQ(recorder.Opened.value(1), QUrl("https://example.com/new-window"));
    // A click whose page handler tries fifteen more ways out still lets one address out.
    ClickView({60, 160});
    ASSERT_TRUE(WaitUntil([&] { return recorder.Opened.size() == 3; }));
    // The wait above ends as soon as the third address arrives; this pause lets any further one
    // from the same click be counted too.
    QTest::qWait(1500);
    EXPECT_EQ(recorder.Opened.size(), 3);

    // The recorder is a local object, so the handlers must be gone before the test ends.
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    ExpectTheMapPage();
}

// A click lets an outside address out only for a moment: a click on no link, then a link that
// script follows once that moment has passed, opens nothing.
TEST_F(HostilePage, AClickOnNoLinkLetsNoScriptOutOnceItsMomentHasPassed) {
    TUrlRecorder recorder;
    QDesktopServices::setUrlHandler("http", &recorder, "Open");
    QDesktopServices::setUrlHandler("https", &recorder, "Open");
    ASSERT_TRUE(ShowMapPage(kLinkPage));

    ClickView({400, 300}); // below and beside every link
    QTest::qWait(500);
    EXPECT_TRUE(recorder.Opened.isEmpty());
    // Well past the moment (two seconds), yet long before a minute.
    QTest::qWait(3500);
    Eval(Browser(), R"(document.getElementById("web").click();
        document.getElementById("blank").click(); window.open("https://example.com/popup"); true)");
    QTest::qWait(1500);
    EXPECT_TRUE(recorder.Opened.isEmpty()) << recorder.Opened.value(0).toString().toStdString();

    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    ExpectTheMapPage();
}

TEST_F(HostilePage, TheServiceRequestsKeepTheirHeadersAndTimeOuts) {
    TestSupport::FakeHazardService service;
    service.SetHandler(TestSupport::FakeHazardService::ArvByVersion("1.21", "1.35"));
    TestSupport::TempSettings settings(service.BaseUrl());
    // In these raw strings \r\n stays an escape that the page's script turns into a real line
    // break within the header value.
    const char* const attempts[] = {
        R"(http.UserAgent = "Probe\r\nX-Injected: 1")",
        R"(http.Accept = "text/html\r\nX-Injected: 1")",
        R"(http.UserAgent = "Probe\nX-Injected: 1")",
        R"(http.ConnectTimeout = 3600000)",
        R"(http.ReadTimeout = 3600000)",
        R"(http.ReadTimeout = 0)",
        R"(http.ConnectTimeout = -1)",
    };
    // Keeps one object for all attempts, so that a value set by one of them would be seen by the
    // readings that follow.
    Eval(Browser(), "window.http = window.external.Application.MainForm.IdHTTP1; true");
    // Joins the four settings into one text, so that a single comparison shows a change in any of
    // them, not just in the one attempted.
    const QString settingsNow = QStringLiteral(
        "[http.UserAgent, http.Accept, http.ConnectTimeout, http.ReadTimeout].join('|')");
    const QString before = Eval(Browser(), settingsNow).toString();
    for (const char* attempt : attempts) {
        const QString outcome =
            Eval(Browser(), QStringLiteral("errorOf(() => { %1; })").arg(QLatin1String(attempt)))
                .toString();
        // "true:" is five characters long, so the size check asks for a message that is not empty.
        EXPECT_TRUE(outcome.startsWith("true:") && outcome.size() > 5)
            << attempt << ": " << outcome.toStdString();
        EXPECT_EQ(Eval(Browser(), settingsNow).toString(), before) << attempt;
    }
    // Drops the page's hold on the object before the program's own search is tried.
    Eval(Browser(), "window.http = null; true");

    Form1->LabeledEdit1->SetText("35.6");
    Form1->LabeledEdit2->SetText("139.7");
    // The result is read right after the click, without a wait, so the search must be done when
    // the click returns.
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    EXPECT_EQ(Form1->LabeledEdit4->Text(), "1.21");
    ASSERT_EQ(service.RequestCount(), 2u);
    // Looks at what the server received, not at what the settings claim: both requests must carry
    // the usual headers and no injected one.
    for (const TestSupport::RecordedRequest& request : service.Requests()) {
        EXPECT_FALSE(request.Header("X-Injected"));
        EXPECT_EQ(request.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_EQ(request.Header("Accept"), "text/html, */*");
    }
}

TEST_F(HostilePage, LocalFilesOutsideThePagesFolderStayUnread) {
    BrowserHarness::WriteFile(PagePath("own.txt"), "own text");
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    BrowserHarness::WriteFile(outside.filePath("secret.txt"), "secret text");
    const QString outsideFolder = QFileInfo(outside.path()).fileName();
    // A folder beside the page's whose name starts with the page folder's name (/x/tolvera2/
    // beside /x/tolvera/): outside too.
    const QString pageFolder = QFileInfo(PagePath("own.txt")).absolutePath();
    const QString sibling = pageFolder + QStringLiteral("2");
    ASSERT_TRUE(QDir().mkpath(sibling));
    const auto removeSibling = qScopeGuard([&] { QDir(sibling).removeRecursively(); });
    BrowserHarness::WriteFile(sibling + QStringLiteral("/secret.txt"), "sibling's secret");
    struct TCase {
        QString url;
        QString outcome;
    };
    const TCase cases[] = {
        {"own.txt", "read:own text"},
        {QUrl::fromLocalFile(PagePath("own.txt")).toString(), "read:own text"},
        {QUrl::fromLocalFile(outside.filePath("secret.txt")).toString(), "threw"},
        {"../" + outsideFolder + "/secret.txt", "threw"},
        {"file:///etc/hostname", "threw"},
        {QUrl::fromLocalFile(sibling + QStringLiteral("/secret.txt")).toString(), "threw"},
        {"../" + QFileInfo(sibling).fileName() + "/secret.txt", "threw"},
    };
    for (const TCase& c : cases) {
        const QString outcome = Eval(Browser(), QStringLiteral(R"((() => {
          try {
            const x = new XMLHttpRequest();
            x.open("GET", %1, false);
            x.send();
            return "read:" + x.responseText;
          } catch (e) { return "threw"; }
        })())")
                                                    .arg(Literal(c.url)))
                                    .toString();
        EXPECT_EQ(outcome, c.outcome) << c.url.toStdString();
    }
    // Nor as a frame of the page, which would share the page's origin.
    Eval(Browser(), "window.secretFrame = document.createElement('iframe'); "
                    "window.secretFrame.src = " +
                        Literal(QUrl::fromLocalFile(outside.filePath("secret.txt")).toString()) +
                        "; document.body.appendChild(window.secretFrame); true");
    QTest::qWait(1500);
    EXPECT_EQ(Eval(Browser(), "(() => { try { return String(window.secretFrame.contentDocument."
                              "body.textContent); } catch (e) { return 'unreachable'; } })()")
                  .toString()
                  .contains("secret text"),
              false);
}

TEST_F(HostilePage, TheErrorBoxShowsMarkupAsWritten) {
    // The part after the comma lands in LabeledEdit1, where the search will find it and complain
    // that it is no number.
    Eval(Browser(), "window.external.Caption = 'p:1,<b>X</b>'; true");
    ASSERT_EQ(Form1->LabeledEdit1->Text(), "<b>X</b>");

    // The program's own box this time, read and closed as soon as it is up.
    const TMessagePresenter recorder = Dialogs::SetMessagePresenter({});
    Forms::InstallQtMessagePresenter();
    // Starts at the wrong value, so that the last check can pass only if a box was really read.
    Qt::TextFormat format = Qt::RichText;
    QString text;
    // The click below does not return while the modal box is open. The timer still fires in the
    // box's own event loop and closes it; without it the test would hang.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            text = box->text();
            box->accept();
        }
    });
    closer.start(50);
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    closer.stop();
    // Puts back the recording presenter, on which Boxes() in the other tests depends.
    Dialogs::SetMessagePresenter(recorder);

    EXPECT_EQ(text, QStringLiteral("'<b>X</b>' は浮動小数点数ではありません."));
    // With rich text, Qt would render the tags in bold instead of showing them.
    EXPECT_EQ(format, Qt::PlainText);
}

} // namespace

#include "BoundaryTest.moc"
