// Wrappers of lists and trees: string lists, collections, tree and list views, check list boxes,
// menus, and pictures with their graphics.

#include "script_bridge/Catalogue.h"
#include "tests/script_bridge/Support/Fixtures.h"
#include "tests/script_bridge/Support/Script.h"
#include "toolkit/CheckLst.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/Menus.h"

#include <QListWidget>
#include <QStyle>
#include <QTreeWidget>
#include <limits>

using namespace Automation;
using namespace BridgeTest;

namespace {

// Exercises the wrappers of list-like toolkit objects by calling members by name, as a script
// would, and compares the results with the C++ object behind them. A test builds its object, wraps
// it once, then reads and writes through Check, Call, Get and Put while also looking at the object
// or its Qt item directly, so both sides must agree. Two outcomes are kept apart throughout: a bad
// index or value fails the call with DISP_E_EXCEPTION, while a lookup that finds nothing succeeds
// with a null object.
struct Expect {
    const char* Member;
    // Stays empty for a property read as well as for a method without arguments, since Check sends
    // both through Call.
    QList<QVariant> Args;
    // An invalid variant, written {}, is what a member without a result must return, such as
    // Clear.
    QVariant Value;
};

// Rows run in the order given and their effects add up: a row that adds an entry changes the Count
// seen by the next one. A failed ASSERT leaves only this function, so the remaining rows are
// skipped but the calling test goes on.
void Check(const DispatchRef& object, std::initializer_list<Expect> expectations) {
    for (const Expect& e : expectations) {
        SCOPED_TRACE(e.Member);
        const TCallResult r = Call(object, QString::fromLatin1(e.Member), e.Args);
        ASSERT_EQ(r.Status, S_OK) << r.Error.Description.toStdString();
        EXPECT_EQ(r.Value, e.Value);
    }
}

TEST(StringsWrapper, AddIndexOfAndDeleteAsTheListDoes) {
    TStringList list;
    TObject tag;
    list.Add(QStringLiteral("alpha"));
    list.AddObject(QStringLiteral("beta"), &tag);
    const DispatchRef script = Wrap(&list);
    // Add returns the index of the new entry, 2 after "alpha" and "beta", and Count then gives 3.
    // IndexOf ignores case, so "BETA" finds entry 1, and it reports a missing text as -1 instead
    // of failing.
    Check(script, {{"Add", {QStringLiteral("gamma")}, 2},
                   {"Count", {}, 3},
                   {"IndexOf", {QStringLiteral("BETA")}, 1},
                   {"IndexOf", {QStringLiteral("delta")}, -1},
                   {"GetStrings", {2}, QStringLiteral("gamma")}});
    // The object stored beside "beta" comes back as a wrapper of that very tag. "alpha" was added
    // without one and gives null.
    EXPECT_EQ(WrappedOf(Call(script, QStringLiteral("GetObjects"), {1}).Object()), &tag);
    EXPECT_FALSE(Call(script, QStringLiteral("GetObjects"), {0}).Object());

    // Index 3 equals the count, so it is the first one out of range. The script must receive the
    // same text that the list's own exception carries.
    for (const char* member : {"Delete", "GetStrings", "GetObjects"}) {
        SCOPED_TRACE(member);
        const TCallResult r = Call(script, QString::fromLatin1(member), {3});
        EXPECT_EQ(r.Status, DISP_E_EXCEPTION);
        EXPECT_EQ(r.Error.Description, EListError(3).Message());
    }
    // The failed Delete must not have removed anything.
    EXPECT_EQ(list.ToStringList(), (QStringList{"alpha", "beta", "gamma"}));
    // Deleting entry 0 moves the others down, so "beta" is now read at index 0.
    Check(script, {{"Delete", {0}, {}}, {"GetStrings", {0}, QStringLiteral("beta")}});
    Check(script, {{"Clear", {}, {}}, {"Count", {}, 0}});
}

// Numbers that are no 32-bit integer never become an index: a C++ caller or the page passes them
// as doubles, 64-bit integers or texts, and each fails the call with nothing changed.
TEST(IntegerArguments, OutsideTheDeclaredRangeFailTheCallAndChangeNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    // Several of these would turn into usable numbers if cut to 32 bits: 2^32 would become 0 and
    // 2^32 + 1 would become 1, both real entries in the lists below. A wrapping conversion would
    // then act on the wrong entry without an error. The others have no int value at all or lie one
    // step past a limit, as 2^31 does above 2147483647.
    const struct {
        const char* Name;
        QVariant Value;
    } outside[] = {
        {"2^31", 2147483648.0},
        {"2^32", 4294967296.0},
        {"2^32 + 1", 4294967297.0},
        {"-2^31 - 1", -2147483649.0},
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"+Infinity", inf},
        {"-Infinity", -inf},
        {"text 4294967296", QStringLiteral("4294967296")},
        {"2^32 + 1 as a 64-bit integer", QVariant(qint64(4294967297))},
        {"2^31 as an unsigned integer", QVariant(2147483648u)},
    };

