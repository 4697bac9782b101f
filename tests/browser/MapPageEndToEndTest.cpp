// The map page bridge end to end: the real main form, a real Qt WebEngine, and small pages of the
// tests' own beside a program path in a temporary folder.

#include "app/TolveraUnit.h"
#include "browser/AddressSearch.h"
#include "browser/ChannelScript.h"
#include "rtl/Dialogs.h"
#include "rtl/SysUtils.h"
#include "script_bridge/Automation.h"
#include "tests/browser/BrowserHarness.h"
#include "tests/browser/LoopbackServer.h"
#include "toolkit/StdCtrls.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace BrowserHarness;
using TolveraUnit::Form1;

namespace {

// The presenter that main installs appends message boxes here instead of showing them. SetUp
// empties the list, so a test finds just the boxes it caused.
QList<TMessageRequest> gBoxes;
// Points at a local of main, which sets it before the first call of PagePath. It does not own the
// folder.
QTemporaryDir* gDir = nullptr;

QString PagePath(const QString& name) {
    return gDir->path() + QLatin1Char('/') + name;
}

// The map page the program finds beside its executable.
const char* const kMapPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><script>
window.calls = [];
window.reportDuringCall = "";
function codeAddress(address) {
  window.calls.push(address);
  if (window.reportDuringCall) window.external.Caption = window.reportDuringCall;
  if (window.failDuringCall) throw new Error(window.failDuringCall);
}
function writeAndReadBack() {
  window.external.Caption = "p:139.7,35.6";
  const form = window.external.Application.MainForm;
  return [form.LabeledEdit1.Text, form.LabeledEdit2.Text, form.LabeledEdit7.Text,
          window.external.Caption, form.ClassName].join("|");
}
function errorOf(action) {
  try { action(); return "no error"; } catch (e) { return (e instanceof Error) + ":" + e.message; }
}
</script></head><body><a id="web" href="https://example.com/elsewhere">web</a>
<a id="local" href="other.html">local</a></body></html>
)";

// Gives the text of the latest box, or a null string when there was none. A null QString compares
// equal to "", so expecting "" means that no box with a text came up.
QString Box() {
    return gBoxes.isEmpty() ? QString() : gBoxes.last().Text;
}

void SetFields(const QString& lat, const QString& lon, const QString& address) {
    Form1->LabeledEdit1->SetText(lat);
    Form1->LabeledEdit2->SetText(lon);
    Form1->LabeledEdit7->SetText(address);
}

TolveraUnit::TWebBrowser& Browser() {
    return *Form1->WebBrowser1;
}

// The click is delivered synchronously: when this returns, the search has run and its effects on
// the boxes can be checked without waiting.
void ClickSearch() {
    QTest::mouseClick(Form1->Button2->Widget(), Qt::LeftButton);
}

// The map page file is the only document the form's browser shows: a test that needs another
// page writes it there and loads it again.
bool gPageReplaced = false;
bool ShowMapPage(const QByteArray& html) {
    // Set before the write and the load, so that the next SetUp restores the usual page even if
    // one of them fails.
    gPageReplaced = true;
    WriteFile(PagePath("Tolvera.html"), html);
    return Load(Browser(), PagePath("Tolvera.html"));
}

// The tests share one form and one loaded page, because starting them again for each test would be
// slow and main makes them once. SetUp therefore puts back what an earlier test may have changed:
// the recorded boxes, the page file and the page's switches. The edit boxes are not reset, so a
// test that depends on them fills them with SetFields first.
class MapPage : public testing::Test {
protected:
    void SetUp() override {
        gBoxes.clear();
        if (gPageReplaced) {
            ASSERT_TRUE(ShowMapPage(kMapPage));
            // Has to follow the load, because ShowMapPage sets the flag itself. If the load fails,
            // the assertion leaves SetUp with the flag still set and the next test tries again.
            gPageReplaced = false;
        }
        // Runs after a possible reload, which would give the page fresh variables. Empty strings
        // are false in script, so codeAddress then neither reports nor throws.
        Eval(Browser(), "window.calls = []; window.reportDuringCall = ''; "
                        "window.failDuringCall = ''; true");
    }
};

