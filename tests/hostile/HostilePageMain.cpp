// Starts the program as its entry does, with the map page of these tests beside it.

#include "tests/hostile/HostilePage.h"

#include "browser/ScriptRun.h"
#include "script_bridge/Automation.h"
#include "toolkit/Memo.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <cstdio>

using TolveraUnit::Form1;

namespace Hostile {

namespace {

// Points to a folder that main owns and must be set before the first PagePath call, which does not
// check it.
QTemporaryDir* gDir = nullptr;
TMemo* gMemo = nullptr;
// Filled by the presenter that main installs and emptied before each test.
QList<TMessageRequest> gBoxes;

// The page keeps the addresses it was asked for and has the helpers the tests' scripts use.
const char* const kMapPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><script>
window.calls = [];
function codeAddress(address) {
  window.calls.push(address);
  if (window.duringCall) window.duringCall(address);
}
function errorOf(action) {
  try { action(); return "no error"; } catch (e) { return (e instanceof Error) + ":" + e.message; }
}
</script></head><body>map</body></html>
)";

} // namespace

QString PagePath(const QString& name) {
    return gDir->path() + QLatin1Char('/') + name;
}

TolveraUnit::TWebBrowser& Browser() {
    return *Form1->WebBrowser1;
}

TMemo& Memo() {
    return *gMemo;
}

QList<TMessageRequest>& Boxes() {
    return gBoxes;
}

namespace {
TCounts Now() {
    return TCounts{Rtti::LiveObjectCount(), Browser().HostPage().Channel().HeldObjectCount()};
}
// The page has gc() only because main exposes the collector before the engine starts. The pause
// runs the event loop, so that the releases can reach the program.
void CollectGarbage() {
    BrowserHarness::Eval(Browser(), QStringLiteral("gc(); true"));
    QTest::qWait(50);
}
} // namespace

TCounts Measure() {
    // The engine runs its release callbacks when it chooses: wait for a quiet second.
    TCounts last = Now();
    int unchanged = 0;
    QDeadlineTimer deadline(20000);
    // Twenty equal counts in a row at 50 ms each make the quiet second; any change starts the row
    // again. After 20 seconds the latest counts are returned even if they still move.
    while (unchanged < 20 && !deadline.hasExpired()) {
        CollectGarbage();
        const TCounts now = Now();
        unchanged = now == last ? unchanged + 1 : 0;
        last = now;
    }
    return last;
}

TCounts CollectUntil(const TCounts& expected) {
    BrowserHarness::WaitUntil([&] {
        CollectGarbage();
        return Now() == expected;
    });
    // Counts again whether or not the wait succeeded, so that a caller's comparison shows the real
    // numbers.
    return Now();
}

void Report(const char* scenario, const TCounts& before, const TCounts& after) {
    std::printf("[counts] %s: live objects %lld -> %lld, channel entries %d -> %d\n", scenario,
                before.Live, after.Live, before.Held, after.Held);
    std::fflush(stdout);
}

QVariant EvalLong(const QString& script) {
    // The main world is the one the page's own scripts run in, so the script sees their variables
    // and helpers.
    return TolveraUnit::RunScriptAndWait(Browser().HostPage(), script, QWebEngineScript::MainWorld,
                                         240000);
}

void ClickSearch() {
    QTest::mouseClick(Form1->Button2->Widget(), Qt::LeftButton);
}

bool ShowMapPage(const QByteArray& html) {
    BrowserHarness::WriteFile(PagePath("Tolvera.html"), html);
    return BrowserHarness::Load(Browser(), PagePath("Tolvera.html"));
}

void ClickView(const QPoint& at) {
    // The web view draws and takes input through a child widget, its focus proxy; events sent to
    // the view itself would not reach the page.
    QWidget* surface = Browser().View()->focusProxy();
    QTest::mouseMove(surface, at);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);
}

void HostilePage::SetUp() {
    gBoxes.clear();
    // A failed assertion here keeps the test's body from running on a broken page.
    ASSERT_TRUE(ShowMapPage(kMapPage));
    ASSERT_EQ(BrowserHarness::Eval(Browser(), "window.external.Caption").toString(),
              QStringLiteral("地盤増幅率の検索"));
}

} // namespace Hostile

int main(int argc, char** argv) {
    // This and the attribute below must come before the QApplication, as they are read when Qt and
    // the engine start.
    BrowserHarness::ExposeGarbageCollector();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);

    QTemporaryDir dir;
    Hostile::gDir = &dir;
    // The file has to exist before the form is created and shown, because the form loads it.
    BrowserHarness::WriteFile(Hostile::PagePath("Tolvera.html"), Hostile::kMapPage);

    TApplication application;
    // Records the boxes instead of showing them; a modal box would wait for a user who is not
    // there.
    Dialogs::SetMessagePresenter([](const TMessageRequest& r) { Hostile::gBoxes << r; });
    Automation::InitializeUnit();
    Application->SetTitle(QStringLiteral("地盤増幅率の検索"));
    Application->SetExeNameForTesting(Hostile::PagePath("Tolvera"));
    Application->CreateForm(Form1);
    // The form is the memo's owner and deletes it. Its name is what page script uses to reach it
    // as MainForm.Memo1.
    Hostile::gMemo = new TMemo(Form1);
    Hostile::gMemo->SetName(QStringLiteral("Memo1"));
    // Set up before Show, so that a load that ends early is not missed.
    QSignalSpy loaded(&Form1->WebBrowser1->HostPage(), &QWebEnginePage::loadFinished);
    Form1->Show();
    if (!loaded.wait(30000)) {
        std::fprintf(stderr, "the map page did not load\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