    TStringList list;
    list.Assign({QStringLiteral("alpha"), QStringLiteral("beta")});
    TForm form(nullptr);
    auto* box = new TCheckListBox(&form);
    box->Items()->Assign({QStringLiteral("a"), QStringLiteral("b")});
    // Entry 0 is checked and entry 1 is not, so a stray SetChecked that wrapped to entry 1 would
    // show in the states compared below.
    box->SetChecked(0, true);
    auto* probe = new TProbe(&form);
    // The count starts at 7 because that is neither 0 nor 1, the values that the wrapped numbers
    // would store.
    probe->SetCount(7);
    probe->SetShade(TShade::shMedium);
    const DispatchRef strings = Wrap(&list), owner = Wrap(&form), checks = Wrap(box),
                      props = Wrap(probe);

    for (const auto& row : outside) {
        SCOPED_TRACE(row.Name);
        // The bad value takes each role in turn: list index, component index, entry index, state,
        // integer property and enumerated property. SetState gets the valid entry 1, so only its
        // second argument can be the reason for the failure.
        const TCallResult calls[] = {
            Call(strings, QStringLiteral("Delete"), {row.Value}),
            Call(owner, QStringLiteral("GetComponent"), {row.Value}),
            Call(checks, QStringLiteral("SetChecked"), {row.Value, true}),
            Call(checks, QStringLiteral("SetState"), {1, row.Value}),
            Put(props, QStringLiteral("Count"), row.Value),
            Put(props, QStringLiteral("Shade"), row.Value),
        };
        for (const TCallResult& r : calls) {
            EXPECT_EQ(r.Status, DISP_E_EXCEPTION);
            EXPECT_FALSE(r.Error.Description.isEmpty());
        }
        // The state is compared after each row and not once at the end, so the trace names the
        // value that caused a change.
        EXPECT_EQ(list.ToStringList(), (QStringList{"alpha", "beta"}));
        EXPECT_EQ(box->State(0), cbChecked);
        EXPECT_EQ(box->State(1), cbUnchecked);
        EXPECT_EQ(probe->Count(), 7);
        EXPECT_EQ(probe->Shade(), TShade::shMedium);
    }
}

TEST(CollectionWrappers, HeaderSectionsAndStatusPanels) {
    TForm form(nullptr);
    auto* header = new THeaderControl(&form);
    // The three sections get the identifiers 0, 1 and 2 in the order they are added.
    for (int width : {40, 60, 25})
        header->Sections()->Add()->SetWidth(width);
    // This leaves the widths 60 and 25 with identifiers 1 and 2. The section added next is given
    // 3, although 0 is free again.
    header->Sections()->Delete(0); // identifiers are not reused
    header->Sections()->Add()->SetWidth(10);
    const DispatchRef sections = Wrap(header->Sections());
    Check(sections, {{"Count", {}, 3}});
    struct Case {
        int Index, ID, Left, Right;
    };
    // Indexes are renumbered after the deletion while identifiers stay. Left is the sum of the
    // widths before a section: 0, then 60, then 60 + 25 = 85, and Right adds the section's own
    // width, so the last one ends at 85 + 10 = 95.
    for (const Case c : {Case{0, 1, 0, 60}, Case{1, 2, 60, 85}, Case{2, 3, 85, 95}}) {
        SCOPED_TRACE(c.Index);
        const DispatchRef section = Call(sections, QStringLiteral("GetItems"), {c.Index}).Object();
        Check(section, {{"Index", {}, c.Index},
                        {"ID", {}, c.ID},
                        {"Left", {}, c.Left},
                        {"Right", {}, c.Right},
                        {"ClassName", {}, QStringLiteral("THeaderSection")}});
    }
    EXPECT_EQ(Call(sections, QStringLiteral("GetItems"), {3}).Status, DISP_E_EXCEPTION);

    auto* status = new TStatusBar(&form);
    status->Panels()->Add();
    status->Panels()->Add()->SetText(QStringLiteral("準備完了"));
    const DispatchRef panel =
        Call(Wrap(status->Panels()), QStringLiteral("GetItems"), {1}).Object();
    // Nothing was deleted here, so index and identifier are the same for the second panel. The
    // Japanese text must pass through the call unchanged.
    Check(panel, {{"Index", {}, 1}, {"ID", {}, 1}, {"Text", {}, QStringLiteral("準備完了")}});
}

