// The unit's start-up step: the 32 registrations, the map order they give, and the wrapper the
// map picks for each kind of object.

#include "script_bridge/Catalogue.h"
#include "tests/script_bridge/Support/Fixtures.h"
#include "tests/script_bridge/Support/Script.h"
#include "toolkit/Memo.h"
#include "toolkit/StdCtrls.h"

using namespace Automation;
using namespace BridgeTest;

namespace {

// Pins down the class map that decides which wrapper script gets for an object. One table lists
// the registrations in call order and another the order the map ends up with; the two differ
// because a class is placed before its ancestors however late it is registered. The tests compare
// the live map with both tables, replay the registrations on an empty map, and wrap one object
// after another to see the choice itself. A new registration therefore needs an entry in both
// tables.
struct Registration {
    // Compared by address, so it must be the meta-object of the class itself and not merely one of
    // the same name.
    const QMetaObject* Class;
    const char* Wrapper;
    // Classes without a registration are passed over on the way up. It is empty for TObject, above
    // which nothing is registered.
    const char* NearestRegisteredAncestor;
};

// The start-up registrations, in the order they are made.
const Registration kRegistrations[] = {
    {&TObject::staticMetaObject, "TObjectWrapper", ""},
    {&TApplication::staticMetaObject, "TApplicationWrapper", "TComponent"},
    {&TComponent::staticMetaObject, "TComponentWrapper", "TObject"},
    {&TControl::staticMetaObject, "TControlWrapper", "TComponent"},
    {&TWinControl::staticMetaObject, "TWinControlWrapper", "TControl"},
    {&TRectClass::staticMetaObject, "TRectPointWrapper", "TObject"},
    {&TPointClass::staticMetaObject, "TRectPointWrapper", "TObject"},
    {&TScreen::staticMetaObject, "TScreenWrapper", "TComponent"},
    {&TCollectionItem::staticMetaObject, "TCollectionItemWrapper", "TObject"},
    {&TCollection::staticMetaObject, "TCollectionWrapper", "TObject"},
    {&TTabSheet::staticMetaObject, "TTabSheetWrapper", "TWinControl"},
    {&TCustomTabControl::staticMetaObject, "TCustomTabControlWrapper", "TWinControl"},
    {&TCustomGrid::staticMetaObject, "TCustomGridWrapper", "TWinControl"},
    {&TStringGrid::staticMetaObject, "TStringGridWrapper", "TCustomGrid"},
    {&TStrings::staticMetaObject, "TStringsWrapper", "TObject"},
    {&TCustomTreeView::staticMetaObject, "TCustomTreeViewWrapper", "TWinControl"},
    {&TTreeNodes::staticMetaObject, "TTreeNodesWrapper", "TObject"},
    {&TTreeNode::staticMetaObject, "TTreeNodeWrapper", "TObject"},
    {&TCustomListView::staticMetaObject, "TCustomListViewWrapper", "TWinControl"},
    {&TListItems::staticMetaObject, "TListItemsWrapper", "TObject"},
    {&TListItem::staticMetaObject, "TListItemWrapper", "TObject"},
    {&THeaderSection::staticMetaObject, "THeaderSectionWrapper", "TCollectionItem"},
    {&TStatusPanel::staticMetaObject, "TStatusPanelWrapper", "TCollectionItem"},
    {&TMenu::staticMetaObject, "TMenuWrapper", "TComponent"},
    {&TMenuItem::staticMetaObject, "TMenuItemWrapper", "TComponent"},
    {&TCustomListBox::staticMetaObject, "TCustomListboxWrapper", "TWinControl"},
    {&TCheckListBox::staticMetaObject, "TCheckListBoxWrapper", "TCustomListBox"},
    {&TTabSet::staticMetaObject, "TTabSetWrapper", "TWinControl"},
    {&TPicture::staticMetaObject, "TPictureWrapper", "TObject"},
    {&TGraphic::staticMetaObject, "TGraphicWrapper", "TObject"},
    {&TBitmap::staticMetaObject, "TBitmapWrapper", "TGraphic"},
    {&TCustomMemo::staticMetaObject, "TMemoWrapper", "TWinControl"},
};

// TObject is registered first yet stands last, and TStringGrid comes before TCustomGrid although
// it is registered after it. An ancestor placed earlier would answer for its descendants when the
// map is searched from the front.
const QStringList kMapOrder = {
    "TApplication",    "TTabSheet",       "TCustomTabControl", "TStringGrid",    "TCustomGrid",
    "TCustomTreeView", "TCustomListView", "TCheckListBox",     "TCustomListBox", "TTabSet",
    "TCustomMemo",     "TWinControl",     "TControl",          "TScreen",        "TMenu",
    "TMenuItem",       "TComponent",      "TRectClass",        "TPointClass",    "THeaderSection",
    "TStatusPanel",    "TCollectionItem", "TCollection",       "TStrings",       "TTreeNodes",
    "TTreeNode",       "TListItems",      "TListItem",         "TPicture",       "TBitmap",
    "TGraphic",        "TObject"};

// Lists the registered classes by name from the front of the map, so a mismatch prints as a
// readable list.
QStringList Order(const TClassMap& map) {
    QStringList names;
    for (int i = 0; i < map.Count(); ++i)
        names << Rtti::ClassNameOf(map.Items(i)->RegisteredClass());
    return names;
}

// The wrapper lives only until this function returns, and a value object goes with it. An object
// that gets no wrapper gives an empty string, which fails the caller's comparison without a null
// access.
QString WrapperOf(TObject* object) {
    const DispatchRef script = Wrap(object);
    return script ? InstanceOf(script)->ClassName() : QString();
}

TEST(Startup, TheMapHoldsTheThirtyTwoRegistrationsInTheirFixedOrder) {
    // Held by reference, so the second comparison sees what the repeated start-up step did to the
    // same map.
    const TClassMap& map = *GetClassMap();
    EXPECT_EQ(Order(map), kMapOrder);
    // A second start-up step changes nothing.
    InitializeUnit();
    EXPECT_EQ(Order(map), kMapOrder);
    for (int i = 0; i < map.Count(); ++i) {
        const TAutoRecord* record = map.Items(i);
        const auto it = std::find_if(
            std::begin(kRegistrations), std::end(kRegistrations),
            [&](const Registration& r) { return r.Class == record->RegisteredClass(); });
        // Must stop the test here, because the next line reads through the iterator. The position
        // in the map is printed to identify the unknown class.
        ASSERT_NE(it, std::end(kRegistrations)) << i;
        EXPECT_EQ(record->ObjWrapper().ClassName(), QString::fromLatin1(it->Wrapper));
    }
}

TEST(Startup, EachClassSitsJustAfterItsDescendantsAndBeforeItsNearestRegisteredAncestor) {
    const TClassMap& global = *GetClassMap();
    for (const Registration& r : kRegistrations) {
        SCOPED_TRACE(r.Class->className());
        QString nearest;
        // Climbs from the parent, not from the class itself, and stops at the first class that has
        // a record of its own. TStringGrid, for example, must end at TCustomGrid and not go on to
        // TWinControl.
        for (const QMetaObject* c = Rtti::ParentClassOf(r.Class); c && nearest.isEmpty();
             c = Rtti::ParentClassOf(c))
            for (int i = 0; i < global.Count(); ++i)
                if (global.Items(i)->Equal(c))
                    nearest = Rtti::ClassNameOf(c);
        EXPECT_EQ(nearest, QString::fromLatin1(r.NearestRegisteredAncestor));
    }
    // Replaying the registrations in their order on a new map gives the same order.
    TClassMap map;
    // The wrappers are borrowed from the live map, so the only thing under test is where AddClass
    // puts each class. Starting with TObject, the most general one, shows that later calls are
    // placed ahead of it.
    for (const Registration& r : kRegistrations)
        map.AddClass(r.Class, global.FindObjectWrapper(r.Class));
    EXPECT_EQ(Order(map), kMapOrder);
}

// Most classes here have no registration of their own and test the step up to an ancestor: a
// TButton ends at TWinControl, a TLabel at TControl and a TDrawGrid at TCustomGrid.
TEST(Startup, EveryKindOfObjectGetsTheWrapperOfItsMostDerivedRegisteredClass) {
    TForm form(nullptr);
    auto* button = new TButton(&form);
    auto* edit = new TEdit(&form);
    auto* labeled = new TLabeledEdit(&form);
    auto* label = new TLabel(&form);
    auto* bevel = new TBevel(&form);
    auto* panel = new TPanel(&form);
    auto* nonVisual = new TProbe(&form);
    auto* stringGrid = new TStringGrid(&form);
    auto* drawGrid = new TDrawGrid(&form);
    auto* memo = new TMemo(&form);
    auto* tabControl = new TTabControl(&form);
    auto* pageControl = new TPageControl(&form);
    auto* sheet = new TTabSheet(&form);
    auto* tree = new TTreeView(&form);
    auto* listView = new TListView(&form);
    auto* listBox = new TListBox(&form);
    auto* checkList = new TCheckListBox(&form);
    auto* tabSet = new TTabSet(&form);
    auto* header = new THeaderControl(&form);
    auto* status = new TStatusBar(&form);
    auto* mainMenu = new TMainMenu(&form);
    auto* popup = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    TFont font;
    TPicture picture;
    TBitmap bitmap;
    TIcon icon;
    TStringList strings;
    // Nodes, list items, sections and panels are made by their collections, so the controls above
    // have to exist first.
    TTreeNode* node = tree->Items()->AddChild(nullptr, QStringLiteral("root"));
    TListItem* listItem = listView->Items()->Add();
    THeaderSection* section = header->Sections()->Add();
    TStatusPanel* panelItem = status->Panels()->Add();

    struct Case {
        TObject* Object;
        const char* Wrapper;
    };
    // Objects that other objects hold, such as the lines of a memo or the label of a labelled
    // edit, are looked up by their own class and not by that of their holder.
    const Case cases[] = {
        {&form, "TWinControlWrapper"},
        {button, "TWinControlWrapper"},
        {edit, "TWinControlWrapper"},
        {labeled, "TWinControlWrapper"},
        {panel, "TWinControlWrapper"},
        {label, "TControlWrapper"},
        {bevel, "TControlWrapper"},
        {labeled->EditLabel(), "TControlWrapper"},
        {nonVisual, "TComponentWrapper"},
        {&font, "TObjectWrapper"},
        {stringGrid, "TStringGridWrapper"},
        {drawGrid, "TCustomGridWrapper"},
        {memo, "TMemoWrapper"},
        {memo->Lines(), "TStringsWrapper"},
        {&strings, "TStringsWrapper"},
        {tabControl, "TCustomTabControlWrapper"},
        {pageControl, "TCustomTabControlWrapper"},
        {sheet, "TTabSheetWrapper"},
        {tree, "TCustomTreeViewWrapper"},
        {tree->Items(), "TTreeNodesWrapper"},
        {node, "TTreeNodeWrapper"},
        {listView, "TCustomListViewWrapper"},
        {listView->Items(), "TListItemsWrapper"},
        {listItem, "TListItemWrapper"},
        {listBox, "TCustomListboxWrapper"},
        {checkList, "TCheckListBoxWrapper"},
        {tabSet, "TTabSetWrapper"},
        {header, "TWinControlWrapper"},
        {header->Sections(), "TCollectionWrapper"},
        {section, "THeaderSectionWrapper"},
        {status, "TWinControlWrapper"},
        {panelItem, "TStatusPanelWrapper"},
        {mainMenu, "TMenuWrapper"},
        {popup, "TMenuWrapper"},
        {item, "TMenuItemWrapper"},
        {&picture, "TPictureWrapper"},
        {&bitmap, "TBitmapWrapper"},
        {&icon, "TGraphicWrapper"},
        // The wrapper of a value object destroys it: these two are handed over.
        {new TRectClass(QRect(1, 2, 3, 4)), "TRectPointWrapper"},
        {new TPointClass(QPoint(1, 2)), "TRectPointWrapper"},
        {Application, "TApplicationWrapper"},
        {Screen, "TScreenWrapper"},
    };
    for (const Case& c : cases) {
        // The class name is read before wrapping, because the rectangle and the point no longer
        // exist once WrapperOf has returned.
        SCOPED_TRACE(c.Object->ClassName().toStdString());
        EXPECT_EQ(WrapperOf(c.Object), QString::fromLatin1(c.Wrapper));
    }
}

TEST(Startup, ADrawGridOffersCellRectanglesButNoCellTexts) {
    // The form comes first, so the grids it owns are destroyed before it, and the wrappers
    // declared last go before the grids.
    TForm form(nullptr);
    TDrawGrid drawGrid(&form);
    TStringGrid stringGrid(&form);
    const DispatchRef draw = Wrap(&drawGrid);
    const DispatchRef strings = Wrap(&stringGrid);
    EXPECT_GT(IdOf(draw, QStringLiteral("GetCellRect")), 0);
    // A draw grid gets the wrapper of TCustomGrid, which knows rectangles but not texts, so the
    // name is unknown and has no number.
    EXPECT_EQ(IdOf(draw, QStringLiteral("GetCells")), DISPID_UNKNOWN);
    // The string grid's wrapper adds GetCells and still offers what the wrapper for TCustomGrid
    // does.
    EXPECT_GT(IdOf(strings, QStringLiteral("GetCellRect")), 0);
    EXPECT_GT(IdOf(strings, QStringLiteral("GetCells")), 0);
}

} // namespace
