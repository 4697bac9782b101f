/*
 * Pairs each list item with a top-level row of a QTreeWidget. Caption, selection, focus and
 * indentation are stored in the row or the tree; sub-item texts live in the item's string list,
 * whose change notice copies them into the columns. The list deletes its items and each item
 * deletes its own row, so the items must go before the tree does.
 */
#include "toolkit/ListView.h"

#include "rtl/SysUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Where an item keeps its indentation: beside its caption, where the view's delegate reads it.
constexpr int kIndentRole = Qt::UserRole + 1;

// Draws a caption indented by its item's Indent, in widths of a small image.
class TIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        // Only the left edge moves, so an indented caption loses width but still ends at its
        // column's right edge.
        shifted.rect.setLeft(option.rect.left() + IndentOf(option, index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(IndentOf(option, index), 0);
    }

private:
    static int IndentOf(const QStyleOptionViewItem& option, const QModelIndex& index) {
        if (index.column() != 0)
            return 0;
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        const int imageWidth = style->pixelMetric(QStyle::PM_SmallIconSize, &option, option.widget);
        // A row without a stored indent gives an invalid value, which reads as 0. Indent 2 with
        // 16-pixel small icons shifts by 32 pixels; a negative one does not shift.
        return std::max(0, index.data(kIndentRole).toInt()) * imageWidth;
    }
};

} // namespace

TListItem::TListItem(TListItems* owner, QTreeWidgetItem* item)
    : FOwner(owner), FItem(item), FSubItems(std::make_unique<TStringList>()) {
    FSubItems->OnChange = [this](TObject*) { SubItemsChanged(); };
}

// The notice is cut first, so the string list, destroyed after this body, cannot call back into a
// row that is already gone. Deleting the QTreeWidgetItem also takes it out of the tree.
TListItem::~TListItem() {
    FSubItems->OnChange = nullptr;
    delete FItem;
}

QTreeWidget* TListItem::Tree() const {
    return FOwner->Owner()->Tree();
}

QString TListItem::Caption() const {
    return FItem->text(0);
}
void TListItem::SetCaption(const QString& v) {
    FItem->setText(0, v);
}

bool TListItem::Focused() const {
    return Tree()->currentItem() == FItem;
}

void TListItem::SetFocused(bool v) {
    // NoUpdate moves the current item without touching the selection, which setCurrentItem would
    // otherwise change too.
    if (v)
        Tree()->setCurrentItem(FItem, 0, QItemSelectionModel::NoUpdate);
    else if (Focused())
        Tree()->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

int TListItem::Indent() const {
    return FItem->data(0, kIndentRole).toInt();
}

void TListItem::SetIndent(int v) {
    FItem->setData(0, kIndentRole, v);
}

int TListItem::Index() const {
    return FOwner->IndexOf(this);
}
bool TListItem::Selected() const {
    return FItem->isSelected();
}
void TListItem::SetSelected(bool v) {
    FItem->setSelected(v);
}

QPoint TListItem::Position() const {
    const QRect r = Tree()->visualItemRect(FItem);
    return Tree()->viewport()->mapTo(Tree(), r.topLeft());
}

void TListItem::SubItemsChanged() {
    const int count = FSubItems->Count();
    if (Tree()->columnCount() < count + 1)
        Tree()->setColumnCount(count + 1);
    // Columns are added but not removed here. With three columns and one sub-item, column 1 gets
    // Strings(0) and column 2 is blanked, which wipes the text of a sub-item since removed.
    for (int column = 1; column < Tree()->columnCount(); ++column)
        FItem->setText(column, column <= count ? FSubItems->Strings(column - 1) : QString());
}

TListItems::TListItems(TCustomListView* owner) : FOwner(owner) {}

TListItems::~TListItems() {
    Clear();
}

TListItem* TListItems::Item(int Index) const {
    if (Index < 0 || Index >= FItems.size())
        throw EListError(Index);
    return FItems.at(Index);
}

TListItem* TListItems::Add() {
    auto* treeItem = new QTreeWidgetItem;
    FOwner->Tree()->addTopLevelItem(treeItem);
    auto* item = new TListItem(this, treeItem);
    FItems.append(item);
    return item;
}

void TListItems::Delete(int Index) {
    TListItem* item = Item(Index);
    FItems.removeAt(Index);
    delete item;
}

void TListItems::Clear() {
    while (!FItems.isEmpty())
        delete FItems.takeLast();
}

TCustomListView::TCustomListView(TComponent* AOwner)
    : TWinControl(AOwner), FTree(new QTreeWidget), FItems(std::make_unique<TListItems>(this)) {
    FTree->setRootIsDecorated(false);
    FTree->setColumnCount(1);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A view does not own its delegate; the tree, as its parent, frees it.
    FTree->setItemDelegate(new TIndentDelegate(FTree));
    SetWidget(FTree);
}

TCustomListView::~TCustomListView() {
    // QTreeWidget deletes the rows it still holds, so items that outlived the tree would delete
    // theirs a second time.
    FItems.reset();
}

void TCustomListView::AddColumn(const QString& caption, int width) {
    // The widget always has one column; the first heading names it.
    const int column = FColumns++;
    if (column >= FTree->columnCount())
        FTree->setColumnCount(column + 1);
    FTree->headerItem()->setText(column, caption);
    FTree->header()->resizeSection(column, width);
}

// With several rows selected, gives the first in list order; nullptr when none is.
TListItem* TCustomListView::Selected() const {
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Item(i)->Selected())
            return FItems->Item(i);
    return nullptr;
}
