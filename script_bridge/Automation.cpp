/*
 * Fills the process-wide class map, which decides what wrapper script gets for a program object.
 * Registration order does not affect lookups, because AddClass places each class by inheritance.
 * The TObject entry is the fallback for every class with no nearer registered ancestor.
 */
#include "script_bridge/Automation.h"

#include "script_bridge/Catalogue.h"
#include "toolkit/Memo.h"

namespace Automation {

void InitializeUnit() {
    static bool initialized = false;
    // The flag is set before the registrations, so a nested or later call returns at once, even if
    // AddClass raised part way through.
    if (initialized)
        return;
    initialized = true;
    TClassMap* map = GetClassMap();
    map->AddClass<TObject, TObjectWrapper>();
    map->AddClass<TApplication, TApplicationWrapper>();
    map->AddClass<TComponent, TComponentWrapper>();
    map->AddClass<TControl, TControlWrapper>();
    map->AddClass<TWinControl, TWinControlWrapper>();
    // Both value classes share TRectPointWrapper, as the map allows one wrapper under several
    // classes but only one entry per class.
    map->AddClass<TRectClass, TRectPointWrapper>();
    map->AddClass<TPointClass, TRectPointWrapper>();
    map->AddClass<TScreen, TScreenWrapper>();
    map->AddClass<TCollectionItem, TCollectionItemWrapper>();
    map->AddClass<TCollection, TCollectionWrapper>();
    map->AddClass<TTabSheet, TTabSheetWrapper>();
    map->AddClass<TCustomTabControl, TCustomTabControlWrapper>();
    map->AddClass<TCustomGrid, TCustomGridWrapper>();
    map->AddClass<TStringGrid, TStringGridWrapper>();
    map->AddClass<TStrings, TStringsWrapper>();
    map->AddClass<TCustomTreeView, TCustomTreeViewWrapper>();
    map->AddClass<TTreeNodes, TTreeNodesWrapper>();
    map->AddClass<TTreeNode, TTreeNodeWrapper>();
    map->AddClass<TCustomListView, TCustomListViewWrapper>();
    map->AddClass<TListItems, TListItemsWrapper>();
    map->AddClass<TListItem, TListItemWrapper>();
    map->AddClass<THeaderSection, THeaderSectionWrapper>();
    map->AddClass<TStatusPanel, TStatusPanelWrapper>();
    map->AddClass<TMenu, TMenuWrapper>();
    map->AddClass<TMenuItem, TMenuItemWrapper>();
    map->AddClass<TCustomListBox, TCustomListboxWrapper>();
    map->AddClass<TCheckListBox, TCheckListBoxWrapper>();
    map->AddClass<TTabSet, TTabSetWrapper>();
    map->AddClass<TPicture, TPictureWrapper>();
    map->AddClass<TGraphic, TGraphicWrapper>();
    map->AddClass<TBitmap, TBitmapWrapper>();
    // Keyed on the base class TCustomMemo, so memo classes derived from it find this entry too.
    map->AddClass<TCustomMemo, TMemoWrapper>();
}

} // namespace Automation