// Gives each test a fresh tree of four nodes: "root" holds "child", which holds "grandchild", and
// "second" stands beside "root". The tree's window is not asked for here, so a test that depends
// on it calls HandleNeeded itself.
class TreeWrappers : public testing::Test {
protected:
    TreeWrappers() {
        Tree = new TTreeView(&Form);
        Tree->SetParent(&Form);
        Tree->SetBounds(0, 0, 200, 200);
        TTreeNodes* nodes = Tree->Items();
        Root = nodes->AddChild(nullptr, QStringLiteral("root"));
        Child = nodes->AddChild(Root, QStringLiteral("child"));
        Grandchild = nodes->AddChild(Child, QStringLiteral("grandchild"));
        // Add takes a sibling where AddChild takes a parent, so "second" ends up at the top level
        // beside "root" and not inside it.
        Second = nodes->Add(Root, QStringLiteral("second"));
        // The two numbers differ so that reading the wrong node's value cannot go unnoticed.
        Child->SetSelectedIndex(4);
        Second->SetSelectedIndex(7);
    }
    // Declared before the pointers and built before the constructor body runs, because the tree is
    // created with this form as its owner and parent.
    TForm Form{nullptr};
    TTreeView* Tree;
    TTreeNode *Root, *Child, *Grandchild, *Second;
};

TEST_F(TreeWrappers, NodesCountOnlyOnceTheTreeHasAWindow) {
    const DispatchRef nodes = Get(Wrap(Tree), QStringLiteral("Items")).Object();
    ASSERT_TRUE(nodes);
    EXPECT_EQ(InstanceOf(nodes)->ClassName(), QStringLiteral("TTreeNodesWrapper"));
    // The four nodes already exist on the C++ side, yet script sees none until the window is
    // created. The same wrapper then reports 4, so the count is read afresh on each call.
    Check(nodes, {{"Count", {}, 0}});
    Tree->HandleNeeded();
    Check(nodes, {{"Count", {}, 4}});
    // Indexes of the whole collection run depth first: a node comes before its children, and these
    // come before its next sibling. That puts "second" at 3 although it is the second top-level
    // node.
    const char* order[] = {"root", "child", "grandchild", "second"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            Get(Call(nodes, QStringLiteral("GetItem"), {i}).Object(), QStringLiteral("Text")).Value,
            QString::fromLatin1(order[i]));
    EXPECT_EQ(Call(nodes, QStringLiteral("GetItem"), {4}).Status, DISP_E_EXCEPTION);
}

