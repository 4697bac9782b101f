// Rectangles and points: made per use from grids, tab controls and tab sets, owned by script's
// reference, independent of one another and of what they describe.

#include "script_bridge/Catalogue.h"
#include "tests/script_bridge/Support/Script.h"
#include "toolkit/Grids.h"
#include "toolkit/TabControls.h"
#include "toolkit/Tabs.h"

#include <QTabBar>
#include <QTabWidget>

using namespace Automation;
using namespace BridgeTest;

namespace {

// Right and Bottom lie just outside the rectangle, while QRect's corner constructor takes the last
// point inside, hence the two subtractions. Corners 10, 20, 30, 40 become QPoint(29, 39) and a
// size of 20 by 20. Four zeros become a corner of (-1, -1), which equals QRect(), so empty results
// can be compared with that.
QRect RectOf(const DispatchRef& rect) {
    const int left = Get(rect, QStringLiteral("Left")).Value.toInt();
    const int top = Get(rect, QStringLiteral("Top")).Value.toInt();
    const int right = Get(rect, QStringLiteral("Right")).Value.toInt();
    const int bottom = Get(rect, QStringLiteral("Bottom")).Value.toInt();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QPoint PointOf(const DispatchRef& point) {
    return {Get(point, QStringLiteral("X")).Value.toInt(),
            Get(point, QStringLiteral("Y")).Value.toInt()};
}

DispatchRef NewRect(int left, int top, int right, int bottom) {
    return Wrap(new TRectClass(TRect{left, top, right, bottom}));
}

TEST(ValueObjects, CornersOfARectangle) {
    const DispatchRef rect = NewRect(10, 20, 30, 40);
    struct Case {
        const char* Corner;
        QPoint Expected;
    };
    // BottomRight is expected as (30, 40), the stored edges themselves, without the subtraction
    // that RectOf makes.
    for (const Case& c : {Case{"TopLeft", {10, 20}}, Case{"BottomRight", {30, 40}}}) {
        SCOPED_TRACE(c.Corner);
        const DispatchRef point = Get(rect, QString::fromLatin1(c.Corner)).Object();
        ASSERT_TRUE(point);
        // Two layers are checked: the wrapper that script talks to, and the point object behind
        // it.
        EXPECT_EQ(InstanceOf(point)->ClassName(), QStringLiteral("TRectPointWrapper"));
        EXPECT_EQ(WrappedOf(point)->ClassName(), QStringLiteral("TPointClass"));
        EXPECT_EQ(PointOf(point), c.Expected);
    }
}

TEST(ValueObjects, EveryReadGivesAnIndependentValue) {
    const DispatchRef rect = NewRect(10, 20, 30, 40);
    const DispatchRef first = Get(rect, QStringLiteral("TopLeft")).Object();
    // The lower-case name must find the same member, as names are matched without regard to case.
    const DispatchRef second = Get(rect, QStringLiteral("topleft")).Object();
    // Comparing addresses is meaningful because both references are still held, so the second
    // object cannot have reused the first one's memory.
    ASSERT_NE(WrappedOf(first), WrappedOf(second));
    ASSERT_EQ(Put(first, QStringLiteral("X"), 99).Status, S_OK);
    ASSERT_EQ(Put(first, QStringLiteral("y"), -5).Status, S_OK);
    EXPECT_EQ(PointOf(first), QPoint(99, -5));
    // The writes to the first point must reach neither its twin, nor the rectangle's Left, nor a
    // corner read afterwards.
    EXPECT_EQ(PointOf(second), QPoint(10, 20));
    EXPECT_EQ(Get(rect, QStringLiteral("Left")).Value, 10);
    EXPECT_EQ(PointOf(Get(rect, QStringLiteral("TopLeft")).Object()), QPoint(10, 20));
    // Writing the rectangle changes only the rectangle.
    ASSERT_EQ(Put(rect, QStringLiteral("Right"), 70).Status, S_OK);
    EXPECT_EQ(PointOf(Get(rect, QStringLiteral("BottomRight")).Object()), QPoint(70, 40));
    EXPECT_EQ(PointOf(second), QPoint(10, 20));
}

TEST(ValueObjects, TheLastReleaseDestroysTheValueObject) {
    // Taken before the test makes its first object, so that an equal count at the end shows
    // nothing was left behind.
    const long long before = Rtti::LiveObjectCount();
    // QPointer turns null when its object is destroyed, so the checks below can ask about a dead
    // object without touching its memory.
    QPointer<TObject> rectValue;
    QPointer<TObject> pointValue;
    {
        const DispatchRef rect = NewRect(1, 2, 3, 4);
        rectValue = WrappedOf(rect);
        {
            // The inner scope lets the point's reference go while the rectangle's is still held,
            // which shows that the two lifetimes are separate.
            const DispatchRef point = Get(rect, QStringLiteral("BottomRight")).Object();
            pointValue = WrappedOf(point);
            // Without this check the expectation after the scope would also pass if no point had
            // ever been made.
            ASSERT_TRUE(pointValue);
        }
        EXPECT_FALSE(pointValue);
        EXPECT_TRUE(rectValue);
    }
    EXPECT_FALSE(rectValue);
    EXPECT_EQ(Rtti::LiveObjectCount(), before);
}

// A form with a grid of three columns and four rows, a tab control with three tabs and a tab set
// with two. The controls are created with the form as their owner, so the fixture keeps bare
// pointers and deletes nothing.
class GridAndTabs : public testing::Test {
protected:
    GridAndTabs() {
        Form.SetBounds(0, 0, 600, 400);
        Grid = new TStringGrid(&Form);
        Grid->SetParent(&Form);
        Grid->SetBounds(0, 0, 400, 200);
        Grid->SetColCount(3);
        Grid->SetRowCount(4);
        // A width set by hand, so that the rectangle test can expect exactly 90 for this column.
        Grid->SetColWidth(1, 90);
        Grid->SetCells(1, 2, QStringLiteral("セル"));
        Tabs = new TTabControl(&Form);
        Tabs->SetParent(&Form);
        Tabs->SetBounds(0, 210, 300, 30);
        for (const char* caption : {"一", "二", "三"})
            Tabs->Tabs()->Add(QString::fromUtf8(caption));
        TabSet = new TTabSet(&Form);
        TabSet->SetParent(&Form);
        TabSet->SetBounds(0, 250, 300, 30);
        TabSet->Tabs()->Add(QStringLiteral("A"));
        TabSet->Tabs()->Add(QStringLiteral("BB"));
        Form.Show();
    }
    TForm Form{nullptr};
    TStringGrid* Grid;
    TTabControl* Tabs;
    TTabSet* TabSet;
};

TEST_F(GridAndTabs, CellAndTabRectanglesCopyTheToolkitsRectangles) {
    struct Case {
        TObject* Control;
        const char* Member;
        QList<QVariant> Args;
        QRect Expected;
    };
    // Expected values come straight from the toolkit, so the table compares the script route with
    // the direct one. Column 7 of three and tab 3 of three are out of range and expect an empty
    // rectangle.
    const Case cases[] = {
        {Grid, "GetCellRect", {1, 2}, Grid->CellRect(1, 2)},
        {Grid, "GetCellRect", {0, 0}, Grid->CellRect(0, 0)},
        {Grid, "GetCellRect", {7, 0}, QRect()},
        {Tabs, "GetTabRect", {1}, Tabs->TabRect(1)},
        {Tabs, "GetTabRect", {3}, QRect()},
        {TabSet, "GetItemRect", {1}, TabSet->ItemRect(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Member);
        // The wrapper made here is a temporary that ends with this statement; the returned
        // rectangle is read after that and must not depend on it.
        const TCallResult r = Call(Wrap(c.Control), QString::fromLatin1(c.Member), c.Args);
        ASSERT_EQ(r.Status, S_OK);
        // An index out of range also has to give an object: a rectangle of zeros, not a null
        // reference.
        ASSERT_TRUE(r.Object());
        EXPECT_EQ(RectOf(r.Object()), c.Expected);
    }
    // The toolkit's rectangles are real ones: cells side by side, tabs one after another.
    EXPECT_EQ(Grid->CellRect(1, 2).width(), 90);
    // QRect's right() is the last column of pixels inside, so the neighbouring cell starts one
    // further on.
    EXPECT_EQ(Grid->CellRect(2, 2).left(), Grid->CellRect(1, 2).right() + 1);
    EXPECT_GT(Tabs->TabRect(1).left(), Tabs->TabRect(0).left());
    EXPECT_GT(TabSet->ItemRect(1).width(), 0);
}

TEST_F(GridAndTabs, WritingARectangleLeavesTheCellAlone) {
    const DispatchRef grid = Wrap(Grid);
    const DispatchRef rect = Call(grid, QStringLiteral("GetCellRect"), {1, 1}).Object();
    ASSERT_EQ(Put(rect, QStringLiteral("Left"), 1000).Status, S_OK);
    EXPECT_EQ(Get(rect, QStringLiteral("Left")).Value, 1000);
    // A second call has to read the grid afresh and not hand back the rectangle that was just
    // changed.
    EXPECT_EQ(RectOf(Call(grid, QStringLiteral("GetCellRect"), {1, 1}).Object()),
              Grid->CellRect(1, 1));
    // The comparison above would still hold if the write had moved the cell itself, so the cell's
    // own position is checked too.
    EXPECT_NE(Grid->CellRect(1, 1).left(), 1000);
}

TEST_F(GridAndTabs, CellTextsAndTabCaptions) {
    const DispatchRef grid = Wrap(Grid);
    // Arguments go column first, then row, as in the fixture's SetCells(1, 2). A cell that was
    // never written reads as an empty text.
    EXPECT_EQ(Call(grid, QStringLiteral("GetCells"), {1, 2}).Value, QStringLiteral("セル"));
    EXPECT_EQ(Call(grid, QStringLiteral("GetCells"), {0, 0}).Value, QString());
    EXPECT_EQ(Get(grid, QStringLiteral("ColCount")).Value, 3);
    const DispatchRef tabs = Get(Wrap(Tabs), QStringLiteral("Tabs")).Object();
    EXPECT_EQ(Get(tabs, QStringLiteral("Count")).Value, 3);
    EXPECT_EQ(Call(tabs, QStringLiteral("GetStrings"), {2}).Value, QStringLiteral("三"));
    EXPECT_EQ(Call(tabs, QStringLiteral("IndexOf"), {QStringLiteral("二")}).Value, 1);
}

// A page control's tabs are its shown sheets: Tabs[i], GetTabRect(i) and a sheet's TabIndex all
// count the same tabs.
TEST(PageControl, TabsTabRectanglesAndTabIndexesDescribeTheShownTabs) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* pages = new TPageControl(&form);
    pages->SetParent(&form);
    pages->SetBounds(0, 0, 300, 200);
    QList<TTabSheet*> sheets;
    for (const char* caption : {"一", "二", "三", "四"}) {
        auto* sheet = new TTabSheet(&form);
        sheet->SetPageControl(pages);
        sheet->SetCaption(QString::fromUtf8(caption));
        sheets << sheet;
    }
    // Hiding the second of four sheets makes page numbers and tab numbers differ from there on.
    sheets[1]->SetTabVisible(false);
    form.Show();
    // The cast is unchecked: it relies on the page control's widget being a QTabWidget.
    const QTabBar* bar = static_cast<QTabWidget*>(pages->Widget())->tabBar();
    const DispatchRef control = Wrap(pages);
    const DispatchRef tabs = Get(control, QStringLiteral("Tabs")).Object();
    EXPECT_EQ(Get(tabs, QStringLiteral("Count")).Value, 3);

    // Tab number expected for each page: the hidden page 1 has -1, and pages 2 and 3 move down to
    // tabs 1 and 2.
    const int tabIndexes[] = {0, -1, 1, 2};
    for (int page = 0; page < sheets.size(); ++page) {
        SCOPED_TRACE(page);
        const int tab = tabIndexes[page];
        EXPECT_EQ(Get(Wrap(sheets[page]), QStringLiteral("TabIndex")).Value, tab);
        if (tab < 0)
            continue;
        EXPECT_EQ(Call(tabs, QStringLiteral("GetStrings"), {tab}).Value, sheets[page]->Caption());
        EXPECT_EQ(WrappedOf(Call(tabs, QStringLiteral("GetObjects"), {tab}).Object()),
                  sheets[page]);
        // Qt's tab bar keeps the hidden tab, so it is asked by page number while script asks by
        // tab number: page 2 here is tab 1 there. The bar's own coordinates are then moved into
        // those of the page control's widget.
        const QRect barRect =
            bar->tabRect(page).translated(bar->mapTo(pages->Widget(), QPoint(0, 0)));
        EXPECT_TRUE(barRect.isValid());
        EXPECT_EQ(RectOf(Call(control, QStringLiteral("GetTabRect"), {tab}).Object()), barRect);
    }
    // Past the last shown tab the two members differ: reading a text raises an error, while the
    // rectangle comes back empty.
    EXPECT_EQ(Call(tabs, QStringLiteral("GetStrings"), {3}).Status, DISP_E_EXCEPTION);
    EXPECT_EQ(RectOf(Call(control, QStringLiteral("GetTabRect"), {3}).Object()), QRect());

    // Tabs follow the pages: a tab without a page cannot be made or taken away through them.
    const TCallResult changes[] = {Call(tabs, QStringLiteral("Add"), {QStringLiteral("五")}),
                                   Call(tabs, QStringLiteral("Delete"), {0}),
                                   Call(tabs, QStringLiteral("Clear"))};
    for (const TCallResult& r : changes) {
        EXPECT_EQ(r.Status, DISP_E_EXCEPTION);
        EXPECT_FALSE(r.Error.Description.isEmpty());
    }
    // The refused calls must have left everything as it was: four pages and four tabs in Qt's bar,
    // of which script counts the three shown.
    EXPECT_EQ(bar->count(), 4);
    EXPECT_EQ(pages->PageCount(), 4);
    EXPECT_EQ(Get(tabs, QStringLiteral("Count")).Value, 3);
}

} // namespace
