// Caption writes that recurse or re-enter the program while it waits for the page: the program
// neither crashes nor hangs, and each write that was handled is handled by its rules.

#include "tests/hostile/HostilePage.h"

#include "toolkit/StdCtrls.h"

using namespace Hostile;
using BrowserHarness::Eval;
using TolveraUnit::Form1;

namespace {

void SetFields(const QString& lat, const QString& lon, const QString& address) {
    Form1->LabeledEdit1->SetText(lat);
    Form1->LabeledEdit2->SetText(lon);
    Form1->LabeledEdit7->SetText(address);
}

TEST_F(HostilePage, CaptionWritesRecursingUntilTheStackEndsLeaveTheLastOneHandled) {
    const TCounts before = Measure();
    const QString outcome = EvalLong(QStringLiteral(R"((() => {
      window.depth = 0;
      function deeper(n) {
        window.external.Caption = "p:" + n + "," + n;
        window.depth = n;
        deeper(n + 1);
      }
      let ending = "returned";
      try { deeper(1); } catch (e) { ending = e.constructor.name; }
      return ending + "|" + window.external.Caption;
    })())"))
                                .toString();
    EXPECT_EQ(outcome, QStringLiteral("RangeError|地盤増幅率の検索"));
    const int depth = Eval(Browser(), "window.depth").toInt();
    EXPECT_GT(depth, 100);
    // The stack can end inside the write after the program handled it, or before the request.
    const int shown = Form1->LabeledEdit1->Text().toInt();
    EXPECT_TRUE(shown == depth || shown == depth + 1) << shown << " vs " << depth;
    EXPECT_EQ(Form1->LabeledEdit2->Text(), Form1->LabeledEdit1->Text());
    const TCounts after = CollectUntil(before);
    Report("Caption written recursively", before, after);
    EXPECT_EQ(after.Live, before.Live);
    EXPECT_EQ(after.Held, before.Held);
}

TEST_F(HostilePage, ASearchWhoseAnswerStartsAnotherSearchEndsWithTheFirst) {
    SetFields("", "", QStringLiteral("札幌市"));
    Eval(Browser(), R"(window.duringCall = function (address) {
        window.external.Caption = "a:日本, " + address + "中央区 ";
        window.nested = errorOf(() => window.external.Application.MainForm.Button2.Click());
        window.external.Caption = "p:141.35,43.06";
      }; true)");
    ClickSearch();
    EXPECT_EQ(Eval(Browser(), "window.calls.join('/')").toString(), QStringLiteral("札幌市"));
    // The search puts the typed address back after the page's reports.
    EXPECT_EQ(Form1->LabeledEdit7->Text(), QStringLiteral("札幌市"));
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "43.06");
    EXPECT_EQ(Form1->LabeledEdit2->Text(), "141.35");
    // The inner search was refused, and said so: in the page or in the error box.
    const QString refused =
        QStringLiteral("ページからの呼び出しの処理中はページのスクリプトを実行できません");
    const QString nested = Eval(Browser(), "window.nested").toString();
    const QString box = Boxes().isEmpty() ? QString() : Boxes().last().Text;
    EXPECT_TRUE(nested.contains(refused) || box.startsWith(refused))
        << nested.toStdString() << " / " << box.toStdString();

    // Afterwards a search runs as usual.
    Eval(Browser(), "window.duringCall = null; window.calls = []; true");
    Boxes().clear();
    ClickSearch();
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_EQ(Eval(Browser(), "window.calls.join('/')").toString(), QStringLiteral("札幌市"));
}

TEST_F(HostilePage, AValueThatWouldWriteCaptionWhileBeingConvertedIsRefused) {
    SetFields("LAT", "LON", "ADDR");
    const QString outcome = Eval(Browser(), R"(errorOf(() => {
        window.external.Caption = { toString() { window.external.Caption = "p:9,9"; return "p:1,1"; } };
      }))")
                                .toString();
    EXPECT_EQ(outcome, "true:This value cannot be handed to the program");
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "LAT");
    EXPECT_EQ(Form1->LabeledEdit2->Text(), "LON");
    EXPECT_EQ(Form1->LabeledEdit7->Text(), "ADDR");
}

TEST_F(HostilePage, CaptionWrittenFromTheProgramsOwnObjectsAnswersWithoutCrashing) {
    SetFields("LAT", "LON", "ADDR");
    // An object where text belongs: refused, or read as whatever text the object gives.
    const QString outcome =
        Eval(Browser(), "errorOf(() => { window.external.Caption = window.external.Application; })")
            .toString();
    EXPECT_TRUE(outcome.startsWith("true:") || outcome == "no error") << outcome.toStdString();
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "LAT");
    EXPECT_EQ(Form1->LabeledEdit2->Text(), "LON");
    EXPECT_EQ(Eval(Browser(), "window.external.Caption").toString(),
              QStringLiteral("地盤増幅率の検索"));
}

} // namespace
