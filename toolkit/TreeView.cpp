/*
 * A tree of text nodes over a tree widget, whose items hold the text, nesting, selection and
 * expansion; a node adds only its image indexes. NodeOf keeps one façade per item in a hash, so
 * the same item gives the same pointer until it is deleted. Items must therefore be removed
 * through Delete or Clear, which drop the façades first: a hash entry left behind would point to a
 * dead item.
 */
#include "toolkit/TreeView.h"

#include "rtl/SysUtils.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

TTreeNode::TTreeNode(TTreeNodes* owner, QTreeWidgetItem* item)
    : TObject(owner), FOwner(owner), FItem(item) {}

QTreeWidget* TTreeNode::Tree() const {
    return FOwner->Owner()->Tree();
}

QString TTreeNode::Text() const {
    return FItem->text(0);
}
void TTreeNode::SetText(const QString& v) {
    FItem->setText(0, v);
}
int TTreeNode::Count() const {
    return FItem->childCount();
}

TTreeNode* TTreeNode::Item(int Index) const {
    if (Index < 0 || Index >= FItem->childCount())
        throw EListError(Index);
    return FOwner->NodeOf(FItem->child(Index));
}

TTreeNode* TTreeNode::Parent() const {
    return FItem->parent() ? FOwner->NodeOf(FItem->parent()) : nullptr;
}

bool TTreeNode::Selected() const {
    return FItem->isSelected();
}

void TTreeNode::SetSelected(bool v) {
    // In single selection mode, making the item current also selects it and deselects the previous
    // one; deselecting leaves it current.
    if (v)
        Tree()->setCurrentItem(FItem);
    else
        FItem->setSelected(false);
}

bool TTreeNode::Expanded() const {
    return FItem->isExpanded();
}
void TTreeNode::SetExpanded(bool v) {
    FItem->setExpanded(v);
}

bool TTreeNode::IsVisible() const {
    if (!FOwner->Owner()->HandleAllocated() || FItem->isHidden())
        return false;
    for (QTreeWidgetItem* up = FItem->parent(); up; up = up->parent())
        if (!up->isExpanded() || up->isHidden())
            return false;
    return true;
}

int TTreeNode::Index() const {
    if (QTreeWidgetItem* parent = FItem->parent())
        return parent->indexOfChild(FItem);
    return Tree()->indexOfTopLevelItem(FItem);
}

bool TTreeNode::Focused() const {
    return Tree()->currentItem() == FItem;
}

void TTreeNode::SetFocused(bool v) {
    // NoUpdate moves the focus and leaves the selection as it is.
    if (v)
        Tree()->setCurrentItem(FItem, 0, QItemSelectionModel::NoUpdate);
    else if (Focused())
        Tree()->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

int TTreeNode::Level() const {
    int level = 0;
    for (QTreeWidgetItem* up = FItem->parent(); up; up = up->parent())
        ++level;
    return level;
}

void TTreeNode::Expand(bool Recurse) {
    FItem->setExpanded(true);
    if (Recurse)
        for (int i = 0; i < Count(); ++i)
            Item(i)->Expand(true);
}

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : FOwner(owner) {}
TTreeNodes::~TTreeNodes() = default;

int TTreeNodes::Count() const {
    if (!FOwner->HandleAllocated())
        return 0;
    int count = 0;
    for (QTreeWidgetItemIterator it(FOwner->Tree()); *it; ++it)
        ++count;
    return count;
}

TTreeNode* TTreeNodes::Item(int Index) const {
    if (Index >= 0) {
        // Each call walks from the first item: with root A, its child B and root C, Item(2) steps
        // over A and B to give C.
        int at = 0;
        for (QTreeWidgetItemIterator it(FOwner->Tree()); *it; ++it)
            if (at++ == Index)
                return NodeOf(*it);
    }
    throw EListError(Index);
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const QString& S) {
    return AddChild(Sibling ? Sibling->Parent() : nullptr, S);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const QString& S) {
    auto* item = new QTreeWidgetItem(QStringList{S});
    if (Parent)
        Parent->FItem->addChild(item);
    else
        FOwner->Tree()->addTopLevelItem(item);
    return NodeOf(item);
}

void TTreeNodes::Delete(TTreeNode* Node) {
    if (!Node)
        return;
    // Taken before Forget, which deletes Node itself. Deleting the item then removes its whole
    // branch from the widget.
    QTreeWidgetItem* item = Node->FItem;
    Forget(item);
    delete item;
}

void TTreeNodes::Clear() {
    qDeleteAll(FNodes);
    FNodes.clear();
    FOwner->Tree()->clear();
}

TTreeNode* TTreeNodes::NodeOf(QTreeWidgetItem* item) const {
    if (!item)
        return nullptr;
    // The reference is to the hash's own slot, which the lookup creates as null for a new item, so
    // the assignment below also stores the façade.
    TTreeNode*& node = FNodes[item];
    if (!node)
        node = new TTreeNode(const_cast<TTreeNodes*>(this), item);
    return node;
}

void TTreeNodes::Forget(QTreeWidgetItem* item) {
    // Covers the whole branch, since deleting an item deletes its children too. An item never
    // asked for has no façade; take then gives null, and deleting that does nothing.
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    delete FNodes.take(item);
}

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner), FTree(new QTreeWidget), FItems(std::make_unique<TTreeNodes>(this)) {
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    SetWidget(FTree);
}

TCustomTreeView::~TCustomTreeView() {
    FItems.reset();
}

TTreeNode* TCustomTreeView::Selected() const {
    const QList<QTreeWidgetItem*> selected = FTree->selectedItems();
    return selected.isEmpty() ? nullptr : FItems->NodeOf(selected.first());
}

void TCustomTreeView::SetSelected(TTreeNode* node) {
    // Clearing the selection leaves the current item, so Focused can stay true for it.
    if (node)
        node->SetSelected(true);
    else
        FTree->clearSelection();
}
