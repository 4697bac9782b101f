// Members that fail: page script receives an Error with the program's message, and the object it
// asked stays usable.

#include "tests/hostile/HostilePage.h"

#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "toolkit/Memo.h"

using namespace Hostile;
using BrowserHarness::Eval;

namespace {

// Each row pairs a script expression with the message its failure must carry. The test parks two
// program objects in page globals, runs every expression through errorOf, and then asks both
// objects a plain question. A second table holds malformed calls whose wording is left open.
// Object counts taken before and after show that the failures leaked nothing.
struct TFailureCase {
    const char* call;
    QString message;
};

TEST_F(HostilePage, FailingMembersThrowTheirMessageAndTheObjectStaysUsable) {
    Memo().Lines()->Clear();
    Memo().Lines()->Add("one");
    Memo().Lines()->Add("two");
    // The two globals outlive this evaluation, so the later snippets can name form and lines
    // directly. Ending in true makes the evaluation yield a plain value instead of an object.
    Eval(Browser(), "(() => { window.form = window.external.Application.MainForm; "
                    "window.lines = window.form.Memo1.Lines; })(); true");
    // Measured while the page already holds form and lines, so the closing check has to subtract
    // them.
    const TCounts before = Measure();
    // Lines holds two entries, so Delete(2) is the first index past the end. Script's 1e6 is the
    // number 1000000, which is the figure its message must show.
    const TFailureCase cases[] = {
        {"form.GetComponent(9999)", EListError(9999).Message()},
        {"form.GetComponent(-1)", EListError(-1).Message()},
        {"form.GetControl(2147483647)", EListError(2147483647).Message()},
        {"lines.Delete(2)", EListError(2).Message()},
        {"lines.Delete(-5)", EListError(-5).Message()},
        {"lines.GetStrings(1e6)", EListError(1000000).Message()},
        {"form.NoSuchMember", "Object doesn't support property or method 'NoSuchMember'"},
        {"form.Memo1.Lines.GetObjects(7)", EListError(7).Message()},
    };
    for (const TFailureCase& c : cases) {
        const QString outcome =
            Eval(Browser(), QStringLiteral("(() => errorOf(() => %1))()").arg(c.call)).toString();
        EXPECT_EQ(outcome, "true:" + c.message) << c.call;
        // "TForm1|2" proves two things after each failure: both held objects still answer, and the
        // refused Delete calls removed no line.
        EXPECT_EQ(Eval(Browser(), "(() => form.ClassName + '|' + lines.Count)()").toString(),
                  "TForm1|2")
            << c.call;
    }
    // Wrong argument counts and kinds fail too, each with a message of its own.
    const char* const malformed[] = {
        "form.GetComponent()",
        "form.GetComponent(1, 2, 3)",
        "form.GetComponent('first')",
        "form.GetComponent(form)",
        "lines.Delete(null)",
        "form.ComponentCount = 3",
        "window.external.Application = window.external",
    };
    for (const char* call : malformed) {
        const QString outcome =
            Eval(Browser(), QStringLiteral("(() => errorOf(() => %1))()").arg(call)).toString();
        // "true:" is five characters long, so a size above 5 demands some message text after it.
        EXPECT_TRUE(outcome.startsWith("true:") && outcome.size() > 5)
            << call << ": " << outcome.toStdString();
        EXPECT_EQ(Eval(Browser(), "(() => form.ClassName + '|' + lines.Count)()").toString(),
                  "TForm1|2")
            << call;
    }
    EXPECT_EQ(Memo().Lines()->Count(), 2);
    Eval(Browser(), "window.form = null; window.lines = null; true");
    // Clearing the globals only makes the objects collectable, so the counts are awaited, not read
    // at once.
    const TCounts after = CollectUntil({before.Live - 4, before.Held - 2});
    Report("failing members", before, after);
    EXPECT_EQ(after.Live, before.Live - 4) << "the two held objects are gone, nothing else";
    EXPECT_EQ(after.Held, before.Held - 2);
}

} // namespace