TEST_F(TreeWrappers, NodeMembersReadAndWriteTheNode) {
    Tree->HandleNeeded();
    const DispatchRef child = Wrap(Child);
    // IsVisible is false because "root" is still collapsed, not because anything hides the node
    // itself. Index counts among siblings from 0, and Level counts the ancestors, here only
    // "root".
    Check(child, {{"Count", {}, 1},
                  {"Text", {}, QStringLiteral("child")},
                  {"SelectedIndex", {}, 4},
                  {"Selected", {}, false},
                  {"Expanded", {}, false},
                  {"HasChildren", {}, true},
                  {"IsVisible", {}, false},
                  {"Index", {}, 0},
                  {"Focused", {}, false},
                  {"Level", {}, 1}});
    // On a node GetItem counts from that node's children, unlike the same member of the
    // collection, so index 0 is "grandchild" and 1 is already out of range.
    EXPECT_EQ(WrappedOf(Call(child, QStringLiteral("GetItem"), {0}).Object()), Grandchild);
    EXPECT_EQ(Call(child, QStringLiteral("GetItem"), {1}).Status, DISP_E_EXCEPTION);

    // Passing true opens the whole branch: "child" becomes expanded too, although only "root" was
    // asked.
    Check(Wrap(Root), {{"Expand", {true}, {}}});
    EXPECT_TRUE(Child->Expanded());
    Check(child, {{"IsVisible", {}, true}});
    ASSERT_EQ(Put(child, QStringLiteral("Text"), QStringLiteral("renamed")).Status, S_OK);
    // Collapsing "child" is what hides "grandchild" below, while "root" stays open.
    ASSERT_EQ(Put(child, QStringLiteral("Expanded"), false).Status, S_OK);
    EXPECT_EQ(Child->TreeItem()->text(0), QStringLiteral("renamed"));
    EXPECT_FALSE(Grandchild->IsVisible());
    // As a sibling of "root" this node has index 1 at level 0.
    Check(Wrap(Second), {{"Index", {}, 1}, {"Level", {}, 0}, {"HasChildren", {}, false}});
}

TEST_F(TreeWrappers, SelectionMovesButImageIndexesStay) {
    const DispatchRef tree = Wrap(Tree);
    // Having no selection is a normal answer, so the read succeeds and gives a null object.
    const TCallResult none = Get(tree, QStringLiteral("Selected"));
    ASSERT_EQ(none.Status, S_OK);
    EXPECT_FALSE(none.Object());

    ASSERT_EQ(Put(Wrap(Child), QStringLiteral("Selected"), true).Status, S_OK);
    EXPECT_EQ(WrappedOf(Get(tree, QStringLiteral("Selected")).Object()), Child);
    // Selecting a node through its own property moves the tree's single selection, so "child"
    // loses it without being told to.
    ASSERT_EQ(Put(Wrap(Second), QStringLiteral("Selected"), true).Status, S_OK);
    EXPECT_EQ(WrappedOf(Get(tree, QStringLiteral("Selected")).Object()), Second);
    // Selected and SelectedIndex are unrelated despite their names: the first follows the
    // selection, the second keeps the 4 and 7 set by the fixture.
    Check(Wrap(Child), {{"Selected", {}, false}, {"SelectedIndex", {}, 4}});
    Check(Wrap(Second), {{"Selected", {}, true}, {"SelectedIndex", {}, 7}});
    // One façade per node: the same node object every time.
    EXPECT_EQ(Tree->Items()->NodeOf(Child->TreeItem()), Child);
}

TEST(ListViewWrappers, ItemsAndTheirMembers) {
    TForm form(nullptr);
    auto* view = new TListView(&form);
    view->SetParent(&form);
    view->SetBounds(0, 0, 300, 200);
    view->AddColumn(QStringLiteral("名前"), 100);
    view->AddColumn(QStringLiteral("値"), 100);
    // The first sub-item is the caption in capitals, which makes clear below which of the two
    // texts was read.
    for (const char* caption : {"first", "second"}) {
        TListItem* item = view->Items()->Add();
        item->SetCaption(QString::fromLatin1(caption));
        item->SubItems()->Add(QString::fromLatin1(caption).toUpper());
    }
    // The view is shown before Left and Top are read, so that the rows have their positions on
    // screen.
    form.Show();
    const DispatchRef items = Get(Wrap(view), QStringLiteral("Items")).Object();
    Check(items, {{"Count", {}, 2}});
    const DispatchRef second = Call(items, QStringLiteral("GetItem"), {1}).Object();
    TListItem* item = view->Items()->Item(1);
    // Left and Top depend on style and font, so they are compared with what the C++ item reports
    // and not with fixed numbers.
    Check(second, {{"Caption", {}, QStringLiteral("second")},
                   {"Index", {}, 1},
                   {"Selected", {}, false},
                   {"Focused", {}, false},
                   {"Indent", {}, 0},
                   {"Left", {}, item->Left()},
                   {"Top", {}, item->Top()}});
    // Rules out the case where both sides agree only because every row reports the same position.
    EXPECT_GT(item->Top(), view->Items()->Item(0)->Top());
    const DispatchRef subItems = Get(second, QStringLiteral("SubItems")).Object();
    // Add returns 1 because "SECOND" already holds index 0. Sub-item n is kept in column n + 1 of
    // the Qt item, since column 0 holds the caption, so the new text is looked for in column 2.
    Check(subItems,
          {{"GetStrings", {0}, QStringLiteral("SECOND")}, {"Add", {QStringLiteral("x")}, 1}});
    EXPECT_EQ(item->TreeItem()->text(2), QStringLiteral("x"));
    for (const char* member : {"Selected", "Focused"})
        ASSERT_EQ(Put(second, QString::fromLatin1(member), true).Status, S_OK);
    ASSERT_EQ(Put(second, QStringLiteral("Caption"), QStringLiteral("二番")).Status, S_OK);
    ASSERT_EQ(Put(second, QStringLiteral("Indent"), 2).Status, S_OK);
    EXPECT_TRUE(item->Selected());
    EXPECT_TRUE(item->Focused());
    EXPECT_EQ(item->TreeItem()->text(0), QStringLiteral("二番"));
    EXPECT_EQ(item->Indent(), 2);
    EXPECT_EQ(Call(items, QStringLiteral("GetItem"), {2}).Status, DISP_E_EXCEPTION);
}

