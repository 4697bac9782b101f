#pragma once
// A list of items with columns (TListView in report style over QTreeWidget). An item's caption is
// its first column; its sub-items fill the columns after it.

#include "rtl/StringList.h"
#include "toolkit/Controls.h"

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TCustomListView;
class TListItems;

class TListItem : public TObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    ~TListItem() override;

    TListItems* Owner() const { return FOwner; }
    QTreeWidgetItem* TreeItem() const { return FItem; }

    QString Caption() const;
    void SetCaption(const QString& v);
    // The texts of the columns after the first.
    TStrings* SubItems() const { return FSubItems.get(); }
    bool Focused() const;
    void SetFocused(bool v);
    // Indentation in image widths: the item's caption column is drawn that many small-image
    // widths to the right.
    int Indent() const;
    void SetIndent(int v);
    int Index() const;
    bool Selected() const;
    void SetSelected(bool v);
    // The item's position in the control's client coordinates.
    int Left() const { return Position().x(); }
    int Top() const { return Position().y(); }

private:
    friend class TListItems;
    TListItem(TListItems* owner, QTreeWidgetItem* item);
    QTreeWidget* Tree() const;
    QPoint Position() const;
    void SubItemsChanged();
    TListItems* FOwner;
    QTreeWidgetItem* FItem;
    std::unique_ptr<TStringList> FSubItems;
};

class TListItems : public TObject {
    Q_OBJECT
public:
    explicit TListItems(TCustomListView* owner);
    ~TListItems() override;

    TCustomListView* Owner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError outside the list.
    TListItem* Item(int Index) const;
    TListItem* Add();
    // Removes the item at Index; raises outside the list.
    void Delete(int Index);
    void Clear();
    int IndexOf(const TListItem* item) const { return static_cast<int>(FItems.indexOf(item)); }

private:
    TCustomListView* FOwner;
    QList<TListItem*> FItems;
};

class TCustomListView : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(TListItems* Items READ Items)
public:
    ~TCustomListView() override;

    TListItems* Items() const { return FItems.get(); }
    // Adds a column heading at the end.
    void AddColumn(const QString& caption, int width);
    QTreeWidget* Tree() const { return FTree; }
    TListItem* Selected() const;

protected:
    explicit TCustomListView(TComponent* AOwner);

private:
    QTreeWidget* FTree;
    std::unique_ptr<TListItems> FItems;
    int FColumns = 0;
};

class TListView : public TCustomListView {
    Q_OBJECT
public:
    explicit TListView(TComponent* AOwner) : TCustomListView(AOwner) {}
};
