// Ten-megabyte texts between page and program: the page's are refused whole with an Error,
// the program's reach the page whole, and nothing is left behind.

#include "tests/hostile/HostilePage.h"

#include "rtl/StringList.h"
#include "toolkit/Memo.h"
#include "toolkit/StdCtrls.h"

using namespace Hostile;
using BrowserHarness::Eval;
using TolveraUnit::Form1;

namespace {

constexpr int kHuge = 10 * 1024 * 1024;

// What a box holds after being given `text` directly.
QString AsABoxTakesIt(const QString& text) {
    TLabeledEdit box(nullptr);
    box.SetText(text);
    return box.Text();
}

TEST_F(HostilePage, TenMegabyteTextsFromThePageAreRefusedWithAnErrorAndChangeNothing) {
    Memo().Lines()->Clear();
    Eval(Browser(), QStringLiteral("window.huge = 'x'.repeat(%1) + '末'; true").arg(kHuge));
    Form1->LabeledEdit1->SetText("LAT");
    Form1->LabeledEdit7->SetText("ADDR");
    const TCounts before = Measure();

    // The engine cuts a prompt text at 10,240 characters, so the program never sees a whole
    // request this long and refuses what it gets.
    const QString refused = "true:The program refused the request";
    const char* const writes[] = {
        "window.external.Caption = 'a:' + huge",
        "window.external.Caption = 'p:' + huge + ',' + huge",
        "window.external.Application.MainForm.Memo1.Lines.Add(huge)",
        "window.external.Application.MainForm.FindComponent(huge)",
        "window.external[huge]",
    };
    for (const char* write : writes) {
        EXPECT_EQ(EvalLong(QStringLiteral("(() => errorOf(() => %1))()").arg(write)).toString(),
                  refused)
            << write;
        EXPECT_EQ(Form1->LabeledEdit1->Text(), "LAT") << write;
        EXPECT_EQ(Form1->LabeledEdit7->Text(), "ADDR") << write;
        EXPECT_EQ(Memo().Lines()->Count(), 0) << write;
        EXPECT_EQ(Eval(Browser(), "window.external.Caption").toString(),
                  QStringLiteral("地盤増幅率の検索"));
    }
    const TCounts after = CollectUntil(before);
    Report("10 MB texts", before, after);
    EXPECT_EQ(after.Live, before.Live);
    EXPECT_EQ(after.Held, before.Held);

    // A long message that fits is taken as a box takes any text.
    const QString fits = QString(10000, QLatin1Char('x'));
    Eval(Browser(),
         QStringLiteral("window.external.Caption = 'a:' + 'x'.repeat(%1); true").arg(fits.size()));
    EXPECT_EQ(Form1->LabeledEdit7->Text(), AsABoxTakesIt(fits));
}

TEST_F(HostilePage, ATenMegabyteTextFromTheProgramReachesThePageWhole) {
    Memo().Lines()->Clear();
    Memo().Lines()->Add(QString(kHuge, QLatin1Char('y')) + QStringLiteral("末"));
    EXPECT_EQ(EvalLong(QStringLiteral(R"((() => {
      const back = window.external.Application.MainForm.Memo1.Lines.GetStrings(0);
      return back === 'y'.repeat(%1) + '末';
    })())")
                           .arg(kHuge))
                  .toBool(),
              true);
    Memo().Lines()->Clear();
}

} // namespace