// Nothing is loaded here: the page checked is the one that showing the form in main brought up.
TEST_F(MapPage, FormShowLoadedThePageBesideTheProgram) {
    EXPECT_EQ(Browser().HostPage().MapPage(), QUrl::fromLocalFile(PagePath("Tolvera.html")));
    EXPECT_TRUE(Browser().HasHtmlDocument());
    EXPECT_EQ(Eval(Browser(), "typeof window.external.Caption").toString(), "string");
    EXPECT_EQ(Eval(Browser(), "window.external.Application.ClassName").toString(), "TApplication");
    EXPECT_EQ(Eval(Browser(), "window.external.Application.MainForm.ClassName").toString(),
              "TForm1");
}

TEST_F(MapPage, ACaptionWriteHasFilledTheBoxesWhenTheAssignmentReturns) {
    // The old address is there so that its clearing by the coordinate report can be seen.
    SetFields("", "", "前の住所");
    // The script writes the caption and reads the boxes in one run, so a write that took effect
    // later would show the old texts. The report gives the longitude first: from "p:139.7,35.6"
    // the first box gets 35.6 and the second 139.7. Reading the caption back gives the form's
    // title, not the message.
    EXPECT_EQ(Eval(Browser(), "writeAndReadBack()").toString(),
              QStringLiteral("35.6|139.7||地盤増幅率の検索|TForm1"));
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "35.6");
    EXPECT_EQ(Form1->LabeledEdit2->Text(), "139.7");
    EXPECT_EQ(Form1->LabeledEdit7->Text(), "");
    EXPECT_EQ(Form1->Caption(), QStringLiteral("地盤増幅率の検索"));
}

// One message and the texts the three boxes must hold after it. The boxes start as LAT, LON and
// ADDR, so one of these words in a row means that the box is left alone.
struct CaptionCase {
    const char16_t* message;
    const char16_t* latitude;
    const char16_t* longitude;
    const char16_t* address;
};

TEST_F(MapPage, CaptionMessagesFillTheBoxesByTheirRules) {
    // A coordinate report is split at its first comma: "p:139.7,35.6,1" gives longitude 139.7 and
    // latitude "35.6,1". Without a comma the whole text is the latitude, and the longitude and
    // address are emptied. The prefix is case-sensitive, so "P:" puts its text in the address box.
    // An address loses the country and the comma with a space after it, as well as outer spaces;
    // without that space, as in "a:日本,東京都", it stays whole.
    const CaptionCase cases[] = {
        {u"", u"LAT", u"LON", u"ADDR"},
        {u"p", u"LAT", u"LON", u"ADDR"},
        {u"p:", u"LAT", u"LON", u"ADDR"},
        {u"p:139.7,35.6", u"35.6", u"139.7", u""},
        {u"p:35.6", u"35.6", u"", u""},
        {u"p:,35.6", u"35.6", u"", u""},
        {u"p:139.7,", u"", u"139.7", u""},
        {u"p:139.7,35.6,1", u"35.6,1", u"139.7", u""},
        {u"p:139.7, 35.6", u" 35.6", u"139.7", u""},
        {u"P:139.7,35.6", u"LAT", u"LON", u"139.7,35.6"},
        {u"a:日本, 東京都新宿区 ", u"LAT", u"LON", u"東京都新宿区"},
        {u"a:日本,東京都", u"LAT", u"LON", u"日本,東京都"},
        {u"a:日本, ", u"LAT", u"LON", u""},
    };
    for (const CaptionCase& c : cases) {
        const QString message = QString::fromUtf16(c.message);
        SetFields("LAT", "LON", "ADDR");
        // JSON does the quoting of the message for the script. The document is built from an
        // array, so the message is wrapped in one and the script takes element 0.
        const QString json =
            QString::fromUtf8(QJsonDocument(QJsonArray{message}).toJson(QJsonDocument::Compact));
        const QString readBack =
            Eval(Browser(), "window.external.Caption = " + json + "[0]; window.external.Caption")
                .toString();
        EXPECT_EQ(Form1->LabeledEdit1->Text(), QString::fromUtf16(c.latitude))
            << message.toStdString();
        EXPECT_EQ(Form1->LabeledEdit2->Text(), QString::fromUtf16(c.longitude))
            << message.toStdString();
        EXPECT_EQ(Form1->LabeledEdit7->Text(), QString::fromUtf16(c.address))
            << message.toStdString();
        EXPECT_EQ(readBack, QStringLiteral("地盤増幅率の検索")) << message.toStdString();
    }
}