// Indent moves the item's caption right by whole small-image widths, as the list draws it.
TEST(ListViewWrappers, IndentShiftsTheCaptionByImageWidths) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* view = new TListView(&form);
    view->SetParent(&form);
    view->SetBounds(0, 0, 300, 200);
    view->AddColumn(QStringLiteral("名前"), 250);
    TListItem* item = view->Items()->Add();
    // Solid squares give a dark, sharp left edge that the pixel search can find whatever the font.
    item->SetCaption(QStringLiteral("■■■"));
    form.Show();
    const DispatchRef script = Wrap(item);
    QTreeWidget* tree = view->Tree();
    // The left edge of the caption's ink in the item's row.
    auto captionLeft = [&] {
        // The view is grabbed anew on each call, so the picture shows the indent set just before.
        const QImage shot = tree->viewport()->grab().toImage();
        const QRect row = tree->visualItemRect(item->TreeItem());
        // Columns are searched from left to right over the full height of the row, so the first
        // dark pixel is the leftmost one. The limit of 96 takes dark text on a light background
        // for granted.
        for (int x = 0; x < shot.width(); ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (qGray(shot.pixel(x, y)) < 96)
                    return x;
        // A row without any dark pixel gives -1, which the ASSERT on the first measurement catches
        // before anything is compared with it.
        return -1;
    };
    // Asked from the style in use because the width of a small image is not fixed. With 16, for
    // example, an indent of 2 puts the caption at flush + 32.
    const int imageWidth = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    const int flush = captionLeft();
    ASSERT_GE(flush, 0);
    // Going down to 0 also shows that an indent can be taken back and the caption returns to where
    // it began.
    for (int indent : {2, 1, 0}) {
        SCOPED_TRACE(indent);
        ASSERT_EQ(Put(script, QStringLiteral("Indent"), indent).Status, S_OK);
        EXPECT_EQ(Get(script, QStringLiteral("Indent")).Value, indent);
        EXPECT_EQ(captionLeft(), flush + indent * imageWidth);
    }
}

