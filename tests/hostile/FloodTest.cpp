// A page that calls the program without pause and makes it hold thousands of objects: the
// program answers every call, lets go of every object the page drops, and stays usable.

#include "tests/hostile/HostilePage.h"

#include "toolkit/StdCtrls.h"

using namespace Hostile;
using BrowserHarness::Eval;
using TolveraUnit::Form1;

namespace {

TEST_F(HostilePage, AHundredThousandCallsAreAllAnsweredAndLeaveNothingHeld) {
    Form1->LabeledEdit1->SetText(QStringLiteral("35.5"));
    const TCounts before = Measure();
    // 75,000 reads of Caption and 6,250 walks of four calls each: 100,000 calls.
    const QVariant outcome = EvalLong(QStringLiteral(R"((() => {
      let caption = "", text = "", answered = 0;
      for (let i = 0; i < 75000; ++i) { caption = window.external.Caption; ++answered; }
      for (let i = 0; i < 6250; ++i) {
        text = window.external.Application.MainForm.LabeledEdit1.Text;
        answered += 4;
      }
      return [caption, text, answered].join("|");
    })())"));
    EXPECT_EQ(outcome.toString(), QStringLiteral("地盤増幅率の検索|35.5|100000"));
    const TCounts after = CollectUntil(before);
    Report("100,000 calls", before, after);
    EXPECT_EQ(after.Live, before.Live) << after.Live - before.Live << " objects left";
    EXPECT_EQ(after.Held, before.Held);

    // The window still does its work: the search reaches the page, and the page still talks.
    Form1->LabeledEdit7->SetText(QStringLiteral("東京都千代田区"));
    ClickSearch();
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_EQ(Eval(Browser(), "window.calls.join()").toString(), QStringLiteral("東京都千代田区"));
    Eval(Browser(), "window.external.Caption = 'p:139.7,35.6'; true");
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "35.6");
}

TEST_F(HostilePage, DroppedProxiesAreReleasedWhateverShapeTheyWereHeldIn) {
    const TCounts before = Measure();
    // Temporaries, proxies kept in arrays, maps and closures and then dropped, methods kept
    // apart from their object, and objects handed back to the program as arguments.
    const QVariant made = EvalLong(QStringLiteral(R"((() => {
      let kept = [], byName = new Map(), closures = [];
      const app = window.external.Application;
      for (let i = 0; i < 2000; ++i) {
        window.external.Application.MainForm.Button1;
        kept.push(app.MainForm);
        byName.set(i, app.MainForm.LabeledEdit2);
        const edit = app.MainForm.LabeledEdit3;
        closures.push(() => edit.Name);
        closures.push(app.MainForm.FindComponent);
        app.MainForm.Panel1.InheritsFrom("TComponent");
      }
      const names = closures[1]("Button2").Name + closures[0]();
      kept = null; byName = null; closures = null;
      return names;
    })())"));
    EXPECT_EQ(made.toString(), "Button2LabeledEdit3");
    const TCounts after = CollectUntil(before);
    Report("2,000 rounds of dropped proxies", before, after);
    EXPECT_EQ(after.Live, before.Live) << after.Live - before.Live << " objects left";
    EXPECT_EQ(after.Held, before.Held);
}

TEST_F(HostilePage, AReloadReleasesWhatTheOldDocumentHeldAndItsProxiesDieWithIt) {
    const TCounts fresh = Measure();
    EvalLong(QStringLiteral(R"(
      window.held = [];
      for (let i = 0; i < 1000; ++i) window.held.push(window.external.Application.MainForm);
      true;
    )"));
    const TCounts holding = Measure();
    // The forms stay; the application objects that led to them were temporaries.
    EXPECT_EQ(holding.Held, fresh.Held + 1000);
    EXPECT_EQ(holding.Live, fresh.Live + 1000 * 2) << "a dispatch object and a wrapper each";

    QSignalSpy finished(&Browser().HostPage(), &QWebEnginePage::loadFinished);
    Eval(Browser(), "location.reload(); true");
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(Eval(Browser(), "typeof window.held + '|' + window.external.Caption").toString(),
              QStringLiteral("undefined|地盤増幅率の検索"));
    const TCounts after = CollectUntil(fresh);
    Report("reload while holding 2,000 proxies", holding, after);
    EXPECT_EQ(after.Held, fresh.Held);
    EXPECT_EQ(after.Live, fresh.Live);
}

} // namespace