// A coordinate report empties the address box, as the tests above show. During a search the typed
// address must be back once codeAddress has returned, while the reported coordinates stay.
TEST_F(MapPage, AReportDuringTheSearchKeepsTheTypedAddress) {
    SetFields("", "", QStringLiteral("大阪市北区"));
    Eval(Browser(), "window.reportDuringCall = 'p:135.5,34.7'; true");
    ClickSearch();
    EXPECT_EQ(Box(), "");
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "34.7");
    EXPECT_EQ(Form1->LabeledEdit2->Text(), "135.5");
    EXPECT_EQ(Form1->LabeledEdit7->Text(), QStringLiteral("大阪市北区"));
    EXPECT_EQ(Eval(Browser(), "window.calls.length").toInt(), 1);
}

TEST_F(MapPage, AddressesReachCodeAddressExactlyAsTyped) {
    // Each address would end or change a script text that was quoted carelessly: quotes, a
    // backslash before the closing quote, line breaks, the separators U+2028 and U+2029, a closing
    // script tag, and a template expression. The ones that carry code would set window.injected.
    const QString addresses[] = {
        QStringLiteral("東京都\"新宿\"区"),
        QStringLiteral("C:\\住所\\"),
        QStringLiteral("一行目\n二行目\r\n三行目\t"),
        QStringLiteral("区切り\u2028段落\u2029終わり"),
        QStringLiteral("</script><script>window.injected = 1;</script>"),
        QStringLiteral("\"); window.injected = 1; (\""),
        QStringLiteral("\\\"); window.injected = 1; //"),
        QStringLiteral("`${window.injected = 1}` '単'"),
    };
    for (const QString& address : addresses) {
        // Emptied for each address, so that a count of 1 below belongs to this click.
        Eval(Browser(), "window.calls = []; true");
        SetFields("", "", address);
        ClickSearch();
        EXPECT_EQ(Box(), "") << address.toStdString();
        EXPECT_EQ(Eval(Browser(), "window.calls.length").toInt(), 1) << address.toStdString();
        EXPECT_EQ(Eval(Browser(), "window.calls[0]").toString(), address);
        EXPECT_EQ(Eval(Browser(), "typeof window.injected").toString(), "undefined");
        EXPECT_EQ(Form1->LabeledEdit7->Text(), address);
    }
}

// With nothing to look up the search ends before it touches the page, the coordinates or a message
// box.
TEST_F(MapPage, AnEmptyAddressRunsNoScript) {
    SetFields("1", "2", "");
    ClickSearch();
    EXPECT_EQ(Eval(Browser(), "window.calls.length").toInt(), 0);
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "1");
    EXPECT_TRUE(gBoxes.isEmpty());
}

TEST_F(MapPage, AScriptErrorGivesTheErrorBoxAndLeavesTheFieldsAsTheyAre) {
    SetFields("1", "2", QStringLiteral("住所"));
    // The page's codeAddress makes its report before it throws, so both happen in one search.
    // "p:3,4" means longitude 3 and latitude 4.
    Eval(Browser(),
         "window.reportDuringCall = 'p:3,4'; window.failDuringCall = 'geocoder broke'; true");
    ClickSearch();
    ASSERT_EQ(gBoxes.size(), 1);
    // The box shows the script's message with a full stop added.
    EXPECT_EQ(gBoxes[0].Text, "geocoder broke.");
    EXPECT_EQ(gBoxes[0].Type, TMsgDlgType::mtError);
    // The report before the error stands; the typed address is not put back.
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "4");
    EXPECT_EQ(Form1->LabeledEdit7->Text(), "");
}

