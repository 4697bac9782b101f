#pragma once
// Menus: a tree of TMenuItems over QActions, under a TMainMenu (QMenuBar) or a TPopupMenu
// (QMenu). Every item has a command number, a 16-bit value unique in the process while the item
// lives, by which a menu finds it.

#include "toolkit/Controls.h"

#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class TMenu;

class TMenuItem : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    QString Caption() const;
    void SetCaption(const QString& v);
    bool Enabled() const;
    void SetEnabled(bool v);
    bool Checked() const;
    void SetChecked(bool v);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError outside the sub-items.
    TMenuItem* Items(int Index) const;
    void Add(TMenuItem* Item) { Insert(Count(), Item); }
    // Raises EListError for a position outside 0..Count.
    void Insert(int Index, TMenuItem* Item);
    void Remove(TMenuItem* Item);
    // The parent item; nullptr for a menu's root item and for a free item.
    TMenuItem* Parent() const { return FParent; }
    // Position among the parent's items; -1 without a parent.
    int MenuIndex() const;
    quint16 Command() const { return FCommand; }
    // The handle of the item's own menu of sub-items, made on first use.
    int Handle();
    // The item with that command number in this item's tree (itself included), or nullptr.
    TMenuItem* FindCommand(quint16 command);

    // Performs the item's action, as if the user chose it; an enabled item fires OnClick.
    Q_INVOKABLE void Click();
    TNotifyEvent OnClick;

    QAction* Action() const { return FAction; }

private:
    friend class TMenu;
    // Where sub-items show: a menu bar or menu given by the owning menu, else a submenu of this
    // item's own.
    QWidget* Container();
    void Attach(TMenuItem* child);
    QAction* FAction;
    QPointer<QWidget> FContainer;
    QMenu* FSubMenu = nullptr;
    TMenuItem* FParent = nullptr;
    QList<TMenuItem*> FItems;
    quint16 FCommand;
    int FHandle = 0;
};

class TMenu : public TComponent {
    Q_OBJECT
    Q_PROPERTY(TMenuItem* Items READ Items)
public:
    ~TMenu() override;

    // The root item; its sub-items are the menu's entries.
    TMenuItem* Items() const { return FItems; }
    // The item with that command number, or nullptr.
    TMenuItem* FindItem(int Value) const;
    int Handle() const { return FItems->Handle(); }

protected:
    TMenu(TComponent* AOwner, QWidget* container);
    QWidget* MenuWidget() const { return FWidget; }

private:
    TMenuItem* FItems;
    QWidget* FWidget;
};

class TMainMenu : public TMenu {
    Q_OBJECT
public:
    explicit TMainMenu(TComponent* AOwner);
    QMenuBar* MenuBar() const;
};

class TPopupMenu : public TMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(TComponent* AOwner);
    QMenu* Menu() const;
    // Shows the menu at a screen position.
    Q_INVOKABLE void Popup(int X, int Y);
};
