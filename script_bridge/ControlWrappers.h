/*
 * Exposes grids, menus and list boxes to script. Grid and list box wrappers build on the windowed
 * control wrapper, while menus and menu items build on the component wrapper and so have no
 * Enabled or Visible of their own. Parameter names matter as much as method names, because
 * GetIDsOfNames also accepts argument names; renaming one can break script that passes it by name.
 */
#pragma once
// Wrappers of grids, menus and list boxes.

#include "script_bridge/ComponentWrappers.h"
#include "script_bridge/RectPoint.h"
#include "toolkit/CheckLst.h"
#include "toolkit/Grids.h"
#include "toolkit/Menus.h"

namespace Automation {

class TCustomGridWrapper : public TWinControlWrapper {
    Q_OBJECT
public:
    using TWinControlWrapper::TWinControlWrapper;
    // A new rectangle, owned by the caller.
    Q_INVOKABLE Automation::TRectClass* GetCellRect(int ACol, int ARow) const {
        // A fresh heap object per call; script sees it through TRectPointWrapper, the wrapper
        // registered for TRectClass.
        return new TRectClass(Wrapped<TCustomGrid>()->CellRect(ACol, ARow));
    }
};

class TStringGridWrapper : public TCustomGridWrapper {
    Q_OBJECT
public:
    using TCustomGridWrapper::TCustomGridWrapper;
    Q_INVOKABLE QString GetCells(int ACol, int ARow) const {
        // Column comes first: GetCells(2, 0) reads column 2 of row 0.
        return Wrapped<TStringGrid>()->Cells(ACol, ARow);
    }
};

class TMenuWrapper : public TComponentWrapper {
    Q_OBJECT
public:
    using TComponentWrapper::TComponentWrapper;
    // The item with that command number, or none.
    Q_INVOKABLE TMenuItem* FindItem(int Index) const { return Wrapped<TMenu>()->FindItem(Index); }
    // The menu's own handle; kept from script.
    int Handle() const { return Wrapped<TMenu>()->Handle(); }
};

// Describes one entry in a tree of menu items: Parent leads up, Count and GetItems lead down.
// Unlike the menu's handle, the item's Handle is a declared property and so visible to script.
class TMenuItemWrapper : public TComponentWrapper {
    Q_OBJECT
    Q_PROPERTY(int Handle READ Handle)
    Q_PROPERTY(int MenuItemIndex READ MenuItemIndex)
    Q_PROPERTY(int Count READ Count)
    Q_PROPERTY(int Command READ Command)
    Q_PROPERTY(TMenuItem* Parent READ Parent)
public:
    using TComponentWrapper::TComponentWrapper;
    int Handle() const { return Item()->Handle(); }
    // The script name differs from the toolkit's: MenuItemIndex reads the item's MenuIndex.
    int MenuItemIndex() const { return Item()->MenuIndex(); }
    int Count() const { return Item()->Count(); }
    int Command() const { return Item()->Command(); }
    TMenuItem* Parent() const { return Item()->Parent(); }
    Q_INVOKABLE TMenuItem* GetItems(int Index) const { return Item()->Items(Index); }
    // Runs the item's own Click within the script call, so its effects happen before the call
    // returns.
    Q_INVOKABLE void Click() { Item()->Click(); }

private:
    TMenuItem* Item() const { return Wrapped<TMenuItem>(); }
};

class TCustomListboxWrapper : public TWinControlWrapper {
    Q_OBJECT
public:
    using TWinControlWrapper::TWinControlWrapper;
};

// Getters and setters come in pairs over checked, state, header and enabled, each addressed by
// item index.
class TCheckListBoxWrapper : public TCustomListboxWrapper {
    Q_OBJECT
public:
    using TCustomListboxWrapper::TCustomListboxWrapper;
    Q_INVOKABLE bool GetChecked(int Index) const { return Box()->Checked(Index); }
    Q_INVOKABLE TCheckBoxState GetState(int Index) const { return Box()->State(Index); }
    Q_INVOKABLE bool GetHeader(int Index) const { return Box()->Header(Index); }
    Q_INVOKABLE bool GetItemEnabled(int Index) const { return Box()->ItemEnabled(Index); }
    Q_INVOKABLE void SetChecked(int Index, bool Value) { Box()->SetChecked(Index, Value); }
    // Takes the full TCheckBoxState, where SetChecked takes only a bool.
    Q_INVOKABLE void SetState(int Index, TCheckBoxState Value) { Box()->SetState(Index, Value); }
    Q_INVOKABLE void SetHeader(int Index, bool Value) { Box()->SetHeader(Index, Value); }
    Q_INVOKABLE void SetItemEnabled(int Index, bool Value) { Box()->SetItemEnabled(Index, Value); }

private:
    TCheckListBox* Box() const { return Wrapped<TCheckListBox>(); }
};

} // namespace Automation