TEST_F(MapPage, APageWithoutCodeAddressGivesTheEnginesMessage) {
    ASSERT_TRUE(ShowMapPage("<!DOCTYPE html><html><body>no function</body></html>"));
    SetFields("1", "2", QStringLiteral("東京"));
    ClickSearch();
    ASSERT_EQ(gBoxes.size(), 1);
    // The text is the engine's own for an unknown name, again with the full stop. No report was
    // made, so the three fields keep what they held.
    EXPECT_EQ(gBoxes[0].Text, "codeAddress is not defined.");
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "1");
    EXPECT_EQ(Form1->LabeledEdit2->Text(), "2");
    EXPECT_EQ(Form1->LabeledEdit7->Text(), QStringLiteral("東京"));
}

// 検索 as Button2Click runs it, on a browser of the test's own whose first document is `path`.
TEST_F(MapPage, ADocumentThatIsNotHtmlFailsTheInterfaceCast) {
    // The content would be valid script, but a text file is displayed and not run, and its
    // document is not an HTML one.
    WriteFile(PagePath("plain.txt"), "codeAddress = function () { document.title = 'ran'; }");
    // A separate browser is needed because the form's browser shows nothing but its map page.
    TolveraUnit::TWebBrowser browser(nullptr);
    ASSERT_TRUE(Load(browser, PagePath("plain.txt")));
    EXPECT_FALSE(browser.HasHtmlDocument());
    TLabeledEdit box(nullptr);
    box.SetText(QStringLiteral("東京"));
    // Dispatch turns an exception from the search into a message box, as happens for the form's
    // own event handlers. That is how the failed cast comes to be in gBoxes.
    TApplication::Dispatch([&] { TolveraUnit::RunAddressSearch(browser, box); });
    ASSERT_EQ(gBoxes.size(), 1);
    EXPECT_EQ(gBoxes[0].Text, QStringLiteral("Interface はサポートされていません."));
    EXPECT_EQ(box.Text(), QStringLiteral("東京"));
}

// The page's load event waits for an image that never comes; its document and codeAddress exist.
TEST_F(MapPage, TheSearchRunsBeforeThePagesLoadEvent) {
    TLoopbackServer server;
    ASSERT_TRUE(server.Listening());
    TLoopbackServer::TReply held;
    // The server records the request for the image but leaves it open, which holds back the page's
    // load event for the whole test.
    held.Held = true;
    server.Serve("/slow.png", held);
    WriteFile(PagePath("slow.html"),
              "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>window.calls = [];"
              "function codeAddress(a) { window.calls.push(a); }</script></head><body><img src=\"" +
                  server.Url("/slow.png").toUtf8() + "\"></body></html>");
    TolveraUnit::TWebBrowser browser(nullptr);
    // Connected before the navigation starts, so that the empty spy at the end proves that no load
    // finished in between.
    QSignalSpy finished(&browser.HostPage(), &QWebEnginePage::loadFinished);
    browser.Navigate(PagePath("slow.html"));
    // Both conditions are needed: the function must exist for the search to call it, and the image
    // must have been requested for the page to be really waiting on it.
    ASSERT_TRUE(WaitUntil([&] {
        return Eval(browser, "typeof codeAddress").toString() == "function" &&
               server.Requests().contains("/slow.png");
    }));
    TLabeledEdit box(nullptr);
    box.SetText(QStringLiteral("東京都千代田区"));
    TApplication::Dispatch([&] { TolveraUnit::RunAddressSearch(browser, box); });
    EXPECT_TRUE(gBoxes.isEmpty()) << Box().toStdString();
    EXPECT_EQ(Eval(browser, "window.calls.join('|')").toString(), QStringLiteral("東京都千代田区"));
    // "interactive" means that the document is parsed while resources are still loading; after the
    // load event it would be "complete".
    EXPECT_EQ(Eval(browser, "document.readyState").toString(), "interactive");
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(MapPage, TheSearchRunsOnAPageWhosePolicyForbidsEval) {
    // The policy allows inline script, so codeAddress gets defined, but it lacks 'unsafe-eval', so
    // script text cannot be evaluated from within the page.
    ASSERT_TRUE(ShowMapPage(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self' "
        "'unsafe-inline'\">"
        "<script>window.calls = []; function codeAddress(a) { window.calls.push(a); "
        "window.external.Caption = 'p:135.5,34.7'; }</script></head><body>csp</body></html>"));
    // First makes sure that the policy is in force. Without this check the search could pass on a
    // page that forbids nothing.
    EXPECT_EQ(Eval(Browser(), "(() => { try { eval('1'); return 'eval ran'; } catch (e) { "
                              "return e.name; } })()")
                  .toString(),
              "EvalError");
    SetFields("", "", QStringLiteral("大阪市北区"));
    ClickSearch();
    EXPECT_TRUE(gBoxes.isEmpty()) << Box().toStdString();
    EXPECT_EQ(Eval(Browser(), "window.calls.join('|')").toString(), QStringLiteral("大阪市北区"));
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "34.7");
    EXPECT_EQ(Form1->LabeledEdit7->Text(), QStringLiteral("大阪市北区"));
}

