#pragma once
// List boxes over QListWidget: TListBox, and TCheckListBox whose entries carry a check box
// (unchecked, checked or grayed), may be headers (no check box, not selectable) and may be
// disabled one by one.

#include "rtl/StringList.h"
#include "toolkit/Controls.h"

#include <memory>

class QListWidget;
class QListWidgetItem;

// A fixed underlying type, as for every enumeration script can pass: any int is then a value of
// the type, which SetState checks, rather than undefined behaviour outside the enumerators.
enum TCheckBoxState : int { cbUnchecked, cbChecked, cbGrayed };

class TCustomListBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Count READ Count)
    Q_PROPERTY(TStrings* Items READ Items)
public:
    ~TCustomListBox() override;

    TStrings* Items() const { return FItems.get(); }
    int Count() const;
    int ItemIndex() const;
    void SetItemIndex(int v);
    QListWidget* List() const { return FList; }

protected:
    explicit TCustomListBox(TComponent* AOwner);
    // The entry at Index; raises EListError outside the list.
    QListWidgetItem* Entry(int Index) const;
    // Sets up an entry just added.
    virtual void PrepareEntry(QListWidgetItem*) {}

private:
    friend class TListBoxStrings;
    QListWidget* FList;
    std::unique_ptr<TStrings> FItems;
};

class TListBox : public TCustomListBox {
    Q_OBJECT
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

class TCheckListBox : public TCustomListBox {
    Q_OBJECT
public:
    explicit TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

    // Each raises EListError for an index outside the list.
    bool Checked(int Index) const { return State(Index) == cbChecked; }
    void SetChecked(int Index, bool Value);
    TCheckBoxState State(int Index) const;
    void SetState(int Index, TCheckBoxState Value);
    bool Header(int Index) const;
    void SetHeader(int Index, bool Value);
    bool ItemEnabled(int Index) const;
    void SetItemEnabled(int Index, bool Value);

protected:
    void PrepareEntry(QListWidgetItem* entry) override;

private:
    void ApplyFlags(QListWidgetItem* entry) const;
};