TEST(CheckListBoxWrapper, StatesHeadersAndEnabledEntries) {
    TForm form(nullptr);
    auto* box = new TCheckListBox(&form);
    for (const char* entry : {"a", "b", "c"})
        box->Items()->Add(QString::fromLatin1(entry));
    const DispatchRef script = Wrap(box);
    // States are numbers to script: 0 unchecked, 1 checked, 2 partly checked. GetChecked is true
    // for 1 only, so entry 1 in state 2 counts as not checked.
    Check(script, {{"SetState", {1, 2}, {}},
                   {"SetChecked", {2, true}, {}},
                   {"GetState", {0}, 0},
                   {"GetState", {1}, 2},
                   {"GetState", {2}, 1},
                   {"GetChecked", {1}, false},
                   {"GetChecked", {2}, true}});
    EXPECT_EQ(box->List()->item(1)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(box->List()->item(2)->checkState(), Qt::Checked);

    Check(script, {{"SetHeader", {2, true}, {}},
                   {"SetItemEnabled", {0, false}, {}},
                   {"GetHeader", {2}, true},
                   {"GetHeader", {0}, false},
                   {"GetItemEnabled", {0}, false},
                   {"GetItemEnabled", {2}, true},
                   // A header keeps its state but shows no check box.
                   {"GetState", {2}, 1}});
    // The Qt item must have no check state at all, since even an unchecked one would make the list
    // draw an empty box.
    EXPECT_FALSE(box->List()->item(2)->data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(box->List()->item(2)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(box->List()->item(0)->flags() & Qt::ItemIsEnabled);
    // Ending the header brings the check box back with the state kept meanwhile, so entry 2 is
    // checked again without a new SetState.
    Check(script, {{"SetHeader", {2, false}, {}}});
    EXPECT_EQ(box->List()->item(2)->checkState(), Qt::Checked);

    // The first call fails on the entry, 3 of 3. The second names a valid entry but a state one
    // above the highest, 2.
    EXPECT_EQ(Call(script, QStringLiteral("GetState"), {3}).Status, DISP_E_EXCEPTION);
    EXPECT_EQ(Call(script, QStringLiteral("SetState"), {0, 3}).Status, DISP_E_EXCEPTION);
    // The list box's own entries fall through to its Items.
    EXPECT_EQ(Get(script, QStringLiteral("Count")).Value, 3);
}

TEST(MenuWrappers, ItemsAreFoundByCommandAndClickedByScript) {
    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    auto* file = new TMenuItem(&form);
    auto* open = new TMenuItem(&form);
    auto* quit = new TMenuItem(&form);
    file->SetCaption(QStringLiteral("ファイル"));
    menu->Items()->Add(file);
    file->Add(open);
    file->Add(quit);
    int clicks = 0;
    // A wrong sender adds 100 instead of 1, so the final count of 1 proves both a single click and
    // the right sender.
    quit->OnClick = [&](TObject* sender) { clicks += sender == quit ? 1 : 100; };

    EXPECT_NE(open->Command(), quit->Command());
    const DispatchRef script = Wrap(menu);
    // The item lies inside "file" and not directly under the menu, so the search has to go down
    // into submenus.
    const DispatchRef found =
        Call(script, QStringLiteral("FindItem"), {int(quit->Command())}).Object();
    EXPECT_EQ(WrappedOf(found), quit);
    // Click comes last because it runs the handler, which the count after it relies on. The index
    // is 1 because "open" was added first.
    Check(found, {{"MenuItemIndex", {}, 1},
                  {"Count", {}, 0},
                  {"Command", {}, int(quit->Command())},
                  {"Click", {}, {}}});
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(Get(found, QStringLiteral("Handle")).Value.toInt(), 0);
    // The menu's own handle is not among the members script may use.
    EXPECT_EQ(IdOf(script, QStringLiteral("Handle")), DISPID_UNKNOWN);

    // The way up leads from "quit" to "file", then to the menu's own root item, whose Parent is
    // null.
    const DispatchRef parent = Get(found, QStringLiteral("Parent")).Object();
    EXPECT_EQ(WrappedOf(parent), file);
    EXPECT_EQ(WrappedOf(Call(parent, QStringLiteral("GetItems"), {0}).Object()), open);
    EXPECT_EQ(Call(parent, QStringLiteral("GetItems"), {2}).Status, DISP_E_EXCEPTION);
    const DispatchRef root = Get(parent, QStringLiteral("Parent")).Object();
    EXPECT_EQ(WrappedOf(root), menu->Items());
    EXPECT_FALSE(Get(root, QStringLiteral("Parent")).Object());

    // The sum is cut back to 16 bits, so a command of 65000 would give 464 here and not 66000.
    const quint16 unused = quit->Command() + 1000;
    const TCallResult miss = Call(script, QStringLiteral("FindItem"), {int(unused)});
    ASSERT_EQ(miss.Status, S_OK);
    EXPECT_FALSE(miss.Object());
    EXPECT_FALSE(Call(script, QStringLiteral("FindItem"), {-1}).Object());
}

TEST(MenuItems, CommandNumbersAreUniqueWhileTheItemsLive) {
    // The items are kept until the end so that all 300 numbers are in use at once. Destroying each
    // one in the loop would test nothing about items that live together.
    std::vector<std::unique_ptr<TMenuItem>> items;
    QSet<quint16> seen;
    for (int i = 0; i < 300; ++i) {
        items.push_back(std::make_unique<TMenuItem>(nullptr));
        seen.insert(items.back()->Command());
    }
    // The set drops duplicates, so its size reaches 300 only if no two items share a number.
    EXPECT_EQ(seen.size(), 300);
    EXPECT_FALSE(seen.contains(0));
}

TEST(GraphicsWrappers, PicturesHandOutTheirGraphicsOfTheAskedKind) {
    TPicture picture;
    const DispatchRef script = Wrap(&picture);
    // Reading Graphic must not create one: an empty picture answers with null, unlike Icon and
    // Bitmap, which put a graphic of their kind in place.
    const TCallResult empty = Get(script, QStringLiteral("Graphic"));
    ASSERT_EQ(empty.Status, S_OK);
    EXPECT_FALSE(empty.Object());
    Check(script, {{"Width", {}, 0}, {"Height", {}, 0}});

    picture.Icon()->Assign(QIcon(QPixmap(16, 16)), QSize(16, 16));
    Check(script, {{"Width", {}, 16}});
    const DispatchRef icon = Get(script, QStringLiteral("Graphic")).Object();
    // TIcon has no wrapper of its own and gets the one of its base class TGraphic.
    EXPECT_EQ(InstanceOf(icon)->ClassName(), QStringLiteral("TGraphicWrapper"));
    Check(icon, {{"Transparent", {}, true}, {"Height", {}, 16}, {"Modified", {}, true}});

    // Reading Bitmap replaces the icon with an empty bitmap.
    const DispatchRef bitmap = Get(script, QStringLiteral("Bitmap")).Object();
    EXPECT_EQ(InstanceOf(bitmap)->ClassName(), QStringLiteral("TBitmapWrapper"));
    EXPECT_TRUE(qobject_cast<TBitmap*>(picture.Graphic()));
    Check(script, {{"Width", {}, 0}});
    Check(bitmap, {{"Width", {}, 0},
                   {"HandleType", {}, 0},
                   {"Monochrome", {}, false},
                   {"Modified", {}, false},
                   {"TransparentColor", {}, 0x20000000}});

    // The picture already holds a bitmap, so this is the same object that the script wrapper
    // stands for, and the changes made here must show through it.
    auto* bits = picture.Bitmap();
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(0x11, 0x22, 0x33));
    bits->Assign(image);
    bits->SetHandleType(bmDDB);
    // Colours are read with red in the lowest byte: red 0x11, green 0x22 and blue 0x33 give
    // 0x332211. The image has one colour, so it does not matter which pixel is taken.
    Check(bitmap, {{"Width", {}, 4},
                   {"Height", {}, 3},
                   {"HandleType", {}, 1},
                   {"Modified", {}, true},
                   {"TransparentColor", {}, 0x332211}});
    bits->SetMonochrome(true);
    Check(bitmap, {{"Monochrome", {}, true}});

    // Reading Icon replaces the bitmap in turn.
    const DispatchRef emptyIcon = Get(script, QStringLiteral("Icon")).Object();
    EXPECT_TRUE(qobject_cast<TIcon*>(picture.Graphic()));
    Check(emptyIcon, {{"Width", {}, 0}});
}

TEST(GraphicsWrappers, AFontFallsThroughToItsOwnProperties) {
    TFont font;
    font.SetSize(11);
    const DispatchRef script = Wrap(&font);
    // No wrapper is registered for fonts, so the general one is used, and Size and Bold are
    // reached as properties of the font itself.
    EXPECT_EQ(InstanceOf(script)->ClassName(), QStringLiteral("TObjectWrapper"));
    Check(script, {{"Size", {}, 11},
                   {"ClassName", {}, QStringLiteral("TFont")},
                   {"ParentClass", {}, QStringLiteral("TObject")}});
    ASSERT_EQ(Put(script, QStringLiteral("Bold"), true).Status, S_OK);
    EXPECT_TRUE(font.Font().bold());
}

} // namespace