TEST(NoDocument, TheSearchDoesNothingAndRunsNoScript) {
    TolveraUnit::TWebBrowser browser(nullptr);
    TLabeledEdit box(nullptr);
    box.SetText(QStringLiteral("東京"));
    EXPECT_FALSE(browser.HasDocument());
    EXPECT_FALSE(browser.HasHtmlDocument());
    // Called without Dispatch, so an exception would reach the test directly. A browser without a
    // document is a quiet no-op, unlike one whose document is not HTML, which fails the cast.
    EXPECT_NO_THROW(TolveraUnit::RunAddressSearch(browser, box));
    EXPECT_EQ(box.Text(), QStringLiteral("東京"));
}

TEST_F(MapPage, FailuresReachPageScriptAsErrorsWithTheDescription) {
    // errorOf puts "true:" before the message when the thrown value is a real Error, so the prefix
    // checks the type and the rest the text.
    EXPECT_EQ(Eval(Browser(), "errorOf(() => window.external.NoSuchName)").toString(),
              QStringLiteral("true:Object doesn't support property or method 'NoSuchName'"));
    // The expected text is taken from the exception class itself, so this test does not depend on
    // its wording.
    EXPECT_EQ(Eval(Browser(), "errorOf(() => window.external.Application.MainForm.GetControl(99))")
                  .toString(),
              QStringLiteral("true:") + EListError(99).Message());
    // Just the five characters of "true:" are compared: the write must fail with an Error,
    // whatever its message says.
    EXPECT_EQ(
        Eval(Browser(), "errorOf(() => { window.external.Application = 1; })").toString().left(5),
        "true:");
    // The object still answers afterwards.
    EXPECT_EQ(Eval(Browser(), "window.external.Application.MainForm.ClassName").toString(),
              "TForm1");
}

TEST_F(MapPage, ScriptCannotMakeTheProgramWaitForThePageItIsAnswering) {
    SetFields("", "", QStringLiteral("東京"));
    // The click would start a search, which needs the page to run codeAddress, while the page's
    // script is itself blocked until the click returns. Neither side could go on, so the program
    // has to refuse.
    const QString outcome =
        Eval(Browser(), "errorOf(() => window.external.Application.MainForm.Button2.Click())")
            .toString();
    const QString expected =
        QStringLiteral("ページからの呼び出しの処理中はページのスクリプトを実行できません");
    // The refusal may come back to the page as an Error or end in a message box; either is
    // accepted. In both cases codeAddress must not have run.
    EXPECT_TRUE(outcome.contains(expected) || Box().startsWith(expected))
        << outcome.toStdString() << " / " << Box().toStdString();
    EXPECT_EQ(Eval(Browser(), "window.calls.length").toInt(), 0);
}

