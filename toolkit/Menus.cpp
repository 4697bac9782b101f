/*
 * Builds menu trees in which each item owns a QAction and, once it gets its first sub-item, a
 * QMenu to show its sub-items in. A menu's root item is given its container instead: the bar or
 * popup that the menu owns. A choice in Qt goes from the action through the application's
 * dispatcher to Click. Command numbers come from one pool for the process, and an item gives its
 * number back when it is destroyed.
 */
#include "toolkit/Menus.h"

#include "rtl/SysUtils.h"
#include "toolkit/Forms.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <bitset>

namespace {

// Command numbers in use; 0 is never handed out.
std::bitset<65536>& CommandPool() {
    static std::bitset<65536> pool;
    return pool;
}

quint16 UniqueCommand() {
    auto& pool = CommandPool();
    // Takes the lowest free number, so the number of a deleted item can soon belong to another
    // one.
    for (std::size_t i = 1; i < pool.size(); ++i)
        if (!pool.test(i)) {
            pool.set(i);
            return static_cast<quint16>(i);
        }
    throw Exception(QStringLiteral("メニュー項目が多すぎます"));
}

int NextMenuHandle() {
    // The first handle is 0x10001, above the range of the 16-bit command numbers, so the two never
    // coincide.
    static int next = 0x10000;
    return ++next;
}

} // namespace

TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner), FAction(new QAction), FCommand(UniqueCommand()) {
    QObject::connect(FAction, &QAction::triggered, this,
                     [this] { TApplication::Dispatch([this] { Click(); }); });
}

TMenuItem::~TMenuItem() {
    // Each child's destructor calls Remove on this item, which shortens FItems and lets the loop
    // end.
    while (!FItems.isEmpty())
        delete FItems.last();
    if (FParent)
        FParent->Remove(this);
    delete FSubMenu;
    delete FAction;
    CommandPool().reset(FCommand);
}

QString TMenuItem::Caption() const {
    return FAction->text();
}
void TMenuItem::SetCaption(const QString& v) {
    FAction->setText(v);
}
bool TMenuItem::Enabled() const {
    return FAction->isEnabled();
}
void TMenuItem::SetEnabled(bool v) {
    FAction->setEnabled(v);
}
bool TMenuItem::Checked() const {
    return FAction->isChecked();
}

void TMenuItem::SetChecked(bool v) {
    // A QAction shows a check only while it is checkable, so checking makes it so first, and it
    // stays so. Unchecking a plain item leaves it plain.
    FAction->setCheckable(FAction->isCheckable() || v);
    FAction->setChecked(v);
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= FItems.size())
        throw EListError(Index);
    return FItems.at(Index);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (!Item || Item == this)
        return;
    if (Index < 0 || Index > FItems.size())
        throw EListError(Index);
    if (Item->FParent)
        Item->FParent->Remove(Item);
    QWidget* container = Container();
    QAction* before = Index < FItems.size() ? FItems.at(Index)->FAction : nullptr;
    container->insertAction(before, Item->FAction);
    FItems.insert(Index, Item);
    Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
    if (!Item || !FItems.removeOne(Item))
        return;
    // Reads the pointer instead of calling Container(), which could make a submenu just to take
    // something out of it. The QPointer gives null once the widget is deleted.
    if (QWidget* container = FContainer.data())
        container->removeAction(Item->FAction);
    Item->FParent = nullptr;
}

int TMenuItem::MenuIndex() const {
    return FParent ? static_cast<int>(FParent->FItems.indexOf(this)) : -1;
}

int TMenuItem::Handle() {
    if (!FHandle)
        FHandle = NextMenuHandle();
    return FHandle;
}

TMenuItem* TMenuItem::FindCommand(quint16 command) {
    if (FCommand == command)
        return this;
    for (TMenuItem* item : std::as_const(FItems))
        if (TMenuItem* found = item->FindCommand(command))
            return found;
    return nullptr;
}

void TMenuItem::Click() {
    if (Enabled() && OnClick)
        OnClick(this);
}

QWidget* TMenuItem::Container() {
    if (!FContainer) {
        FSubMenu = new QMenu;
        FAction->setMenu(FSubMenu);
        FContainer = FSubMenu;
    }
    return FContainer.data();
}

TMenu::TMenu(TComponent* AOwner, QWidget* container)
    : TComponent(AOwner), FItems(new TMenuItem(this)), FWidget(container) {
    FItems->FContainer = container;
}

TMenu::~TMenu() {
    // Items take their actions out of the container as they go, so they are deleted while it still
    // exists.
    delete FItems;
    delete FWidget;
}

TMenuItem* TMenu::FindItem(int Value) const {
    // Checked before the cast to 16 bits: 65537 would otherwise wrap to 1 and could find an
    // unrelated item.
    if (Value < 0 || Value > 0xFFFF)
        return nullptr;
    // The root item stands for the menu itself, not an entry of it.
    for (int i = 0; i < FItems->Count(); ++i)
        if (TMenuItem* found = FItems->Items(i)->FindCommand(static_cast<quint16>(Value)))
            return found;
    return nullptr;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner, new QMenuBar) {}

QMenuBar* TMainMenu::MenuBar() const {
    return static_cast<QMenuBar*>(MenuWidget());
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner, new QMenu) {}

QMenu* TPopupMenu::Menu() const {
    return static_cast<QMenu*>(MenuWidget());
}

void TPopupMenu::Popup(int X, int Y) {
    Menu()->popup(QPoint(X, Y));
}
