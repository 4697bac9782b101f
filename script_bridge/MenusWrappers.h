#pragma once
// Wrappers of the toolkit unit Menus: menus and their items.

#include "script_bridge/ComponentWrappers.h"
#include "toolkit/Menus.h"

namespace Automation {

class TMenuWrapper : public TComponentWrapper {
    Q_OBJECT
public:
    using TComponentWrapper::TComponentWrapper;
    // The item with that command number, or none.
    Q_INVOKABLE TMenuItem* FindItem(int Index) const { return Wrapped<TMenu>()->FindItem(Index); }
    // The menu's own handle; kept from script.
    int Handle() const { return Wrapped<TMenu>()->Handle(); }
};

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
    int MenuItemIndex() const { return Item()->MenuIndex(); }
    int Count() const { return Item()->Count(); }
    int Command() const { return Item()->Command(); }
    TMenuItem* Parent() const { return Item()->Parent(); }
    Q_INVOKABLE TMenuItem* GetItems(int Index) const { return Item()->Items(Index); }
    Q_INVOKABLE void Click() { Item()->Click(); }

private:
    TMenuItem* Item() const { return Wrapped<TMenuItem>(); }
};

} // namespace Automation