TEST_F(MapPage, DroppedObjectsAreReleasedAndThePageKeepsWhatItHolds) {
    // This reference stays on the page, so its object has to survive the collections below.
    Eval(Browser(), "window.held = window.external.Application; true");
    const long long before = Settle(Browser());
    const int held = Browser().HostPage().Channel().HeldObjectCount();
    Eval(Browser(), "for (let i = 0; i < 25; ++i) window.external.Application.MainForm; true");
    // Each round reads Application and then MainForm, which makes two objects of two parts each.
    // That is 4 per round and 100 for the 25 rounds, with two channel entries per round, 50 in
    // all.
    EXPECT_EQ(Rtti::LiveObjectCount(), before + 25 * 4) << "a dispatch object and a wrapper each";
    EXPECT_EQ(Browser().HostPage().Channel().HeldObjectCount(), held + 50);
    // Releases reach the program some time after a collection, so the collection is repeated until
    // the count is back at its starting value.
    EXPECT_TRUE(WaitUntil([&] {
        Eval(Browser(), "gc(); true");
        return Rtti::LiveObjectCount() == before;
    })) << Rtti::LiveObjectCount() - before
        << " objects left";
    EXPECT_EQ(Browser().HostPage().Channel().HeldObjectCount(), held);
    EXPECT_EQ(Eval(Browser(), "window.held.MainForm.ClassName").toString(), "TForm1");
    // Releasing the page's handles must not take the program's own form with them.
    EXPECT_EQ(Application->MainForm(), Form1);
}

TEST_F(MapPage, EachDocumentGetsItsOwnExternalObjectReleasedWithTheDocument) {
    Eval(Browser(), "window.held = window.external.Application.MainForm; true");
    const long long withFirst = Settle(Browser());
    // The external object and the form. The Application object read on the way was not kept and is
    // gone after Settle.
    EXPECT_EQ(Browser().HostPage().Channel().HeldObjectCount(), 2);

    auto* second = new TolveraUnit::TWebBrowser(nullptr);
    ASSERT_TRUE(Load(*second, PagePath("Tolvera.html")));
    EXPECT_EQ(Eval(*second, "window.held = window.external.Application.MainForm; "
                            "window.held.ClassName")
                  .toString(),
              "TForm1");
    // The control itself, and a dispatch object with its wrapper for each object the page holds:
    // its own external object and the form.
    EXPECT_EQ(Settle(*second), withFirst + 1 + 2 * 2);
    EXPECT_EQ(second->HostPage().Channel().HeldObjectCount(), 2);
    // Deleting the control must release what its page held, although that script never let go of
    // it, and must leave the first browser's objects alone.
    delete second;
    EXPECT_EQ(Rtti::LiveObjectCount(), withFirst);
    EXPECT_EQ(Eval(Browser(), "window.held.Name").toString(), "Form1");

    // A reload is a new document: the old one's objects go, a new external object comes.
    QSignalSpy finished(&Browser().HostPage(), &QWebEnginePage::loadFinished);
    Eval(Browser(), "location.reload(); true");
    ASSERT_TRUE(finished.wait(20000));
    // The page no longer holds the form after the reload, so the new external object is the sole
    // entry.
    EXPECT_EQ(Browser().HostPage().Channel().HeldObjectCount(), 1);
    // The new external object costs as much as the old one did. The difference of 2 is the form's
    // dispatch object and its wrapper.
    EXPECT_EQ(Rtti::LiveObjectCount(), withFirst - 2);
    EXPECT_EQ(Eval(Browser(), "window.external.Caption").toString(),
              QStringLiteral("地盤増幅率の検索"));
    EXPECT_EQ(Form1->Caption(), QStringLiteral("地盤増幅率の検索"));
}

// Stands in for the user's browser. QDesktopServices calls the handler by the name of its slot, so
// the class needs Q_OBJECT and Open has to be a slot.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

// The user's click on a link, at the link's place in the view.
void ClickOn(const char* id) {
    // Asks the page for the centre of the link, as an array of x and y in page coordinates, which
    // are then used as widget coordinates.
    const QVariantList box =
        Eval(Browser(), QStringLiteral("(() => { const r = document."
                                       "getElementById('%1').getBoundingClient"
                                       "Rect(); return [r.x + r.width / 2, r.y "
                                       "+ r.height / 2]; })()")
                            .arg(QLatin1String(id)))
            .toList();
    const QPoint at(qRound(box.value(0).toDouble()), qRound(box.value(1).toDouble()));
    // The view draws the page in a child widget, its focus proxy, and that widget takes the mouse
    // input. Events sent to the view itself would not reach the link.
    QWidget* surface = Browser().View()->focusProxy();
    QTest::mouseMove(surface, at);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
}

TEST_F(MapPage, TheViewNeverLeavesTheMapPageOnItsOwn) {
    TUrlRecorder recorder;
    // Keeps https links from opening a real browser and records them instead.
    QDesktopServices::setUrlHandler("https", &recorder, "Open");
    // Script follows links, but only the user's click opens the user's browser.
    Eval(Browser(), "document.getElementById('web').click(); true");
    // There is no event to wait for when nothing should happen, so the test gives an unwanted
    // opening one second to show up.
    QTest::qWait(1000);
    EXPECT_TRUE(recorder.Opened.isEmpty());
    ClickOn("web");
    EXPECT_TRUE(WaitUntil([&] { return !recorder.Opened.isEmpty(); }));
    EXPECT_EQ(recorder.Opened, QList<QUrl>{QUrl("https://example.com/elsewhere")});

    // The file exists, so staying on the map page is a refusal and not the result of a missing
    // target.
    WriteFile(PagePath("other.html"), "<html><body>other</body></html>");
    Eval(Browser(), "document.getElementById('local').click(); true");
    Eval(Browser(), "location.href = 'other.html'; true");
    EXPECT_EQ(Eval(Browser(), "window.open('other.html') === null").toBool(), true);
    QTest::qWait(1000);
    // Has to happen before the recorder goes out of scope, since the handler is registered for the
    // whole process.
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(Browser().HostPage().url(), QUrl::fromLocalFile(PagePath("Tolvera.html")));
    EXPECT_EQ(Eval(Browser(), "window.external.Application.MainForm.ClassName").toString(),
              "TForm1");
    // Still just the user's click: the local targets were not handed to the user's browser either.
    EXPECT_EQ(recorder.Opened.size(), 1);
}

// What a page of another origin tries: it looks for the external object, and sends a channel
// request of its own with the browser's real secret. Neither may reach the program.
QByteArray IntruderPage(TolveraUnit::TWebBrowser& browser, const char* deliver) {
    // A complete write of the caption. If the program accepted it, "p:1,2" would put 2 in the
    // latitude box and 1 in the longitude box, which the callers check with LAT and LON.
    const QJsonObject request{{"op", "put"},       {"id", 0},
                              {"name", "Caption"}, {"value", QJsonObject{{"s", "p:1,2"}}},
                              {"doc", "intruder"}, {"token", browser.HostPage().Channel().Token()}};
    // Requests travel as the text of a prompt call and are told from ordinary prompts by the
    // marker in front.
    const QString text = TolveraUnit::ChannelMarker() +
                         QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
    const QByteArray literal = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // The probe holds three findings: whether the external object has a Caption, the type of that
    // property, and what prompt returned, which is null for a refused request. The deliver text is
    // the statement by which the page hands the probe out.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>\n"
           "const probe = [\"Caption\" in window.external, typeof window.external.Caption,\n"
           "               prompt(" +
           literal + "[0], \"\")];\n" + deliver + "\n</script></head><body>intruder</body></html>";
}

TEST_F(MapPage, APageOfAnotherOriginGetsNoExternalObject) {
    TLoopbackServer server;
    ASSERT_TRUE(server.Listening());
    // Made before the page is served, because the page text contains this browser's own token.
    TolveraUnit::TWebBrowser browser(nullptr);
    server.Serve("/Tolvera.html", {"text/html; charset=utf-8",
                                   IntruderPage(browser, "window.probe = JSON.stringify(probe);")});
    SetFields("LAT", "LON", "ADDR");
    ASSERT_TRUE(Load(browser, server.Url("/Tolvera.html")));
    EXPECT_EQ(Eval(browser, "window.probe").toString(), "[false,\"undefined\",null]");
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "LAT");
    EXPECT_EQ(Form1->LabeledEdit2->Text(), "LON");
    EXPECT_TRUE(gBoxes.isEmpty());
    EXPECT_EQ(browser.HostPage().Channel().HeldObjectCount(), 0);

    // The form's browser goes nowhere but its map page, whoever asks.
    EXPECT_THROW(Browser().Navigate(server.Url("/Tolvera.html")), Exception);
    EXPECT_EQ(Browser().HostPage().url(), QUrl::fromLocalFile(PagePath("Tolvera.html")));
    // The intruder's own browser asked for the page once (and may ask for its icon); the form's
    // browser asked for nothing.
    EXPECT_EQ(server.Requests().count(QStringLiteral("/Tolvera.html")), 1);
}

TEST_F(MapPage, AFrameOfAnotherOriginInTheMapPageGetsNothing) {
    TLoopbackServer server;
    ASSERT_TRUE(server.Listening());
    // The frame uses the token of the form's browser, the very one it is shown in, so knowing the
    // token does not help it.
    server.Serve("/frame.html",
                 {"text/html; charset=utf-8",
                  IntruderPage(Browser(), "parent.postMessage(JSON.stringify(probe), '*');")});
    SetFields("LAT", "LON", "ADDR");
    // The listener is installed in the head, before the frame exists, so the frame's message
    // cannot be missed.
    ASSERT_TRUE(ShowMapPage("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
                            "window.addEventListener('message', e => { window.probe = e.data; });"
                            "</script></head><body><iframe src=\"" +
                            server.Url("/frame.html").toUtf8() + "\"></iframe></body></html>"));
    // The message is delivered asynchronously and may come after the load, so the test waits until
    // the probe is there.
    ASSERT_TRUE(
        WaitUntil([] { return Eval(Browser(), "typeof window.probe").toString() == "string"; }));
    EXPECT_EQ(Eval(Browser(), "window.probe").toString(), "[false,\"undefined\",null]");
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "LAT");
    // The map page itself still has its object.
    EXPECT_EQ(Eval(Browser(), "window.external.Application.MainForm.ClassName").toString(),
              "TForm1");
}

} // namespace

// Sets up the program once for the whole run. The order matters: engine settings before the
// application object, the page file and the message presenter before the form, and the form shown
// and loaded before the first test.
int main(int argc, char** argv) {
    ExposeGarbageCollector();
    // Qt reads this attribute when the application object is created, and Qt WebEngine needs it,
    // so it cannot be set later.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);

    // Declared before the program's application object, so the folder is removed after that object
    // is destroyed.
    QTemporaryDir dir;
    gDir = &dir;
    WriteFile(PagePath("Tolvera.html"), kMapPage);

    TApplication application;
    Dialogs::SetMessagePresenter([](const TMessageRequest& r) { gBoxes << r; });
    Automation::InitializeUnit();
    Application->SetTitle(QStringLiteral("地盤増幅率の検索"));
    // The program looks for its page beside its executable, so this path makes it find the
    // Tolvera.html written above.
    Application->SetExeNameForTesting(PagePath("Tolvera"));
    Application->CreateForm(Form1);
    // Connected before Show, which starts the load, so the signal cannot be missed.
    QSignalSpy loaded(&Form1->WebBrowser1->HostPage(), &QWebEnginePage::loadFinished);
    Form1->Show();
    // The fixture's tests depend on this page, so the run ends here with an error code instead of
    // failing test by test.
    if (!loaded.wait(30000)) {
        fprintf(stderr, "the map page did not load\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}

#include "MapPageEndToEndTest.moc"
